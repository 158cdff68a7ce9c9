#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace vantoro::test {

/// A fresh, empty program folder for one test (VANTORO_HOME points at it).
class TempProgramFolder
{
public:
    TempProgramFolder();
    ~TempProgramFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const;
    /// Writes `bytes` to a file in the folder.
    void write(const QString &name, const QByteArray &bytes) const;
    QByteArray read(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
};

} // namespace vantoro::test
