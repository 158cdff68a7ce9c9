#pragma once

#include <QString>
#include <optional>

#include <QtGlobal>

/// The value forms of the program's one-line settings files, shared by the
/// timer window's "Vantoro Settings.txt" and the caller's "RC Pattern Settings.txt".
namespace vantoro::core::valueforms {

// ---- written forms ----

/// A window coordinate: one space before a zero or positive value, "-" before
/// a negative one; a fraction, if any, with "." and at most 7 significant digits.
QString displayNumber(float value);
/// "True" or "False".
QString flagWord(bool value);
/// Plain decimal digits, "-" before a negative value.
QString integer(qint64 value);

// ---- read forms ----

/// The number at the start of the text, blanks skipped; 0 when the text does
/// not start with a number. Sign, digits, one decimal point and an exponent
/// make up the number; reading stops at the first character that cannot continue it.
double leadingNumber(const QString &text);
/// The whole text, blanks around it allowed, as a number; nothing when it is not one.
std::optional<double> strictNumber(const QString &text);
/// "True"/"False" in any case, or a number (0 false, else true); nothing otherwise.
std::optional<bool> truthValue(const QString &text);

/// Nearest integer, halves to the even neighbour; nothing when outside the range.
std::optional<qint32> toInt32(double value);
std::optional<qint16> toInt16(double value);
/// Single precision; nothing when the value does not fit in a float.
std::optional<float> toSingle(double value);

/// Convenience forms used field by field.
inline std::optional<qint32> leadingInt32(const QString &t)
{
    return toInt32(leadingNumber(t));
}
std::optional<qint32> strictInt32(const QString &text);
std::optional<qint16> strictInt16(const QString &text);
std::optional<float> strictSingle(const QString &text);

} // namespace vantoro::core::valueforms
