#include "speech/speechmarkup.h"

#include <QList>
#include <QtMath>

namespace vantoro::speech::speechmarkup {

namespace {

// Longest pause a text may ask for; far beyond any manoeuvre, and small enough
// that the engine's own arithmetic on it cannot overflow.
constexpr int MaxSilenceMs = 3600000;

struct Attribute {
    QString name;
    QString value;
};

struct Tag {
    QString name; // lower case
    bool closing = false;
    bool selfClosing = false;
    QList<Attribute> attributes;

    const Attribute *attribute(const char *attributeName) const
    {
        for (const Attribute &a : attributes) {
            if (a.name == QLatin1String(attributeName))
                return &a;
        }
        return nullptr;
    }
};

struct OpenElement {
    QString name; // empty for an element opened by an empty rate/volume/pitch tag
    QString closeText;
};

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.' || c == u':';
}

// Control characters, and everything that XML does not allow in a document:
// non-characters (U+FDD0..U+FDEF and the last two code points of every
// plane, U+FFFE and U+FFFF among them) and lone surrogate halves.
bool isControl(char32_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0x7f ||
           (c >= 0xfdd0 && c <= 0xfdef) || (c & 0xfffe) == 0xfffe || (c >= 0xd800 && c <= 0xdfff);
}

void appendCodePoint(QString &out, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        out += QChar(QChar::highSurrogate(c));
        out += QChar(QChar::lowSurrogate(c));
    } else {
        out += QChar(char16_t(c));
    }
}

// Escapes one character of text for SSML. Control characters become spaces:
// the engine must never see them as commands of its own, and the SSML must
// stay well-formed.
void appendText(QString &out, char32_t c)
{
    switch (c) {
    case u'&':
        out += QLatin1String("&amp;");
        return;
    case u'<':
        out += QLatin1String("&lt;");
        return;
    case u'>':
        out += QLatin1String("&gt;");
        return;
    default:
        break;
    }
    appendCodePoint(out, isControl(c) ? char32_t(u' ') : c);
}

// Reads an entity or character reference at text[pos] == '&'. Returns its
// length (0 when there is none) and the character it stands for.
int readEntity(const QString &text, int pos, char32_t *c)
{
    const int semi = text.indexOf(u';', pos + 1);
    if (semi < 0 || semi - pos > 12)
        return 0;
    const QString name = text.mid(pos + 1, semi - pos - 1);
    static const struct {
        const char *name;
        char32_t c;
    } named[] = {{"amp", u'&'}, {"lt", u'<'}, {"gt", u'>'}, {"quot", u'"'}, {"apos", u'\''}};
    for (const auto &n : named) {
        if (name == QLatin1String(n.name)) {
            *c = n.c;
            return semi - pos + 1;
        }
    }
    if (name.size() < 2 || name[0] != u'#')
        return 0;
    bool ok = false;
    const uint code =
        (name[1] == u'x' || name[1] == u'X') ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
    if (!ok || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;
    *c = code;
    return semi - pos + 1;
}

QString decodeEntities(const QString &value)
{
    QString out;
    for (int i = 0; i < value.size();) {
        char32_t c = 0;
        const int len = value[i] == u'&' ? readEntity(value, i, &c) : 0;
        if (len > 0) {
            appendCodePoint(out, c);
            i += len;
        } else {
            out += value[i++];
        }
    }
    return out;
}

// Parses a well-formed tag at text[pos] == '<'; sets *end past its '>'.
bool parseTag(const QString &t, int pos, Tag *tag, int *end)
{
    const int n = t.size();
    int i = pos + 1;
    if (i < n && t[i] == u'/') {
        tag->closing = true;
        ++i;
    }
    if (i >= n || !isNameStart(t[i]))
        return false;
    int start = i;
    while (i < n && isNameChar(t[i]))
        ++i;
    tag->name = t.mid(start, i - start).toLower();
    for (;;) {
        const int before = i;
        while (i < n && t[i].isSpace())
            ++i;
        if (i >= n)
            return false;
        if (t[i] == u'>') {
            *end = i + 1;
            return true;
        }
        if (t[i] == u'/' && i + 1 < n && t[i + 1] == u'>' && !tag->closing) {
            tag->selfClosing = true;
            *end = i + 2;
            return true;
        }
        if (tag->closing || i == before || !isNameStart(t[i]))
            return false;
        start = i;
        while (i < n && isNameChar(t[i]))
            ++i;
        Attribute attribute;
        attribute.name = t.mid(start, i - start).toLower();
        int j = i;
        while (j < n && t[j].isSpace())
            ++j;
        if (j < n && t[j] == u'=') {
            i = j + 1;
            while (i < n && t[i].isSpace())
                ++i;
            if (i >= n)
                return false;
            if (t[i] == u'"' || t[i] == u'\'') {
                const int close = t.indexOf(t[i], i + 1);
                if (close < 0)
                    return false;
                const QString value = t.mid(i + 1, close - i - 1);
                if (value.contains(u'<'))
                    return false;
                attribute.value = decodeEntities(value);
                i = close + 1;
            } else {
                start = i;
                while (i < n && !t[i].isSpace() && t[i] != u'>' && t[i] != u'<' && t[i] != u'"' &&
                       t[i] != u'\'' && t[i] != u'=' && !(t[i] == u'/' && i + 1 < n && t[i + 1] == u'>'))
                    ++i;
                if (i == start)
                    return false;
                attribute.value = decodeEntities(t.mid(start, i - start));
            }
        }
        tag->attributes.append(attribute);
    }
}

// Comments, processing instructions (<?xml ...?>) and declarations; sets *end
// past them when they are complete.
bool skipSpecial(const QString &t, int pos, int *end)
{
    if (t.mid(pos, 4) == QLatin1String("<!--")) {
        const int close = t.indexOf(QLatin1String("-->"), pos + 4);
        if (close < 0)
            return false;
        *end = close + 3;
        return true;
    }
    if (pos + 1 >= t.size() || (t[pos + 1] != u'?' && t[pos + 1] != u'!'))
        return false;
    for (int k = pos + 2; k < t.size(); ++k) {
        if (t[k] == u'<')
            return false;
        if (t[k] == u'>') {
            *end = k + 1;
            return true;
        }
    }
    return false;
}

// Something at text[pos] == '<' that was meant as markup but is broken. When
// a '>' ends it before the next '<', all of it goes; otherwise only the tag
// name and what looks like attributes go, and the words after them stay.
int skipBrokenTag(const QString &t, int pos)
{
    const int n = t.size();
    for (int k = pos + 1; k < n && t[k] != u'<'; ++k) {
        if (t[k] == u'>')
            return k + 1;
    }
    int i = pos + 1;
    if (i < n && (t[i] == u'/' || t[i] == u'!' || t[i] == u'?'))
        ++i;
    while (i < n && (isNameChar(t[i]) || t[i] == u'-'))
        ++i;
    for (;;) {
        int j = i;
        while (j < n && t[j].isSpace())
            ++j;
        const int nameStart = j;
        while (j < n && isNameChar(t[j]))
            ++j;
        if (j == nameStart)
            break;
        while (j < n && t[j].isSpace())
            ++j;
        if (j >= n || t[j] != u'=')
            break;
        ++j; // a value must follow at once: never take the next word for one
        if (j < n && (t[j] == u'"' || t[j] == u'\'')) {
            const QChar quote = t[j++];
            while (j < n && t[j] != quote && !t[j].isSpace() && t[j] != u'<')
                ++j;
            if (j < n && t[j] == quote)
                ++j;
        } else {
            while (j < n && !t[j].isSpace() && t[j] != u'<')
                ++j;
        }
        i = j;
    }
    if (i < n && t[i] == u'/')
        ++i;
    return i;
}

bool looksLikeMarkup(const QString &t, int pos)
{
    if (pos + 1 >= t.size())
        return false;
    const QChar c = t[pos + 1];
    return isNameStart(c) || c == u'/' || c == u'!' || c == u'?';
}

// A whole number at the start of `value` ("500", "-3", "+2"), clamped.
bool readNumber(const QString &value, int low, int high, int *number)
{
    const QString v = value.trimmed();
    int i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == u'+' || v[i] == u'-'))
        negative = v[i++] == u'-';
    qint64 result = 0;
    const int digitsStart = i;
    while (i < v.size() && v[i].isDigit() && v[i].digitValue() >= 0) {
        result = qMin<qint64>(result * 10 + v[i].digitValue(), qint64(1) << 40);
        ++i;
    }
    if (i == digitsStart)
        return false;
    *number = int(qBound(qint64(low), negative ? -result : result, qint64(high)));
    return true;
}

const Attribute *firstAttribute(const Tag &tag, const char *a, const char *b)
{
    const Attribute *found = tag.attribute(a);
    return found ? found : tag.attribute(b);
}

QString markName(const QString &value)
{
    QString name;
    // Code points, so that a character outside the first plane stays whole.
    for (const uint c : value.toUcs4()) {
        if (c != u'"' && c != u'\'' && c != u'<' && c != u'>' && c != u'&' && !isControl(c))
            appendCodePoint(name, c);
    }
    return name.trimmed();
}

class Translator
{
public:
    QString run(const QString &text)
    {
        m_out = QStringLiteral("<speak>");
        const int n = text.size();
        for (int i = 0; i < n;) {
            const QChar c = text[i];
            if (c == u'<') {
                Tag tag;
                int end = 0;
                if (parseTag(text, i, &tag, &end)) {
                    apply(tag);
                    i = end;
                } else if (skipSpecial(text, i, &end)) {
                    i = end;
                } else if (looksLikeMarkup(text, i)) {
                    i = skipBrokenTag(text, i);
                } else {
                    appendText(m_out, u'<');
                    ++i;
                }
                continue;
            }
            if (c == u'&') {
                char32_t decoded = 0;
                const int len = readEntity(text, i, &decoded);
                appendText(m_out, len > 0 ? decoded : char32_t(u'&'));
                i += len > 0 ? len : 1;
                continue;
            }
            if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
                appendText(m_out, QChar::surrogateToUcs4(c, text[i + 1]));
                i += 2;
                continue;
            }
            appendText(m_out, c.unicode());
            ++i;
        }
        closeFrom(0);
        m_out += QLatin1String("</speak>");
        return m_out;
    }

private:
    void open(const Tag &tag, const QString &openText, const QString &closeText)
    {
        m_out += openText;
        // An empty rate/volume/pitch tag holds until its enclosing element ends.
        m_open.append({tag.selfClosing ? QString() : tag.name, closeText});
    }

    void closeFrom(int index)
    {
        while (m_open.size() > index)
            m_out += m_open.takeLast().closeText;
    }

    void apply(const Tag &tag)
    {
        if (tag.closing) {
            for (int k = int(m_open.size()) - 1; k >= 0; --k) {
                if (m_open[k].name == tag.name) {
                    closeFrom(k);
                    break;
                }
            }
            return; // a closing tag with nothing open to close is dropped
        }
        int value = 0;
        const QString &name = tag.name;
        if (name == QLatin1String("silence")) {
            const Attribute *msec = tag.attribute("msec");
            if (msec && readNumber(msec->value, 0, MaxSilenceMs, &value))
                m_out += QStringLiteral("<break time=\"%1ms\"/>").arg(value);
        } else if (name == QLatin1String("bookmark")) {
            const Attribute *mark = tag.attribute("mark");
            const QString markText = mark ? markName(mark->value) : QString();
            if (!markText.isEmpty())
                m_out += QStringLiteral("<mark name=\"%1\"/>").arg(markText);
        } else if (name == QLatin1String("rate")) {
            const Attribute *speed = firstAttribute(tag, "speed", "absspeed");
            if (speed && readNumber(speed->value, -10, 10, &value))
                open(tag, QStringLiteral("<prosody rate=\"%1%\">").arg(ratePercent(value)),
                     QStringLiteral("</prosody>"));
            else if (!tag.selfClosing)
                open(tag, QString(), QString());
        } else if (name == QLatin1String("volume")) {
            const Attribute *level = tag.attribute("level");
            if (level && readNumber(level->value, 0, 100, &value))
                open(tag, QStringLiteral("<prosody volume=\"%1%\">").arg(value),
                     QStringLiteral("</prosody>"));
            else if (!tag.selfClosing)
                open(tag, QString(), QString());
        } else if (name == QLatin1String("pitch")) {
            const Attribute *middle = firstAttribute(tag, "middle", "absmiddle");
            if (middle && readNumber(middle->value, -10, 10, &value)) {
                // The engine ignores a semitone change written without a sign.
                const QString change =
                    (value < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(qAbs(value));
                open(tag, QStringLiteral("<prosody pitch=\"%1st\">").arg(change),
                     QStringLiteral("</prosody>"));
            } else if (!tag.selfClosing) {
                open(tag, QString(), QString());
            }
        } else if (name == QLatin1String("emph")) {
            if (!tag.selfClosing)
                open(tag, QStringLiteral("<emphasis>"), QStringLiteral("</emphasis>"));
        } else if (name == QLatin1String("spell")) {
            if (!tag.selfClosing)
                open(tag, QStringLiteral("<say-as interpret-as=\"characters\">"),
                     QStringLiteral("</say-as>"));
        } else if (!tag.selfClosing) {
            // Unknown element: its text is spoken, its closing tag still matches.
            open(tag, QString(), QString());
        }
    }

    QString m_out;
    QList<OpenElement> m_open;
};

} // namespace

QString sapiXmlToSsml(const QString &text)
{
    return Translator().run(text);
}

QString plainTextToSsml(const QString &text)
{
    QString out = QStringLiteral("<speak>");
    const QList<uint> codes = text.toUcs4();
    for (const uint c : codes)
        appendText(out, c);
    out += QLatin1String("</speak>");
    return out;
}

int ratePercent(int speed)
{
    return qRound(100.0 * qPow(3.0, qBound(-10, speed, 10) / 10.0));
}

} // namespace vantoro::speech::speechmarkup
