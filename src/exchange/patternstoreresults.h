#pragma once

#include "exchange/patternstore.h"

#include <QSqlError>
#include <QString>

/// What the pattern store's reading and writing share: its outcomes in the
/// words the user reads, and how its connections are opened. Used by the
/// store's own files alone.
namespace vantoro::exchange::store {

/// The connect options of a connection of the store: a lock held by another
/// program is waited for briefly, then reported; `options`' come after.
QString connectOptions(const Options &options);

Result failure(Outcome outcome, const QString &message);
/// A result that says the work was done, with nothing else in it yet.
Result success();
/// A database error as the user reads it: locked, read-only or failed; nothing was changed.
Result fromError(const QSqlError &error);
/// A failed read for an export: the same words, but it is the export that did not happen.
Result exportError(const QSqlError &error);
Result missing(const QString &databasePath);
Result cancelledImport();

} // namespace vantoro::exchange::store
