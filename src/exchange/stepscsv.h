#pragma once

#include "exchange/exchangeset.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vantoro::exchange {

/// Steps as comma-separated values for spreadsheets: a header row
/// "Pattern,Step,Duration,Text_Spoken,Picture_Num", RFC 4180 quoting, UTF-8.
/// An empty field without quotes is a null value; "" is an empty text.
namespace csv {

inline const QString Header = QStringLiteral("Pattern,Step,Duration,Text_Spoken,Picture_Num");
/// A larger file is not read at all.
constexpr qint64 MaxFileBytes = 64LL * 1024 * 1024;

struct ReadResult {
    bool ok = false;
    ExchangeSet set; ///< the patterns in the order of their first line; no pictures
    /// Every bad line, "line 4, column 3 (Duration): ..."; nothing is taken when there is one.
    QStringList problems;
};

/// The CSV text of every step in `set` (pictures are not part of it), lines ending in CR LF.
QByteArray toBytes(const ExchangeSet &set);
/// Checks every line and returns the steps, or the problems.
ReadResult fromBytes(const QByteArray &bytes);
/// Reads and checks the file `path`.
ReadResult read(const QString &path);

} // namespace csv
} // namespace vantoro::exchange
