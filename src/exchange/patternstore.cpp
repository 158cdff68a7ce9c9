#include "exchange/patternstore.h"

#include "exchange/exchangeio.h"
#include "exchange/patternstoreresults.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

// What an import decides before anything is written: the names the
// database holds, and what becomes of each pattern whose name is taken.
namespace vantoro::exchange::store {

QString freeName(const QString &name, const QStringList &taken)
{
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(name).arg(n);
        if (!taken.contains(candidate))
            return candidate;
    }
}

Result takenNames(const QString &databasePath, QStringList &out, const Options &options)
{
    out.clear();
    if (!QFileInfo::exists(databasePath))
        return missing(databasePath);
    SqliteConnection connection(databasePath, connectOptions(options));
    QSqlDatabase db = connection.db();
    if (!db.isOpen())
        return fromError(db.lastError());
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT DISTINCT Pattern FROM Pattern_List WHERE Pattern IS NOT NULL")))
        return fromError(q.lastError());
    while (q.next())
        out << q.value(0).toString();
    return success();
}

Outcome plan(const ExchangeSet &set, const QStringList &taken, const AskClash &askClash, Plan &out)
{
    QStringList names;
    for (const Pattern &p : set.patterns)
        names << p.name;
    return plan(names, taken, askClash, out);
}

Outcome plan(const QStringList &names, const QStringList &taken, const AskClash &askClash, Plan &out)
{
    out = Plan();
    QStringList inUse = taken + names;
    auto clashesLeft = std::count_if(names.cbegin(), names.cend(),
                                     [&](const QString &name) { return taken.contains(name); });
    for (const QString &name : names) {
        QString target = name;
        bool replaceIt = false;
        if (taken.contains(name)) {
            --clashesLeft;
            switch (askClash ? askClash(name, int(clashesLeft)) : Clash::Cancel) {
            case Clash::Cancel:
                return Outcome::Cancelled;
            case Clash::Replace:
                replaceIt = true;
                break;
            case Clash::KeepBoth:
                target = freeName(name, inUse);
                inUse << target;
                break;
            }
        }
        out.names << target;
        out.replace << replaceIt;
        out.original << name;
    }
    return Outcome::Done;
}

Result store(const QString &databasePath, const ExchangeSet &set, const AskClash &askClash,
             const Options &options)
{
    QStringList taken;
    const Result read = takenNames(databasePath, taken, options);
    if (!read.ok())
        return read;
    Plan decided;
    if (plan(set, taken, askClash, decided) == Outcome::Cancelled)
        return cancelledImport();
    return write(databasePath, set, decided, {}, options);
}

} // namespace vantoro::exchange::store
