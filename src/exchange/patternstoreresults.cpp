/*
 * Builds the Result values that the store's reading and writing return, and the connect options
 * they open the database with. Database errors go through fromError, which sorts them into locked,
 * read-only or failed; exportError takes that answer and rewords its last sentence, so imports and
 * exports share one sorting.
 */
#include "exchange/patternstoreresults.h"

#include "patterncore/sqlitefile.h"

#include <QFileInfo>

using namespace vantoro::patterncore;

namespace vantoro::exchange::store {

namespace {

/// A lock held by another program is waited for briefly, then reported.
const QString BusyWait = sqlitefile::lockWaitOption(100);

} // namespace

QString connectOptions(const Options &options)
{
    return options.connectOptions.isEmpty() ? BusyWait : BusyWait + QLatin1Char(';') + options.connectOptions;
}

Result failure(Outcome outcome, const QString &message)
{
    Result r;
    r.outcome = outcome;
    r.message = message;
    return r;
}

Result success()
{
    Result r;
    r.outcome = Outcome::Done;
    return r;
}

Result fromError(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt();
    if (sqlitefile::isBusy(code))
        return failure(
            Outcome::Locked,
            QStringLiteral("The pattern database is in use by another program. Nothing was changed."));
    // SQLite can report an extended code, such as a variant of read-only; its primary part alone
    // is compared.
    if (sqlitefile::primaryResult(code) == sqlitefile::ReadOnly)
        return failure(Outcome::ReadOnly,
                       QStringLiteral("The pattern database is read-only. Nothing was changed."));
    return failure(Outcome::Failed,
                   QStringLiteral("The pattern database could not be used (%1). Nothing was changed.")
                       .arg(error.text()));
}

Result exportError(const QSqlError &error)
{
    Result r = fromError(error);
    // This matches the sentence in fromError word for word; change it there alone and exports
    // would say that nothing was changed.
    r.message.replace(QStringLiteral("Nothing was changed."), QStringLiteral("Nothing was exported."));
    return r;
}

Result missing(const QString &databasePath)
{
    return failure(Outcome::Missing, QStringLiteral("The pattern database \"%1\" does not exist.")
                                         .arg(QFileInfo(databasePath).fileName()));
}

Result cancelledImport()
{
    return failure(Outcome::Cancelled, QStringLiteral("Nothing was imported."));
}

} // namespace vantoro::exchange::store
