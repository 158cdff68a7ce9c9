#include "exchange/exchangefile.h"

#include "exchange/exchangefilereader.h"
#include "exchange/exchangeio.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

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
