#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

class QThreadPool;

namespace vantoro::picturedecode {

/// Pictures above this many pixels are not decoded at all: a picture file
/// of a few kilobytes can claim gigabytes.
constexpr qint64 MaxPixels = 50'000'000;

/// The pixels of `size`; 0 for an invalid size.
qint64 pixelsOf(QSize size);

/// The size the picture file `bytes` claims in its header; invalid when it says none.
QSize claimedSize(const QByteArray &bytes);

/// A decoded picture and the size its file claims.
struct Decoded {
    QImage image;
    QSize claimed;
    /// The file claims more than MaxPixels: nothing was decoded.
    bool tooLarge() const { return pixelsOf(claimed) > MaxPixels; }
};

/// Decodes `bytes` (BMP, JPEG, GIF, PNG), no larger than `limit` (kept in
/// proportion; an invalid limit: as large as it is), in a format that paints
/// without converting. Safe on any thread.
Decoded decode(const QByteArray &bytes, QSize limit = QSize());

/// The thread that decodes large pictures and draws figures off the window's
/// thread. It is not the application's global pool, which Qt's own image
/// scaling on the window thread uses: a long decode must not hold up the
/// window's drawing. One thread, so that two huge pictures are not held in
/// memory at once.
QThreadPool *pool();

} // namespace vantoro::picturedecode
