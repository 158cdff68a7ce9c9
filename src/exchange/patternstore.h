#pragma once

#include "exchange/exchangeset.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace vantoro::exchange {

/// Reads patterns out of a pattern database and writes them in, each
/// import in one transaction, over a connection of its own. Values reach the
/// database only as bound parameters.
namespace store {

enum class Outcome {
    Done,
    Cancelled, ///< the user cancelled; nothing changed
    Missing,   ///< the database file does not exist
    Locked,    ///< another program holds the file; nothing changed
    ReadOnly,  ///< the file cannot be written; nothing changed
    Invalid,   ///< the content cannot be stored as it is (see message); nothing changed
    Failed,    ///< any other database error; nothing changed
};

struct Result {
    Outcome outcome = Outcome::Failed;
    QString message; ///< what went wrong, for the user
    // What an import did:
    QStringList patterns; ///< the names the imported patterns got
    int steps = 0;
    int picturesAdded = 0;
    int picturesReused = 0;
    bool ok() const { return outcome == Outcome::Done; }
};

/// Reads the pattern `name` (every pattern when empty) with the diagrams its
/// steps show. A null field stays null.
Result collect(const QString &databasePath, const QString &name, ExchangeSet &out,
               const IsCancelled &cancelled = {});

/// What to do with a pattern whose name is taken.
enum class Clash { Replace, KeepBoth, Cancel };
/// Asked for each taken name in turn; `clashesAfter` is how many taken names
/// are still to be asked about after this one.
using AskClash = std::function<Clash(const QString &name, int clashesAfter)>;

/// Where the database connection comes from; tests may pass connect options
/// ("QSQLITE_OPEN_READONLY").
struct Options {
    QString connectOptions;
};

/// What an import does with each pattern of its set, decided before
/// anything is written: the name it is stored under, and whether it replaces
/// the pattern of that name.
struct Plan {
    QStringList names;
    QList<bool> replace;
    QStringList original; ///< each pattern's name as it came
};

/// An import's content read a piece at a time, so that no more than one
/// pattern's steps and one picture are held: every picture first, then the
/// patterns in the order they were planned, each handed to its `take` as
/// soon as it is read. Reading ends when a `take` returns false.
class Source
{
public:
    virtual ~Source() = default;
    /// False when reading ended early: a `take` said stop, `cancelled` said
    /// so, or the content was not what it was (then problem() says why).
    virtual bool read(const std::function<bool(Picture &&)> &takePicture,
                      const std::function<bool(Pattern &&)> &takePattern, const IsCancelled &cancelled) = 0;
    virtual QString problem() const = 0;
};

/// The pattern names the database holds, read over a connection of its own.
Result takenNames(const QString &databasePath, QStringList &out, const Options &options = {});

/// Decides each of `names` that `taken` holds with `askClash`, as below.
Outcome plan(const QStringList &names, const QStringList &taken, const AskClash &askClash, Plan &out);
/// Decides each name of `set` that `taken` holds with `askClash` (Keep both
/// renames to "name (2)", "name (3)", ...). Cancelled when the user cancels.
Outcome plan(const ExchangeSet &set, const QStringList &taken, const AskClash &askClash, Plan &out);

/// Writes `set` under `decided`: a picture with the same bytes as a stored
/// one takes its number, another keeps its own number when free and else
/// takes the next free one, and the steps follow. All in one transaction:
/// on any failure, and when `cancelled` says so, nothing changes.
Result write(const QString &databasePath, const ExchangeSet &set, const Plan &decided,
             const IsCancelled &cancelled = {}, const Options &options = {});

/// The same with the content read from `source` while it is written. A
/// pattern whose name is not the planned one, or a count of patterns
/// other than planned, means the content changed since it was checked:
/// then nothing changes.
Result write(const QString &databasePath, Source &source, const Plan &decided,
             const IsCancelled &cancelled = {}, const Options &options = {});

/// takenNames(), plan() and write() in one: the questions come before the
/// transaction, so no lock is held while the user thinks.
Result store(const QString &databasePath, const ExchangeSet &set, const AskClash &askClash,
             const Options &options = {});

/// The first name of "name (2)", "name (3)", ... that `taken` does not hold.
QString freeName(const QString &name, const QStringList &taken);

} // namespace store
} // namespace vantoro::exchange
