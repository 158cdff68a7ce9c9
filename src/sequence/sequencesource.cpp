/*
 * Gets a sequence's text and some describing fields out of a link, XML or a file. readLink() and
 * readFile() tell from the first characters which form they hold and hand over to readXml() or,
 * for a link, readFields(); a file of plain text is itself the sequence text. The fields gather in
 * a SequenceSource that goes through finished(), which refuses one without sequence text. A
 * failure comes back as a result with `ok` unset and the reason in `error`.
 */
#include "sequence/sequencesource.h"

#include <QUrl>
#include <QUrlQuery>
#include <QXmlStreamReader>

namespace vantoro::sequence {

namespace {

// The fields of a link in the order their marker bytes number them: the
// byte 128 + i starts field i.
const char *const LinkFields[] = {
    "pilot",      "team",    "actype",     "acreg",        "category",      "location", "date",
    "class",      "program", "rules",      "positioning",  "harmony",       "notes",    "sequence_text",
    "fu_figures", "logo",    "oa_version", "default_view", "lock_sequence", "pilot_id", "flight_nb"};
constexpr int FirstMarker = 128;
// Markers run to 159, but the table names fields just up to 148. Text after a marker from 149 to
// 159 is read and dropped.
constexpr int LastMarker = 159;
constexpr int FieldCount = int(sizeof(LinkFields) / sizeof(LinkFields[0]));
// Must stay the index of "sequence_text" in LinkFields, as the short forms in readFields() apply
// to that field alone.
constexpr int SequenceTextField = 13;

SourceResult failed(const QString &why)
{
    SourceResult r;
    r.error = why;
    return r;
}

// Other names are passed over, and a name that comes twice keeps its later value.
void setField(SequenceSource &s, const QString &name, const QString &value)
{
    if (name == QLatin1String("category"))
        s.category = value;
    else if (name == QLatin1String("location"))
        s.location = value;
    else if (name == QLatin1String("class"))
        s.klass = value;
    else if (name == QLatin1String("program"))
        s.program = value;
    else if (name == QLatin1String("rules"))
        s.rules = value;
    else if (name == QLatin1String("sequence_text"))
        s.text = value;
}

SourceResult finished(SequenceSource s, const QString &where)
{
    s.text = s.text.trimmed();
    if (s.text.isEmpty())
        return failed(QStringLiteral("%1 has no sequence text").arg(where));
    SourceResult r;
    r.ok = true;
    r.source = s;
    return r;
}

/// The fields of a current link: marker bytes, each followed by its text.
SourceResult readFields(const QByteArray &bytes)
{
    SequenceSource s;
    int field = -1;
    QString value;
    // Called when the next marker or the end of the bytes closes a field. Before the first marker
    // `field` is -1 and nothing is stored.
    const auto store = [&] {
        if (field >= 0 && field < FieldCount)
            setField(s, QString::fromLatin1(LinkFields[field]), value);
        value.clear();
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int b = static_cast<unsigned char>(bytes.at(i));
        if (b >= FirstMarker && b <= LastMarker) {
            store();
            field = b - FirstMarker;
            continue;
        }
        if (field < 0)
            return failed(QStringLiteral("the link's sequence does not start with a field (byte 1)"));
        // The byte after the 255 is consumed here, before the marker test can see it, so it does
        // not start a field even when it is 128 to 159.
        if (field == SequenceTextField && b == 255) {
            // The next byte stands for itself.
            if (++i >= bytes.size())
                return failed(
                    QStringLiteral("the link's sequence text ends inside an escape (byte %1)").arg(i));
            value += QChar(char16_t(static_cast<unsigned char>(bytes.at(i))));
        } else if (field == SequenceTextField && b > LastMarker) {
            // One byte for a character written twice ("''", "..", "22").
            const QChar c(char16_t(b - FirstMarker));
            // Byte 178 less 128 is 50, the character "2", so the bytes 49 and 178 give "122".
            value += c;
            value += c;
        } else {
            // Outside the sequence text, bytes from 160 up are single Latin-1 characters.
            value += QChar(char16_t(b));
        }
    }
    store();
    return finished(s, QStringLiteral("the link"));
}

} // namespace

QString SequenceSource::defaultName() const
{
    QStringList parts;
    for (const QString &p : {rules, location}) {
        if (!p.trimmed().isEmpty())
            parts << p.trimmed();
    }
    // The program is left out when the location already contains it in any case: "free" adds
    // nothing to a location "Summer Free".
    if (!program.trimmed().isEmpty() && !location.contains(program.trimmed(), Qt::CaseInsensitive))
        parts << program.trimmed();
    if (!category.trimmed().isEmpty())
        parts << category.trimmed();
    return parts.join(QLatin1Char(' '));
}

// Finds a sequence element at whatever level it stands and reads its direct children as fields. If
// several follow one another, the fields of a later one overwrite those of an earlier.
SourceResult readXml(const QByteArray &bytes)
{
    if (bytes.size() > MaxSourceBytes)
        return failed(QStringLiteral("the sequence is larger than %1 KB").arg(MaxSourceBytes / 1024));
    QXmlStreamReader xml(bytes);
    SequenceSource s;
    bool inSequence = false;
    bool sawSequence = false;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (!inSequence && xml.name() == QLatin1String("sequence")) {
                inSequence = sawSequence = true;
                // From here `depth` counts levels below the sequence element: its children stand
                // at 1 and its own end is met at 0.
                depth = 0;
                continue;
            }
            if (inSequence && depth == 1) {
                const QString name = xml.name().toString();
                const QString value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                // readElementText() has also read the child's end, so the loop does not see it and
                // the level is taken back here.
                --depth;
                if (xml.hasError())
                    break;
                setField(s, name, value);
            }
        } else if (xml.isEndElement()) {
            if (inSequence && depth == 0 && xml.name() == QLatin1String("sequence"))
                inSequence = false;
            --depth;
        }
    }
    if (xml.hasError())
        return failed(QStringLiteral("the sequence is not readable XML (line %1, column %2: %3)")
                          .arg(xml.lineNumber())
                          .arg(xml.columnNumber())
                          .arg(xml.errorString()));
    if (!sawSequence)
        return failed(QStringLiteral("the XML holds no <sequence> element"));
    return finished(s, QStringLiteral("the sequence"));
}

SourceResult readLink(const QString &link)
{
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty())
        return failed(QStringLiteral("the link is empty"));
    if (trimmed.size() > MaxSourceBytes)
        return failed(QStringLiteral("the link is longer than %1 KB").arg(MaxSourceBytes / 1024));
    QString value = trimmed;
    // Text with neither mark is taken as the bare value of "s".
    if (trimmed.contains(QLatin1Char('?')) || trimmed.contains(QLatin1String("://"))) {
        const QUrl url(trimmed);
        const QUrlQuery query(url);
        if (!url.isValid() || !query.hasQueryItem(QStringLiteral("s")))
            return failed(QStringLiteral("the link has no sequence (its \"s\" parameter is missing)"));
        // Percent codes are resolved here, so padding written as %3D reaches the check below as
        // "=".
        value = query.queryItemValue(QStringLiteral("s"), QUrl::FullyDecoded);
    }
    if (value.isEmpty())
        return failed(QStringLiteral("the link's \"s\" parameter is empty"));
    // The oldest links carry the XML itself, URI-encoded in the address.
    if (value.startsWith(QLatin1Char('<')))
        return readXml(value.toUtf8());
    // Finds the first wrong character so that the error can name it and its place, counted from 1.
    // The alphabet is the URL one, so "+" and "/" are refused.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        const bool ok = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                        (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                        (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
                        c == QLatin1Char('_') || c == QLatin1Char('=');
        if (!ok)
            return failed(
                QStringLiteral("the link's \"s\" parameter is not valid base64: '%1' at character %2")
                    .arg(c)
                    .arg(i + 1));
    }
    // By default the decoder skips characters it cannot decode; the abort option makes it fail
    // instead.
    const auto decoded = QByteArray::fromBase64Encoding(
        value.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return failed(QStringLiteral("the link's \"s\" parameter is not valid base64"));
    // The first byte tells the forms apart: "<" and "%" are below 128, while a link made of fields
    // starts with a marker of 128 or more.
    const QByteArray &bytes = *decoded;
    // Older links hold the XML itself, some of it URI-encoded.
    if (bytes.startsWith('<'))
        return readXml(bytes);
    if (bytes.startsWith("%3C") || bytes.startsWith("%3c"))
        return readXml(QByteArray::fromPercentEncoding(bytes));
    return readFields(bytes);
}

SourceResult readFile(const QByteArray &bytes)
{
    if (bytes.size() > MaxSourceBytes)
        return failed(QStringLiteral("the file is larger than %1 KB").arg(MaxSourceBytes / 1024));
    QByteArray body = bytes;
    // The byte order mark has to go first, since it would hide the "<" that marks XML.
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    if (body.trimmed().isEmpty())
        return failed(QStringLiteral("the file is empty"));
    if (body.trimmed().startsWith('<'))
        return readXml(body);
    const QString text = QString::fromUtf8(body);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        SequenceSource s;
        s.text = line;
        // Blank lines around the text are allowed. A second line with text is refused, not joined
        // on or dropped.
        for (int j = i + 1; j < lines.size(); ++j) {
            if (!lines.at(j).trimmed().isEmpty())
                return failed(
                    QStringLiteral("the file holds more than one line of text (line %1); a sequence is "
                                   "one line")
                        .arg(j + 1));
        }
        return finished(s, QStringLiteral("the file"));
    }
    // Reached when the file holds just blanks that QByteArray::trimmed() leaves in place but
    // QString::trimmed() removes, such as a no-break space.
    return failed(QStringLiteral("the file is empty"));
}

} // namespace vantoro::sequence
