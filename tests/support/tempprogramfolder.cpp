#include "tempprogramfolder.h"

#include "core/programfolder.h"

#include <QDir>
#include <QFile>

using namespace vantoro::core;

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

QString TempProgramFolder::file(const QString &name) const
{
    return QDir(m_dir.path()).filePath(name);
}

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

} // namespace vantoro::test
