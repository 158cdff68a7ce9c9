#include "exchange/exchangefile.h"

#include "exchange/exchangeio.h"
#include "patterncore/patternschema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringDecoder>
#include <cmath>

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

/// Where a parse error lies, as line and column (both from 1).
QString lineAndColumn(const QByteArray &bytes, int offset)
{
    int line = 1;
    int column = 1;
    for (int i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes.at(i) == '\n') {
            ++line;
            column = 1;
        } else if ((uchar(bytes.at(i)) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

class Checker
{
public:
    QString problem;

    bool fail(const QString &where, const QString &what)
    {
        problem = where + QStringLiteral(": ") + what;
        return false;
    }

    /// A number or null, within the limits of the step's number `which`.
    bool readNumber(const QJsonObject &o, const QString &key, const QString &where, QVariant &out,
                    schema::StepNumber which)
    {
        const QJsonValue v = o.value(key);
        const QString place = where + QLatin1Char('.') + key;
        if (v.isUndefined() || v.isNull()) {
            out = QVariant();
            return true;
        }
        if (!v.isDouble())
            return fail(place, QStringLiteral("a number or null is expected"));
        const double d = v.toDouble();
        const schema::StepCheck check = schema::checkStep(which, d);
        if (check.problem == schema::StepCheck::OutOfRange)
            return fail(place, QStringLiteral("%1 is out of range").arg(d));
        if (which == schema::StepNumber::Picture) {
            if (check.problem == schema::StepCheck::NotWhole)
                return fail(place, QStringLiteral("a whole number is expected"));
            out = QVariant(qint64(d));
        } else if (d == std::floor(d) && std::fabs(d) < 9.0e15 && key == QLatin1String("step")) {
            out = QVariant(qint64(d));
        } else {
            out = QVariant(d);
        }
        return true;
    }

    bool readText(const QJsonObject &o, const QString &key, const QString &where, QVariant &out)
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull()) {
            out = QVariant();
            return true;
        }
        if (!v.isString())
            return fail(where + QLatin1Char('.') + key, QStringLiteral("a text or null is expected"));
        out = QVariant(v.toString());
        return true;
    }

    bool readStep(const QJsonValue &value, const QString &where, Step &out)
    {
        if (!value.isObject())
            return fail(where, QStringLiteral("a step (an object) is expected"));
        const QJsonObject o = value.toObject();
        return readNumber(o, QStringLiteral("step"), where, out.step, schema::StepNumber::Step) &&
               readNumber(o, QStringLiteral("duration"), where, out.duration, schema::StepNumber::Duration) &&
               readText(o, QStringLiteral("text"), where, out.text) &&
               readNumber(o, QStringLiteral("picture"), where, out.picture, schema::StepNumber::Picture);
    }

    bool readPattern(const QJsonValue &value, const QString &where, Pattern &out)
    {
        if (!value.isObject())
            return fail(where, QStringLiteral("a pattern (an object) is expected"));
        const QJsonObject o = value.toObject();
        const QJsonValue name = o.value(QStringLiteral("name"));
        if (!name.isString() || name.toString().trimmed().isEmpty())
            return fail(where + QStringLiteral(".name"), QStringLiteral("a pattern name is expected"));
        out.name = name.toString();
        const QJsonValue steps = o.value(QStringLiteral("steps"));
        if (!steps.isArray())
            return fail(where + QStringLiteral(".steps"), QStringLiteral("a list of steps is expected"));
        const QJsonArray list = steps.toArray();
        if (list.size() > MaxSteps)
            return fail(where + QStringLiteral(".steps"),
                        QStringLiteral("%1 steps, more than the %2 a pattern may have")
                            .arg(list.size())
                            .arg(MaxSteps));
        for (qsizetype i = 0; i < list.size(); ++i) {
            Step step;
            if (!readStep(list.at(i), where + QStringLiteral(".steps[%1]").arg(i), step))
                return false;
            out.steps.append(step);
        }
        return true;
    }

    bool readPicture(const QJsonValue &value, const QString &where, Picture &out)
    {
        if (!value.isObject())
            return fail(where, QStringLiteral("a picture (an object) is expected"));
        const QJsonObject o = value.toObject();
        QVariant id;
        if (!readNumber(o, QStringLiteral("id"), where, id, schema::StepNumber::Picture))
            return false;
        if (id.isNull())
            return fail(where + QStringLiteral(".id"), QStringLiteral("a picture number is expected"));
        out.id = id.toInt();
        if (!readText(o, QStringLiteral("description"), where, out.description) ||
            !readText(o, QStringLiteral("script"), where, out.script))
            return false;
        const QJsonValue image = o.value(QStringLiteral("image"));
        const QString place = where + QStringLiteral(".image");
        if (image.isUndefined() || image.isNull())
            return true;
        if (!image.isString())
            return fail(place, QStringLiteral("base64 text or null is expected"));
        const QString text = image.toString();
        // Four characters of base64 carry three bytes.
        if (text.size() / 4 * 3 > MaxPictureBytes + 3)
            return fail(place, QStringLiteral("the picture is larger than 10 MB"));
        const auto decoded =
            QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || text.size() % 4 != 0)
            return fail(place, QStringLiteral("the picture is not valid base64"));
        if (decoded.decoded.size() > MaxPictureBytes)
            return fail(place, QStringLiteral("the picture is larger than 10 MB"));
        out.image = decoded.decoded;
        out.hasImage = true;
        return true;
    }

    bool readSet(const QJsonObject &root, ExchangeSet &out)
    {
        const QJsonValue format = root.value(QStringLiteral("format"));
        if (format.toString() != FormatName)
            return fail(QStringLiteral("format"), QStringLiteral("this is not a Vantoro pattern file"));
        const QJsonValue version = root.value(QStringLiteral("version"));
        if (!version.isDouble() || version.toDouble() != std::floor(version.toDouble()) ||
            version.toDouble() < 1)
            return fail(QStringLiteral("version"), QStringLiteral("a version number is expected"));
        if (version.toDouble() > Version)
            return fail(QStringLiteral("version"),
                        QStringLiteral("version %1 is newer than this program reads (%2)")
                            .arg(version.toDouble())
                            .arg(Version));
        const QJsonValue patterns = root.value(QStringLiteral("patterns"));
        if (!patterns.isArray())
            return fail(QStringLiteral("patterns"), QStringLiteral("a list of patterns is expected"));
        QSet<QString> names;
        const QJsonArray list = patterns.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            Pattern p;
            const QString where = QStringLiteral("patterns[%1]").arg(i);
            if (!readPattern(list.at(i), where, p))
                return false;
            if (names.contains(p.name))
                return fail(where + QStringLiteral(".name"),
                            QStringLiteral("\"%1\" is in the file twice").arg(p.name));
            names.insert(p.name);
            out.patterns.append(p);
        }
        const QJsonValue pictures = root.value(QStringLiteral("pictures"));
        if (pictures.isUndefined() || pictures.isNull())
            return true;
        if (!pictures.isArray())
            return fail(QStringLiteral("pictures"), QStringLiteral("a list of pictures is expected"));
        QSet<int> ids;
        const QJsonArray pics = pictures.toArray();
        for (qsizetype i = 0; i < pics.size(); ++i) {
            Picture p;
            const QString where = QStringLiteral("pictures[%1]").arg(i);
            if (!readPicture(pics.at(i), where, p))
                return false;
            if (ids.contains(p.id))
                return fail(where + QStringLiteral(".id"),
                            QStringLiteral("picture %1 is in the file twice").arg(p.id));
            ids.insert(p.id);
            out.pictures.append(p);
        }
        return true;
    }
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

ReadResult fromBytes(const QByteArray &bytes)
{
    ReadResult r;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8(bytes));
    if (utf8.hasError()) {
        r.problem = QStringLiteral("the file is not UTF-8 text");
        return r;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        r.problem = lineAndColumn(bytes, error.offset) + QStringLiteral(": ") + error.errorString();
        return r;
    }
    if (!doc.isObject()) {
        r.problem = QStringLiteral("this is not a Vantoro pattern file");
        return r;
    }
    Checker check;
    r.ok = check.readSet(doc.object(), r.set);
    r.problem = check.problem;
    if (!r.ok)
        r.set = ExchangeSet();
    return r;
}

ReadResult read(const QString &path)
{
    QByteArray bytes;
    ReadResult r;
    r.problem = readWholeFile(path, MaxFileBytes, bytes);
    return r.problem.isEmpty() ? fromBytes(bytes) : r;
}

} // namespace vantoro::exchange::file
