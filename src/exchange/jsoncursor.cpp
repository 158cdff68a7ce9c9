/*
 * Walks JSON bytes with a single position, m_pos, and hands out one value at a time. next() looks
 * at a value's first character, the read and skip methods pass the value, and nextMember() and
 * nextElement() take the commas, colons and closing brackets around it. The scan functions leave
 * m_pos alone on success; their callers move it. The first failure is kept in m_problem and sends
 * m_pos to the end, so loops stop. False can also mean a plain end or another kind of value, so
 * callers tell these apart by syntaxProblem().
 */
#include "exchange/jsoncursor.h"

#include <charconv>
#include <cmath>

namespace vantoro::exchange {

namespace {
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

// Counts from the start of the text on each call. Columns are characters: UTF-8 continuation bytes
// (10xxxxxx) are passed over, so the two bytes of "é" move the column by one.
QString JsonCursor::where(qsizetype offset) const
{
    int line = 1;
    int column = 1;
    for (qsizetype i = 0; i < offset && i < m_bytes.size(); ++i) {
        const uchar c = uchar(m_bytes.at(i));
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

QString JsonCursor::where() const
{
    return where(m_pos);
}

// Only the first problem is kept, since later ones may just follow from it. Moving to the end
// makes loops over members and elements finish, and the result is always false so that callers can
// return it directly.
bool JsonCursor::fail(qsizetype at, const QString &what)
{
    if (m_problem.isEmpty())
        m_problem = where(at) + QStringLiteral(": ") + what;
    m_pos = m_bytes.size();
    return false;
}

// Puts the question at every 16384th call, which keeps its cost off the single member or element.
// True means cancelled; fail() returns false, hence the negation. Going through fail() makes later
// reads end as after a syntax problem.
bool JsonCursor::stop()
{
    if (!m_isCancelled || ++m_sinceAsked < 16384)
        return false;
    m_sinceAsked = 0;
    if (!m_isCancelled())
        return false;
    m_cancelled = true;
    return !fail(m_pos, QStringLiteral("cancelled"));
}

void JsonCursor::skipBlanks()
{
    while (m_pos < m_bytes.size() && isBlank(m_bytes.at(m_pos)))
        ++m_pos;
}

// Judges by the first character alone: "nul" counts as Null until skipValueAt() compares the whole
// word. Bad stands both for a character that starts no value and for the state after a problem.
JsonCursor::Kind JsonCursor::next()
{
    if (!m_problem.isEmpty())
        return Kind::Bad;
    skipBlanks();
    if (m_pos >= m_bytes.size())
        return Kind::End;
    switch (m_bytes.at(m_pos)) {
    case 'n':
        return Kind::Null;
    case 't':
    case 'f':
        return Kind::Bool;
    case '"':
        return Kind::String;
    case '[':
        return Kind::Array;
    case '{':
        return Kind::Object;
    default:
        return m_bytes.at(m_pos) == '-' || isDigit(m_bytes.at(m_pos)) ? Kind::Number : Kind::Bad;
    }
}

bool JsonCursor::beginObject()
{
    if (next() != Kind::Object)
        return false;
    ++m_pos;
    // One flag serves all nesting levels: opening sets it and closing clears it, so in [[],1] the
    // end of the inner list leaves the outer one expecting a comma.
    m_first = true;
    return true;
}

bool JsonCursor::nextMember(QByteArray &key)
{
    key.clear();
    if (stop())
        return false;
    skipBlanks();
    if (m_pos < m_bytes.size() && m_bytes.at(m_pos) == '}') {
        ++m_pos;
        m_first = false; // the object was a value of whatever holds it
        return false;
    }
    if (!m_first) {
        if (m_pos >= m_bytes.size() || m_bytes.at(m_pos) != ',')
            return fail(m_pos, QStringLiteral("\",\" or \"}\" is expected"));
        ++m_pos;
        skipBlanks();
    }
    m_first = false;
    // Any comma has been passed by now, so {"a":1,} fails here: "}" is no opening quote.
    if (m_pos >= m_bytes.size() || m_bytes.at(m_pos) != '"')
        return fail(m_pos, QStringLiteral("a member's name in quotes is expected"));
    const qsizetype start = m_pos;
    qsizetype end = 0, chars = 0;
    bool escaped = false;
    if (!scanString(end, chars, escaped))
        return false;
    // 258 is 256 bytes of key and its two quotes, measured on the raw text with its escapes.
    if (end - start <= 258) {
        QString text;
        decode(m_bytes.sliced(start + 1, end - start - 2), text);
        key = escaped ? text.toUtf8() : m_bytes.sliced(start + 1, end - start - 2).toByteArray();
    }
    m_pos = end;
    skipBlanks();
    if (m_pos >= m_bytes.size() || m_bytes.at(m_pos) != ':')
        return fail(m_pos, QStringLiteral("\":\" is expected after a member's name"));
    ++m_pos;
    skipBlanks();
    return true;
}

bool JsonCursor::beginArray()
{
    if (next() != Kind::Array)
        return false;
    ++m_pos;
    m_first = true;
    return true;
}

bool JsonCursor::nextElement()
{
    if (stop())
        return false;
    skipBlanks();
    if (m_pos < m_bytes.size() && m_bytes.at(m_pos) == ']') {
        ++m_pos;
        m_first = false; // the list was a value of whatever holds it
        return false;
    }
    if (!m_first) {
        if (m_pos >= m_bytes.size() || m_bytes.at(m_pos) != ',')
            return fail(m_pos, QStringLiteral("\",\" or \"]\" is expected"));
        ++m_pos;
        skipBlanks();
    }
    // "[1,]" gets past this point: the comma is taken and true returned, and next() then finds "]"
    // and gives Bad.
    m_first = false;
    if (m_pos >= m_bytes.size())
        return fail(m_pos, QStringLiteral("the text ends inside a list"));
    return true;
}

// Checks the string at m_pos and measures it without decoding, so that a caller can refuse a long
// one before a copy is made. `chars` is in UTF-16 units, as QString counts.
bool JsonCursor::scanString(qsizetype &end, qsizetype &chars, bool &escaped)
{
    const qsizetype start = m_pos;
    qsizetype i = m_pos + 1;
    chars = 0;
    escaped = false;
    const qsizetype n = m_bytes.size();
    while (i < n) {
        const uchar c = uchar(m_bytes.at(i));
        if (c == '"') {
            end = i + 1;
            return true;
        }
        if (c < 0x20)
            return fail(i, QStringLiteral("a control character inside a text"));
        if (c == '\\') {
            escaped = true;
            if (i + 1 >= n)
                break;
            const char e = m_bytes.at(i + 1);
            if (e == 'u') {
                for (int k = 2; k < 6; ++k)
                    if (i + k >= n || hexValue(m_bytes.at(i + k)) < 0)
                        return fail(i, QStringLiteral("\\u must be followed by four hexadecimal digits"));
                i += 6;
            } else if (QByteArrayView("\"\\/bfnrt").contains(e)) {
                i += 2;
            } else {
                return fail(i, QStringLiteral("an unknown escape \\%1").arg(QLatin1Char(e)));
            }
            ++chars;
            continue;
        }
        // A character of four UTF-8 bytes takes two UTF-16 units.
        if ((c & 0xC0) != 0x80)
            chars += c >= 0xF0 ? 2 : 1;
        ++i;
    }
    return fail(start, QStringLiteral("a text is not closed"));
}

// Expects text that scanString() has passed: that check is why the bytes after a backslash are
// read here without testing the length.
void JsonCursor::decode(QByteArrayView raw, QString &out)
{
    if (!raw.contains('\\')) {
        out = QString::fromUtf8(raw);
        return;
    }
    QByteArray plain;
    plain.reserve(raw.size());
    out.clear();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (c != '\\') {
            plain += c;
            continue;
        }
        const char e = raw.at(++i);
        switch (e) {
        case 'b':
            plain += '\b';
            break;
        case 'f':
            plain += '\f';
            break;
        case 'n':
            plain += '\n';
            break;
        case 'r':
            plain += '\r';
            break;
        case 't':
            plain += '\t';
            break;
        case 'u': {
            char16_t unit = 0;
            for (int k = 1; k <= 4; ++k)
                unit = char16_t(unit * 16 + hexValue(raw.at(i + k)));
            i += 4;
            out += QString::fromUtf8(plain);
            plain.clear();
            out += QChar(unit);
            break;
        }
        default: // " \ /
            plain += e;
            break;
        }
    }
    out += QString::fromUtf8(plain);
}

bool JsonCursor::readString(QString &out, qsizetype maxChars, qsizetype *tooLong)
{
    if (tooLong)
        *tooLong = 0;
    if (next() != Kind::String)
        return false;
    qsizetype end = 0, chars = 0;
    bool escaped = false;
    if (!scanString(end, chars, escaped))
        return false;
    if (chars > maxChars) {
        if (tooLong)
            *tooLong = chars;
        // The long text is passed without being decoded, and the caller can go on with what
        // follows it.
        m_pos = end;
        return false;
    }
    decode(m_bytes.sliced(m_pos + 1, end - m_pos - 2), out);
    m_pos = end;
    return true;
}

bool JsonCursor::scanNumber(qsizetype &end)
{
    const qsizetype n = m_bytes.size();
    qsizetype i = m_pos;
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < n && isDigit(m_bytes.at(i)))
            ++i;
        return i > from;
    };
    if (i < n && m_bytes.at(i) == '-')
        ++i;
    // After a leading 0 no further digit is taken, so 01 ends after the 0 and, inside a list, the
    // 1 then fails for want of a comma.
    if (i < n && m_bytes.at(i) == '0')
        ++i;
    else if (!digits())
        return fail(m_pos, QStringLiteral("a number is not written as JSON writes one"));
    if (i < n && m_bytes.at(i) == '.') {
        ++i;
        if (!digits())
            return fail(m_pos, QStringLiteral("a number is not written as JSON writes one"));
    }
    if (i < n && (m_bytes.at(i) == 'e' || m_bytes.at(i) == 'E')) {
        ++i;
        if (i < n && (m_bytes.at(i) == '+' || m_bytes.at(i) == '-'))
            ++i;
        if (!digits())
            return fail(m_pos, QStringLiteral("a number is not written as JSON writes one"));
    }
    end = i;
    return true;
}

bool JsonCursor::readNumber(double &out)
{
    if (next() != Kind::Number)
        return false;
    qsizetype end = 0;
    if (!scanNumber(end))
        return false;
    const char *first = m_bytes.data() + m_pos;
    // from_chars ignores the locale, so the decimal separator is a point whatever the user's
    // settings.
    const auto [ptr, ec] = std::from_chars(first, m_bytes.data() + end, out);
    if (ec == std::errc::result_out_of_range)
        out = first[0] == '-' ? -HUGE_VAL : HUGE_VAL; // too large to be anything the reader takes
    else if (ec != std::errc() || ptr != m_bytes.data() + end)
        return fail(m_pos, QStringLiteral("a number is not written as JSON writes one"));
    m_pos = end;
    return true;
}

bool JsonCursor::skipValue()
{
    return skipValueAt(0);
}

bool JsonCursor::skipValueAt(int depth)
{
    const qsizetype start = m_pos;
    switch (next()) {
    case Kind::Bad:
        return !m_problem.isEmpty() ? false : fail(m_pos, QStringLiteral("a value is expected"));
    case Kind::End:
        return fail(m_pos, QStringLiteral("the text ends where a value is expected"));
    case Kind::Null:
    case Kind::Bool:
        for (const char *word : {"null", "true", "false"}) {
            if (m_bytes.sliced(m_pos).startsWith(QByteArrayView(word))) {
                m_pos += qsizetype(qstrlen(word));
                return true;
            }
        }
        return fail(start, QStringLiteral("a value is expected"));
    case Kind::Number: {
        double ignored = 0;
        return readNumber(ignored);
    }
    case Kind::String: {
        qsizetype end = 0, chars = 0;
        bool escaped = false;
        if (!scanString(end, chars, escaped))
            return false;
        m_pos = end;
        return true;
    }
    case Kind::Array:
    case Kind::Object:
        break;
    }
    // Reached only by lists and objects, since simple values have returned above. The outermost
    // has depth 0, so 64 levels pass and the 65th is refused, which bounds the recursion.
    if (depth >= MaxDepth)
        return fail(start, QStringLiteral("lists and objects are nested more than %1 deep").arg(MaxDepth));
    if (next() == Kind::Array) {
        beginArray();
        while (nextElement())
            if (!skipValueAt(depth + 1))
                return false;
    } else {
        beginObject();
        QByteArray key;
        while (nextMember(key))
            if (!skipValueAt(depth + 1))
                return false;
    }
    // The loops end on false both at the closing bracket and at a problem; m_problem tells which
    // it was.
    return m_problem.isEmpty();
}

bool JsonCursor::atEnd()
{
    skipBlanks();
    return m_pos >= m_bytes.size() || fail(m_pos, QStringLiteral("more follows the end of the outer value"));
}

} // namespace vantoro::exchange
