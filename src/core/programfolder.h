#pragma once

#include <QString>
#include <QStringList>

namespace vantoro::core {

/// The folder that holds the program's files: its settings files, its
/// database and its manual.
///
/// It is the executable's folder when the shipped files lie there and it is
/// writable (the program is portable); otherwise a per-user data folder,
/// seeded with the shipped files it does not hold yet. The environment
/// variable VANTORO_HOME overrides both.
class ProgramFolder
{
public:
    /// The folder, resolved once per process (and created if needed).
    static QString path();
    /// path() joined with a file name.
    static QString file(const QString &name);
    /// The folder the executable was started from.
    static QString executableFolder();
    /// The folder that holds the shipped files: the executable's folder, or
    /// for an installed program (nothing shipped beside the executable) its
    /// data folder, <prefix>/share/vantoro.
    static QString shippedFolder();
    /// Names of the shipped files and folders copied into a per-user folder.
    static QStringList seededEntries();
    /// Copies every seeded entry from `from` into `to` that `to` lacks;
    /// never replaces what is there already. Returns false when a copy failed.
    static bool seed(const QString &from, const QString &to);
    /// Forgets the resolved folder (tests that change VANTORO_HOME).
    static void reset();
    /// The rule behind path(): `home` is VANTORO_HOME (empty when unset),
    /// `userFolder` the per-user data folder. A folder named by VANTORO_HOME
    /// or the per-user one is created and seeded from `shipped`.
    static QString resolve(const QString &home, const QString &exeFolder, const QString &shipped,
                           const QString &userFolder);
};

} // namespace vantoro::core
