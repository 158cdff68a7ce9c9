#include "exchange/exchangefile.h"

#include "exchange/exchangeio.h"
#include "exchange/jsoncursor.h"
#include "patterncore/patternschema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QStringDecoder>
#include <cmath>

using namespace vantoro::core;
using namespace vantoro::patterncore;

namespace vantoro::exchange::file {

namespace {

QJsonValue orNull(const QVariant &v, const QJsonValue &value)
{
    return v.isNull() ? QJsonValue() : value;
}

/// A whole number as an integer, anything else as a double.
QJsonValue number(const QVariant &v)
{
    if (v.isNull())
        return QJsonValue();
    const double d = v.toDouble();
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Short)
        return QJsonValue(v.toLongLong());
    return QJsonValue(d);
}

/// Reads the exchange file a value at a time with a JsonCursor, checking
/// each value as it comes, so that nothing is kept beyond what is taken.
class Reader
{
public:
    Reader(QByteArrayView bytes, const IsCancelled &isCancelled) : m_json(bytes), m_cancelled(isCancelled) {}

    QString problem;
    bool cancelled = false;

    /// Every pattern and then every picture, each checked and handed to its
    /// sink as soon as it is read, so that only one is held at a time.
    bool readAll(const TakePattern &takePattern, const TakePicture &takePicture)
    {
        return readIn(takePattern, takePicture, false);
    }
    /// The same with every picture before the first pattern, as an import
    /// stores them: the steps take the numbers the pictures got.
    bool readPicturesFirst(const TakePattern &takePattern, const TakePicture &takePicture)
    {
        return readIn(takePattern, takePicture, true);
    }

private:
    bool readIn(const TakePattern &takePattern, const TakePicture &takePicture, bool picturesFirst)
    {
        // The whole text first: a syntax problem anywhere is reported as such.
        {
            JsonCursor whole(m_json);
            whole.setCancel(m_cancelled);
            if (!whole.skipValue() || !whole.atEnd()) {
                cancelled = whole.cancelled();
                return fail(whole.syntaxProblem());
            }
        }
        if (m_json.next() != JsonCursor::Kind::Object)
            return fail(QStringLiteral("this is not a Vantoro pattern file"));
        // The format and version decide how the rest is read, wherever they stand.
        const qsizetype root = m_json.offset();
        qsizetype patterns = -1, pictures = -1;
        QString format;
        double version = 0;
        bool versionIsNumber = false;
        m_json.beginObject();
        QByteArray key;
        while (m_json.nextMember(key)) {
            if (key == "format" && m_json.next() == JsonCursor::Kind::String)
                m_json.readString(format, 64);
            else if (key == "version" && m_json.next() == JsonCursor::Kind::Number)
                versionIsNumber = m_json.readNumber(version);
            else {
                if (key == "patterns")
                    patterns = m_json.offset();
                else if (key == "pictures")
                    pictures = m_json.offset();
                m_json.skipValue();
            }
        }
        if (format != FormatName)
            return failAt(root, QStringLiteral("format"),
                          QStringLiteral("this is not a Vantoro pattern file"));
        if (!versionIsNumber || version != std::floor(version) || version < 1)
            return failAt(root, QStringLiteral("version"), QStringLiteral("a version number is expected"));
        if (version > Version)
            return failAt(
                root, QStringLiteral("version"),
                QStringLiteral("version %1 is newer than this program reads (%2)").arg(version).arg(Version));
        if (patterns < 0)
            return failAt(root, QStringLiteral("patterns"), QStringLiteral("a list of patterns is expected"));
        if (picturesFirst && pictures >= 0) {
            m_json.seek(pictures);
            if (!readPictures(takePicture))
                return false;
        }
        m_json.seek(patterns);
        if (!readPatterns(takePattern))
            return false;
        if (pictures < 0 || picturesFirst)
            return true;
        m_json.seek(pictures);
        return readPictures(takePicture);
    }

    bool fail(const QString &what)
    {
        if (problem.isEmpty())
            problem = what;
        return false;
    }
    bool failAt(qsizetype at, const QString &place, const QString &what)
    {
        return fail(QStringLiteral("%1 (%2): %3").arg(m_json.where(at), place, what));
    }
    bool stop()
    {
        cancelled = cancelled || (m_cancelled && m_cancelled());
        return cancelled;
    }

    /// A number or null, within the limits of the step's number `which`.
    bool readNumber(const QString &place, QVariant &out, schema::StepNumber which)
    {
        const qsizetype at = m_json.offset();
        out = QVariant();
        if (m_json.next() == JsonCursor::Kind::Null)
            return m_json.skipValue();
        double d = 0;
        if (!m_json.readNumber(d))
            return failAt(at, place, QStringLiteral("a number or null is expected"));
        const schema::StepCheck check = schema::checkStep(which, d);
        if (check.problem == schema::StepCheck::OutOfRange)
            return failAt(at, place, QStringLiteral("%1 is out of range").arg(shortest(d)));
        if (check.problem == schema::StepCheck::NotWhole)
            return failAt(at, place, QStringLiteral("a whole number is expected"));
        const bool whole = which == schema::StepNumber::Picture;
        if (whole || (which == schema::StepNumber::Step && d == std::floor(d) && std::fabs(d) < 9.0e15))
            out = QVariant(qint64(d));
        else
            out = QVariant(d);
        return true;
    }

    /// A duration as the steps grid takes it: from 0 seconds, or null.
    bool readDuration(const QString &place, QVariant &out)
    {
        const qsizetype at = m_json.offset();
        if (!readNumber(place, out, schema::StepNumber::Duration))
            return false;
        if (!out.isNull() && out.toDouble() < limits::MinDuration)
            return failAt(at, place,
                          QStringLiteral("%1 is below 0 seconds, which no step can take")
                              .arg(shortest(out.toDouble())));
        return true;
    }

    /// A text or null of at most `most` characters; `tooLong` says why a longer one is refused.
    bool readText(const QString &place, QVariant &out, qsizetype most, QString (*tooLong)(qsizetype))
    {
        const qsizetype at = m_json.offset();
        out = QVariant();
        if (m_json.next() == JsonCursor::Kind::Null)
            return m_json.skipValue();
        QString text;
        qsizetype length = 0;
        if (!m_json.readString(text, most, &length))
            return length > 0 ? failAt(at, place, tooLong(length))
                              : failAt(at, place, QStringLiteral("a text or null is expected"));
        out = text;
        return true;
    }

    bool readStep(const QString &where, Step &out)
    {
        if (!m_json.beginObject())
            return failAt(m_json.offset(), where, QStringLiteral("a step (an object) is expected"));
        QByteArray key;
        while (m_json.nextMember(key)) {
            const QString place = where + QLatin1Char('.') + QString::fromUtf8(key);
            bool ok = true;
            if (key == "step")
                ok = readNumber(place, out.step, schema::StepNumber::Step);
            else if (key == "duration")
                ok = readDuration(place, out.duration);
            else if (key == "text")
                ok = readText(place, out.text, limits::MaxSpokenChars, limits::spokenProblem);
            else if (key == "picture")
                ok = readNumber(place, out.picture, schema::StepNumber::Picture);
            else
                ok = m_json.skipValue();
            if (!ok)
                return false;
        }
        return true;
    }

    bool readPattern(const QString &where, Pattern &out)
    {
        const qsizetype at = m_json.offset();
        if (!m_json.beginObject())
            return failAt(at, where, QStringLiteral("a pattern (an object) is expected"));
        bool named = false, hasSteps = false;
        QByteArray key;
        while (m_json.nextMember(key)) {
            const qsizetype valueAt = m_json.offset();
            if (key == "name") {
                QVariant name;
                if (!readText(where + QStringLiteral(".name"), name, limits::MaxNameChars,
                              limits::nameProblem))
                    return false;
                out.name = name.toString();
                named = !name.isNull();
            } else if (key == "steps") {
                hasSteps = true;
                out.steps.clear();
                if (!m_json.beginArray())
                    return failAt(valueAt, where + QStringLiteral(".steps"),
                                  QStringLiteral("a list of steps is expected"));
                while (m_json.nextElement()) {
                    const QString place = where + QStringLiteral(".steps[%1]").arg(out.steps.size());
                    if (out.steps.size() == MaxSteps)
                        return failAt(
                            m_json.offset(), place,
                            QStringLiteral("more than %1 steps, the most a pattern may have").arg(MaxSteps));
                    Step step;
                    if (!readStep(place, step))
                        return false;
                    out.steps.append(step);
                }
            } else if (!m_json.skipValue()) {
                return false;
            }
        }
        if (!named || out.name.trimmed().isEmpty())
            return failAt(at, where + QStringLiteral(".name"), QStringLiteral("a pattern name is expected"));
        if (!hasSteps)
            return failAt(at, where + QStringLiteral(".steps"),
                          QStringLiteral("a list of steps is expected"));
        return true;
    }

    bool readPatterns(const TakePattern &take)
    {
        const qsizetype at = m_json.offset();
        if (!m_json.beginArray())
            return failAt(at, QStringLiteral("patterns"), QStringLiteral("a list of patterns is expected"));
        QSet<QString> names;
        for (int count = 0; m_json.nextElement(); ++count) {
            if (stop())
                return false;
            const QString where = QStringLiteral("patterns[%1]").arg(count);
            const qsizetype patternAt = m_json.offset();
            if (count == limits::MaxPatternsPerFile)
                return failAt(patternAt, where,
                              QStringLiteral("more than %1 patterns, the most a file may hold")
                                  .arg(limits::MaxPatternsPerFile));
            Pattern p;
            if (!readPattern(where, p))
                return false;
            if (names.contains(p.name))
                return failAt(patternAt, where + QStringLiteral(".name"),
                              QStringLiteral("\"%1\" is in the file twice").arg(p.name));
            names.insert(p.name);
            if (!take(std::move(p)))
                return fail(QString());
        }
        return problem.isEmpty();
    }

    bool readImage(const QString &place, Picture &out)
    {
        const qsizetype at = m_json.offset();
        if (m_json.next() == JsonCursor::Kind::Null)
            return m_json.skipValue();
        // Four characters of base64 carry three bytes.
        constexpr qsizetype MostChars = (MaxPictureBytes + 2) / 3 * 4;
        QString text;
        qsizetype length = 0;
        if (!m_json.readString(text, MostChars, &length))
            return length > 0 ? failAt(at, place, QStringLiteral("the picture is larger than 10 MB"))
                              : failAt(at, place, QStringLiteral("base64 text or null is expected"));
        const auto decoded =
            QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || text.size() % 4 != 0)
            return failAt(at, place, QStringLiteral("the picture is not valid base64"));
        if (decoded.decoded.size() > MaxPictureBytes)
            return failAt(at, place, QStringLiteral("the picture is larger than 10 MB"));
        out.image = decoded.decoded;
        out.hasImage = true;
        return true;
    }

    bool readPicture(const QString &where, Picture &out)
    {
        const qsizetype at = m_json.offset();
        if (!m_json.beginObject())
            return failAt(at, where, QStringLiteral("a picture (an object) is expected"));
        QVariant id;
        QByteArray key;
        while (m_json.nextMember(key)) {
            const QString place = where + QLatin1Char('.') + QString::fromUtf8(key);
            const qsizetype valueAt = m_json.offset();
            bool ok = true;
            if (key == "id") {
                ok = readNumber(place, id, schema::StepNumber::Picture);
            } else if (key == "description") {
                ok = readText(place, out.description, MaxFileBytes,
                              limits::nameProblem); // as long as the file holds
            } else if (key == "script") {
                ok = readText(place, out.script, limits::MaxScriptChars, limits::scriptLengthProblem);
                const QString why =
                    ok && !out.script.isNull() ? limits::scriptProblem(out.script.toString()) : QString();
                if (!why.isEmpty())
                    return failAt(valueAt, place, why);
            } else if (key == "image") {
                ok = readImage(place, out);
            } else {
                ok = m_json.skipValue();
            }
            if (!ok)
                return false;
        }
        if (id.isNull())
            return failAt(at, where + QStringLiteral(".id"), QStringLiteral("a picture number is expected"));
        out.id = id.toInt();
        return true;
    }

    bool readPictures(const TakePicture &take)
    {
        const qsizetype at = m_json.offset();
        if (m_json.next() == JsonCursor::Kind::Null)
            return true;
        if (!m_json.beginArray())
            return failAt(at, QStringLiteral("pictures"), QStringLiteral("a list of pictures is expected"));
        QSet<int> ids;
        for (int count = 0; m_json.nextElement(); ++count) {
            if (stop())
                return false;
            const QString where = QStringLiteral("pictures[%1]").arg(count);
            const qsizetype pictureAt = m_json.offset();
            Picture p;
            if (!readPicture(where, p))
                return false;
            if (ids.contains(p.id))
                return failAt(pictureAt, where + QStringLiteral(".id"),
                              QStringLiteral("picture %1 is in the file twice").arg(p.id));
            ids.insert(p.id);
            if (!take(std::move(p)))
                return fail(QString());
        }
        return problem.isEmpty();
    }

    static QString shortest(double d) { return QString::number(d, 'g', QLocale::FloatingPointShortest); }

    JsonCursor m_json;
    const IsCancelled &m_cancelled;
};

} // namespace

QByteArray toBytes(const ExchangeSet &set)
{
    QJsonArray patterns;
    for (const Pattern &p : set.patterns) {
        QJsonArray steps;
        for (const Step &s : p.steps) {
            QJsonObject o;
            o.insert(QStringLiteral("step"), number(s.step));
            o.insert(QStringLiteral("duration"), orNull(s.duration, QJsonValue(s.duration.toDouble())));
            o.insert(QStringLiteral("text"), orNull(s.text, QJsonValue(s.text.toString())));
            o.insert(QStringLiteral("picture"), orNull(s.picture, QJsonValue(s.picture.toInt())));
            steps.append(o);
        }
        patterns.append(QJsonObject{{QStringLiteral("name"), p.name}, {QStringLiteral("steps"), steps}});
    }
    QJsonArray pictures;
    for (const Picture &p : set.pictures) {
        QJsonObject o;
        o.insert(QStringLiteral("id"), p.id);
        o.insert(QStringLiteral("description"), orNull(p.description, QJsonValue(p.description.toString())));
        o.insert(QStringLiteral("image"),
                 p.hasImage ? QJsonValue(QString::fromLatin1(p.image.toBase64())) : QJsonValue());
        o.insert(QStringLiteral("script"), orNull(p.script, QJsonValue(p.script.toString())));
        pictures.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("format"), FormatName);
    root.insert(QStringLiteral("version"), Version);
    root.insert(QStringLiteral("patterns"), patterns);
    root.insert(QStringLiteral("pictures"), pictures);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

namespace {

/// Whether `bytes` are UTF-8 throughout, checked a piece at a time: the
/// whole file as text would take twice its size.
bool isUtf8(QByteArrayView bytes, const IsCancelled &cancelled, bool &wasCancelled)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    constexpr qsizetype Piece = 1024 * 1024;
    for (qsizetype at = 0, end = 0; at < bytes.size() && !utf8.hasError(); at = end) {
        if (cancelled && cancelled()) {
            wasCancelled = true;
            return false;
        }
        // Each piece ends before a character begins, never inside one.
        end = qMin(at + Piece, bytes.size());
        for (int back = 0; back < 3 && end < bytes.size() && (uchar(bytes.at(end)) & 0xC0) == 0x80; ++back)
            --end;
        (void)QString(utf8(bytes.sliced(at, end - at)));
    }
    return !utf8.hasError();
}

const QString NotUtf8 = QStringLiteral("the file is not UTF-8 text");

} // namespace

ReadResult fromBytes(const QByteArray &bytes, const IsCancelled &cancelled)
{
    ReadResult r;
    if (!isUtf8(bytes, cancelled, r.cancelled)) {
        if (!r.cancelled)
            r.problem = NotUtf8;
        return r;
    }
    Reader reader(bytes, cancelled);
    r.ok = reader.readAll(
        [&](Pattern &&p) {
            r.set.patterns.append(std::move(p));
            return true;
        },
        [&](Picture &&p) {
            r.set.pictures.append(std::move(p));
            return true;
        });
    r.problem = reader.problem;
    r.cancelled = reader.cancelled;
    if (!r.ok)
        r.set = ExchangeSet();
    return r;
}

ReadResult read(const QString &path, const IsCancelled &cancelled)
{
    ReadResult r;
    MappedFile file;
    r.problem = file.open(path, MaxFileBytes, cancelled);
    r.cancelled = file.cancelled();
    if (!r.problem.isEmpty() || r.cancelled)
        return r;
    // Read in place: the texts taken from it are copies of their own.
    const QByteArrayView bytes = file.bytes();
    return fromBytes(QByteArray::fromRawData(bytes.data(), bytes.size()), cancelled);
}

Outline outline(QByteArrayView bytes, const IsCancelled &cancelled)
{
    Outline out;
    if (!isUtf8(bytes, cancelled, out.cancelled)) {
        if (!out.cancelled)
            out.problem = NotUtf8;
        return out;
    }
    Reader reader(bytes, cancelled);
    out.ok = reader.readAll(
        [&](Pattern &&p) {
            out.names << p.name;
            out.steps += int(p.steps.size());
            return true;
        },
        [&](Picture &&) {
            ++out.pictures;
            return true;
        });
    out.problem = reader.problem;
    out.cancelled = reader.cancelled;
    if (!out.ok) {
        out.names.clear();
        out.steps = out.pictures = 0;
    }
    return out;
}

bool StreamSource::read(const TakePicture &takePicture, const TakePattern &takePattern,
                        const IsCancelled &cancelled)
{
    m_problem.clear();
    bool wasCancelled = false;
    if (!isUtf8(m_bytes, cancelled, wasCancelled)) {
        if (!wasCancelled)
            m_problem = NotUtf8;
        return false;
    }
    Reader reader(m_bytes, cancelled);
    const bool ok = reader.readPicturesFirst(takePattern, takePicture);
    m_problem = reader.problem;
    return ok;
}

} // namespace vantoro::exchange::file
