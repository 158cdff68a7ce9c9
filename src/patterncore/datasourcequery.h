#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

/// The SQL side of the data sources: which record sources are updatable, the
/// select that leaves large values in the file, quoting, values as they are
/// bound. Used by DataSource alone; SQLite's errors are sqlitefile's.
namespace vantoro::datasourcequery {

/// A single-table "SELECT * FROM [table] ...", split where "*" stands.
struct UpdatableSelect {
    QString head;  ///< the text before "*" ("SELECT ")
    QString table; ///< the table's name, without brackets
    QString tail;  ///< the text after "*" (" FROM [table] WHERE ...")
};

/// The record source split when it is a single-table "SELECT * FROM [table]"
/// with at most a WHERE or ORDER clause after it: its rows can be found again
/// by their row id. Anything else (DISTINCT, joins) is read-only: nothing.
std::optional<UpdatableSelect> updatableSelect(const QString &sql);

/// `select` with "*" spelt out as the row id and the table's `columns`
/// (declared `types` by name, upper case). A column that keeps blobs gives
/// null in place of a blob over `deferredBytes`, and one more column at the
/// end gives that blob's size; those columns' indices (in `columns`) go to
/// `deferredColumns`.
QString selectDeferringLargeValues(const UpdatableSelect &select, const QStringList &columns,
                                   const QHash<QString, QString> &types, qint64 deferredBytes,
                                   QVector<int> *deferredColumns);

/// "[name]", as the row writes name tables and fields.
QString bracketed(const QString &name);
/// The name as a quoted SQL identifier.
QString quotedIdentifier(const QString &name);
/// A value as it is bound: SQLite stores what it is given, so a float or a
/// short from the program is passed as the number it is, not as text.
QVariant normalized(const QVariant &value);

} // namespace vantoro::datasourcequery
