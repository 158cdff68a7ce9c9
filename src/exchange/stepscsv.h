#pragma once

#include "exchange/exchangeset.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vantoro::exchange {

/// Steps as comma-separated values for spreadsheets: a header row
/// "Pattern,Step,Duration,Text_Spoken,Picture_Num", RFC 4180 quoting, UTF-8.
/// An empty field without quotes is a null value; "" is an empty text.
/// A text that a spreadsheet would run as a formula (it starts with "=",
/// "+", "-", "@", a tab or a carriage return) is written with a "'" before
/// it, which reading takes off again. A file whose header row is separated by
/// semicolons (as spreadsheets write it where the decimal separator is a
/// comma) is read with ";" between fields, and numbers may have a decimal comma.
namespace csv {

inline const QString Header = QStringLiteral("Pattern,Step,Duration,Text_Spoken,Picture_Num");
/// A larger file is not read at all.
constexpr qint64 MaxFileBytes = 64LL * 1024 * 1024;
/// Reading stops at this many problems.
constexpr int MaxProblems = 100;

struct ReadResult {
    bool ok = false;
    bool cancelled = false;
    ExchangeSet set; ///< the patterns in the order of their first line; no pictures
    /// Every bad line up to MaxProblems, "line 4, column 3 (Duration): ..."; nothing is taken when there is
    /// one.
    QStringList problems;
    /// Reading stopped at MaxProblems: lines after the last problem were not checked.
    bool stoppedEarly = false;
};

/// The CSV text of every step in `set` (pictures are not part of it), lines ending in CR LF.
QByteArray toBytes(const ExchangeSet &set);
/// Checks every line and returns the steps, or the problems.
ReadResult fromBytes(const QByteArray &bytes, const IsCancelled &cancelled = {});
/// Reads and checks the file `path`.
ReadResult read(const QString &path, const IsCancelled &cancelled = {});

/// A cell's text as written: a "'" before a text a spreadsheet would run as a formula.
QString guardedCell(const QString &text);
/// A cell's text as read: the "'" that guardedCell() put there taken off again.
QString unguardedCell(const QString &text);

} // namespace csv
} // namespace vantoro::exchange
