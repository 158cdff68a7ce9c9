#include "testsupport.h"

#include "programfolder.h"

#include <QDir>
#include <QFile>

namespace vantoro::test {

TempProgramFolder::TempProgramFolder()
{
    m_oldHome = qgetenv("VANTORO_HOME");
    qputenv("VANTORO_HOME", m_dir.path().toLocal8Bit());
    ProgramFolder::reset();
}

TempProgramFolder::~TempProgramFolder()
{
    if (m_oldHome.isEmpty())
        qunsetenv("VANTORO_HOME");
    else
        qputenv("VANTORO_HOME", m_oldHome);
    ProgramFolder::reset();
}

QString TempProgramFolder::file(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

void TempProgramFolder::write(const QString &name, const QByteArray &bytes) const
{
    QFile f(file(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray TempProgramFolder::read(const QString &name) const
{
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

MessageBoxRecorder::MessageBoxRecorder()
{
    msgbox::setHandler([this](const msgbox::Request &r) {
        boxes.append(r);
        if (!answers.isEmpty())
            return answers.takeFirst();
        if (r.buttons == msgbox::Buttons::YesNo)
            return r.defaultNo ? msgbox::Answer::No : msgbox::Answer::Yes;
        return msgbox::Answer::Ok;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() { msgbox::setHandler({}); }

QStringList MessageBoxRecorder::texts() const
{
    QStringList out;
    for (const auto &b : boxes)
        out << b.text;
    return out;
}

} // namespace vantoro::test
