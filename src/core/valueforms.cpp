#include "core/valueforms.h"

#include <cmath>
#include <limits>

namespace vantoro::core::valueforms {

QString displayNumber(float value)
{
    // Seven significant digits at most, no exponent for window coordinates.
    QString digits = QString::number(double(value), 'g', 7);
    if (digits.contains(QLatin1Char('e'))) {
        digits = QString::number(double(value), 'f', 0);
    }
    if (value >= 0 || digits == QLatin1String("-0")) {
        if (digits.startsWith(QLatin1Char('-')))
            digits.remove(0, 1);
        return QLatin1Char(' ') + digits;
    }
    return digits;
}

QString flagWord(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString integer(qint64 value)
{
    return QString::number(value);
}

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Scans a number starting at pos (blanks skipped as the leading-number form
// skips them). Returns the number of characters consumed by the number itself
// (0 when there is none) and the text of the number without blanks.
int scanNumber(const QString &text, int pos, QString *out)
{
    QString num;
    int i = pos;
    int lastGood = pos;
    auto skipBlanks = [&] {
        while (i < text.size() && isBlank(text.at(i)))
            ++i;
    };
    skipBlanks();
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        num += text.at(i);
        ++i;
        skipBlanks();
    }
    bool haveDigits = false;
    while (i < text.size()) {
        if (text.at(i).isDigit() && text.at(i).unicode() < 128) {
            num += text.at(i);
            haveDigits = true;
            lastGood = ++i;
        } else if (isBlank(text.at(i))) {
            ++i;
        } else {
            break;
        }
    }
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        QString frac = QStringLiteral(".");
        int j = i + 1;
        bool fracDigits = false;
        while (j < text.size()) {
            if (text.at(j).isDigit() && text.at(j).unicode() < 128) {
                frac += text.at(j);
                fracDigits = true;
                ++j;
            } else if (isBlank(text.at(j))) {
                ++j;
            } else {
                break;
            }
        }
        if (haveDigits || fracDigits) {
            num += frac;
            haveDigits = true;
            i = j;
            lastGood = j;
        }
    }
    if (!haveDigits)
        return 0;
    // Optional exponent: e or E, optional sign, digits.
    if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        int j = i + 1;
        QString ex = QStringLiteral("e");
        while (j < text.size() && isBlank(text.at(j)))
            ++j;
        if (j < text.size() && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-'))) {
            ex += text.at(j);
            ++j;
        }
        bool expDigits = false;
        while (j < text.size()) {
            if (text.at(j).isDigit() && text.at(j).unicode() < 128) {
                ex += text.at(j);
                expDigits = true;
                ++j;
            } else if (isBlank(text.at(j))) {
                ++j;
            } else {
                break;
            }
        }
        if (expDigits) {
            num += ex;
            lastGood = j;
        }
    }
    *out = num;
    return lastGood - pos;
}

} // namespace

double leadingNumber(const QString &text)
{
    QString num;
    if (scanNumber(text, 0, &num) == 0)
        return 0.0;
    bool ok = false;
    const double v = num.toDouble(&ok);
    return ok ? v : 0.0;
}

std::optional<double> strictNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QString num;
    const int used = scanNumber(t, 0, &num);
    if (used != t.size())
        return std::nullopt;
    bool ok = false;
    const double v = num.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<bool> truthValue(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const auto n = strictNumber(t))
        return *n != 0.0;
    return std::nullopt;
}

namespace {
template <typename Int> std::optional<Int> roundTo(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = std::nearbyint(value); // default rounding mode: halves to even
    if (r < double(std::numeric_limits<Int>::min()) || r > double(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return Int(r);
}
} // namespace

std::optional<qint32> toInt32(double value)
{
    return roundTo<qint32>(value);
}
std::optional<qint16> toInt16(double value)
{
    return roundTo<qint16>(value);
}

std::optional<float> toSingle(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(value);
}

std::optional<qint32> strictInt32(const QString &text)
{
    const auto n = strictNumber(text);
    return n ? toInt32(*n) : std::nullopt;
}

std::optional<qint16> strictInt16(const QString &text)
{
    const auto n = strictNumber(text);
    return n ? toInt16(*n) : std::nullopt;
}

std::optional<float> strictSingle(const QString &text)
{
    const auto n = strictNumber(text);
    return n ? toSingle(*n) : std::nullopt;
}

} // namespace vantoro::core::valueforms
