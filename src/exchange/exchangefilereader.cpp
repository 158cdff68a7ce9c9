/*
 * Walks the JSON text with one cursor and turns it into patterns and pictures, each checked and
 * handed to a callback before the next is read. readIn() goes over the text for syntax, then over
 * the root's members for the format, the version and the offsets of the two lists, and then seeks
 * to each list. Below it the methods nest as the file does, each expecting the cursor on its own
 * value and building the place name used in messages. False travels straight up from whichever
 * level stops, and the first message stays in `problem`.
 */
#include "exchange/exchangefilereader.h"

#include <QLocale>
#include <QSet>
#include <cmath>

using namespace vantoro::core;
using namespace vantoro::patterncore;

namespace vantoro::exchange::file {

bool Reader::readIn(const TakePattern &takePattern, const TakePicture &takePicture, bool picturesFirst)
{
    // The whole text first: a syntax problem anywhere is reported as such.
    {
        // The check runs on a copy, so m_json itself stays at the start for the real reading.
        // atEnd() refuses anything that follows the root value.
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
    // Minus one marks a list that was not met. If a list's key is repeated, the last offset
    // replaces the earlier ones.
    qsizetype patterns = -1, pictures = -1;
    QString format;
    double version = 0;
    bool versionIsNumber = false;
    m_json.beginObject();
    QByteArray key;
    while (m_json.nextMember(key)) {
        // A format or version of the wrong kind falls through to the last branch and is skipped;
        // it then counts as missing and is refused after the loop.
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
        return failAt(root, QStringLiteral("format"), QStringLiteral("this is not a Vantoro pattern file"));
    // The order of the checks picks the message: 1.5 and 0 are no version numbers at all, while 2
    // is a whole number above Version and is reported as newer. Both come before the lists, whose
    // layout a newer version may have changed.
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
    // The seek is needed in either order, as the file may hold its pictures before or after its
    // patterns.
    m_json.seek(pictures);
    return readPictures(takePicture);
}

// Keeps the first message, so a caller further up cannot cover the precise one. An empty text
// makes the read fail without adding a message, which is how a refusing callback is passed on.
bool Reader::fail(const QString &what)
{
    if (problem.isEmpty())
        problem = what;
    return false;
}
// `at` is an offset noted before the value was read, since the cursor may have moved on by the
// time the check fails.
bool Reader::failAt(qsizetype at, const QString &place, const QString &what)
{
    return fail(QStringLiteral("%1 (%2): %3").arg(m_json.where(at), place, what));
}
bool Reader::stop()
{
    // Once set, `cancelled` stays set and the callback is not asked again.
    cancelled = cancelled || (m_cancelled && m_cancelled());
    return cancelled;
}

bool Reader::readNumber(const QString &place, QVariant &out, schema::StepNumber which)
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
    // The type chosen here is what toBytes() later goes by. A step of 3 becomes an integer, while
    // a duration of 3 stays a double. The bound of 9.0e15 lies just below 2^53, up to which a
    // double holds every whole number exactly, and keeps the cast within qint64.
    if (whole || (which == schema::StepNumber::Step && d == std::floor(d) && std::fabs(d) < 9.0e15))
        out = QVariant(qint64(d));
    else
        out = QVariant(d);
    return true;
}

bool Reader::readDuration(const QString &place, QVariant &out)
{
    const qsizetype at = m_json.offset();
    if (!readNumber(place, out, schema::StepNumber::Duration))
        return false;
    // Null passes as no duration, and so does a value equal to MinDuration.
    if (!out.isNull() && out.toDouble() < limits::MinDuration)
        return failAt(
            at, place,
            QStringLiteral("%1 is below 0 seconds, which no step can take").arg(shortest(out.toDouble())));
    return true;
}

bool Reader::readText(const QString &place, QVariant &out, qsizetype most, QString (*tooLong)(qsizetype))
{
    const qsizetype at = m_json.offset();
    out = QVariant();
    if (m_json.next() == JsonCursor::Kind::Null)
        return m_json.skipValue();
    QString text;
    qsizetype length = 0;
    // The length tells the two failures apart: above 0 the text was too long, at 0 the value was
    // no text.
    if (!m_json.readString(text, most, &length))
        return length > 0 ? failAt(at, place, tooLong(length))
                          : failAt(at, place, QStringLiteral("a text or null is expected"));
    out = text;
    return true;
}

// No member is required, so an empty object is a valid step and leaves `out` as it came in.
bool Reader::readStep(const QString &where, Step &out)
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

bool Reader::readPattern(const QString &where, Pattern &out)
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
            if (!readText(where + QStringLiteral(".name"), name, limits::MaxNameChars, limits::nameProblem))
                return false;
            out.name = name.toString();
            named = !name.isNull();
        } else if (key == "steps") {
            hasSteps = true;
            // A repeated "steps" member replaces the earlier list instead of adding to it.
            out.steps.clear();
            if (!m_json.beginArray())
                return failAt(valueAt, where + QStringLiteral(".steps"),
                              QStringLiteral("a list of steps is expected"));
            while (m_json.nextElement()) {
                const QString place = where + QStringLiteral(".steps[%1]").arg(out.steps.size());
                // Tested before the step is read, so a pattern with exactly MaxSteps steps passes
                // and the next element is refused unread.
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
    // Checked after the loop because members may come in any order. A name of blanks only is
    // refused, but other names keep their outer blanks.
    if (!named || out.name.trimmed().isEmpty())
        return failAt(at, where + QStringLiteral(".name"), QStringLiteral("a pattern name is expected"));
    if (!hasSteps)
        return failAt(at, where + QStringLiteral(".steps"), QStringLiteral("a list of steps is expected"));
    return true;
}

bool Reader::readPatterns(const TakePattern &take)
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
        // Names are compared exactly, so "P-27" and "p-27" are two patterns.
        if (names.contains(p.name))
            return failAt(patternAt, where + QStringLiteral(".name"),
                          QStringLiteral("\"%1\" is in the file twice").arg(p.name));
        // The name has to be noted before the pattern is moved into the callback, which may leave
        // it empty.
        names.insert(p.name);
        if (!take(std::move(p)))
            return fail(QString());
    }
    return problem.isEmpty();
}

bool Reader::readImage(const QString &place, Picture &out)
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
    // The decoder can accept text that lacks its padding; the length test refuses it, so "QQ=="
    // passes and "QQ" does not.
    if (!decoded || text.size() % 4 != 0)
        return failAt(at, place, QStringLiteral("the picture is not valid base64"));
    // MostChars rounds up to whole groups of four, so slightly too many bytes can get past it.
    // Were the limit 4 bytes, it would allow 8 characters, which can carry 6 bytes.
    if (decoded.decoded.size() > MaxPictureBytes)
        return failAt(at, place, QStringLiteral("the picture is larger than 10 MB"));
    out.image = decoded.decoded;
    out.hasImage = true;
    return true;
}

bool Reader::readPicture(const QString &where, Picture &out)
{
    const qsizetype at = m_json.offset();
    if (!m_json.beginObject())
        return failAt(at, where, QStringLiteral("a picture (an object) is expected"));
    // A variant, so that a missing or null id can be told from the number 0.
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
            // The script's content is examined only once its length has passed; if readText()
            // failed, `why` stays empty and its message stands.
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

bool Reader::readPictures(const TakePicture &take)
{
    const qsizetype at = m_json.offset();
    // Null counts as no pictures. The cursor may stay on it, because readIn() either seeks to the
    // patterns next or is done.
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

QString Reader::shortest(double d)
{
    // Gives the fewest digits that read back as the same double, so 0.1 is shown as 0.1 and not
    // with its binary rounding error.
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

} // namespace vantoro::exchange::file
