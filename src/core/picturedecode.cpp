/*
 * Turns picture bytes into images ready for painting. decode() asks the reader for the claimed
 * size before it reads any pixels, so an oversized picture comes back with its size but no image.
 * Other pictures are shrunk to the limit while being read, then converted. pool() offers one
 * shared worker thread.
 */
#include "core/picturedecode.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QThreadPool>

namespace vantoro::picturedecode {

qint64 pixelsOf(QSize size)
{
    return size.isValid() ? qint64(size.width()) * size.height() : 0;
}

QSize claimedSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

Decoded decode(const QByteArray &bytes, QSize limit)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    Decoded out;
    out.claimed = reader.size();
    if (out.tooLarge())
        return out;
    // A 4000x1 picture under a 100x100 limit scales to 100x0; expandedTo() makes that 100x1.
    if (out.claimed.isValid() && limit.isValid() &&
        (out.claimed.width() > limit.width() || out.claimed.height() > limit.height()))
        reader.setScaledSize(out.claimed.scaled(limit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (!image.isNull() && !image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_RGB32);
    else if (!image.isNull())
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out.image = image;
    return out;
}

QThreadPool *pool()
{
    // Created on first use and owned by the application object, so it ends with it.
    static QThreadPool *threads = [] {
        auto *p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(1);
        return p;
    }();
    return threads;
}

} // namespace vantoro::picturedecode
