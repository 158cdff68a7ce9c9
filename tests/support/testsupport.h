#pragma once

#include "messagebox.h"

#include <QList>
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

/// Records every message box instead of showing it, and answers with the
/// queued answers (Ok / the default button when none is queued).
class MessageBoxRecorder
{
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    QList<msgbox::Request> boxes;
    QList<msgbox::Answer> answers;
    QStringList texts() const;
};

} // namespace vantoro::test
