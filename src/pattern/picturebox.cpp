/*
 * Shows the picture held in one field of a data source's current row and keeps it up to date. A
 * change of source, field or row leads to reload(), which compares the bytes with those it has and
 * then clears the box, refuses the picture, decodes it at once or queues it for the pool. New
 * images pass through showImage(), and paintEvent() draws what that left behind. Each queued
 * decode has a number, and its result is shown only while m_decoding still equals it.
 */
#include "pattern/picturebox.h"

#include "core/picturedecode.h"
#include "patterncore/datasource.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace vantoro {

using picturedecode::claimedSize;
using picturedecode::decode;
using picturedecode::Decoded;
using picturedecode::pixelsOf;

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    // Borderless, in its container's background colour.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
}

void PictureBox::setDataSource(DataSource *source)
{
    // Drops every connection from the old source to this box, the lambda below included, so a
    // source no longer bound cannot cause a reload.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        // A refresh always ends with the current row, so this covers it too.
        connect(source, &DataSource::currentRowChanged, this, &PictureBox::reload);
        connect(source, &DataSource::rowChanged, this, [this](int row) {
            if (m_source && row == m_source->currentRow())
                reload();
        });
        connect(source, &DataSource::rowsChanged, this, &PictureBox::reload);
    }
    reload();
}

void PictureBox::setDataField(const QString &field)
{
    m_field = field;
    reload();
}

void PictureBox::reload()
{
    QByteArray bytes;
    std::optional<DataSource::LargeValue> inFile;
    if (m_source && !m_field.isEmpty() && m_source->currentRow() >= 0) {
        const int row = m_source->currentRow();
        const int column = m_source->fieldIndex(m_field);
        // A large picture the data source left in the file is read with the decode.
        inFile = m_source->largeValue(row, column);
        if (!inFile) {
            const QVariant v = m_source->value(row, column);
            if (!v.isNull() && v.typeId() == QMetaType::QByteArray)
                bytes = v.toByteArray();
        }
    }
    // The same picture again (the same row read anew) is not decoded again.
    const bool same =
        inFile ? m_inFile == inFile : (!m_inFile && bytes.size() == m_bytes.size() && bytes == m_bytes);
    // Equal bytes alone are not enough: if the last decode gave no image, and the picture was not
    // refused, it is tried again.
    if (same && (!m_image.isNull() || m_decoding || m_refused))
        return;
    m_bytes = bytes;
    m_inFile = inFile;
    m_refused = false;
    m_decoding = 0; // a decode still under way is for another picture
    m_wanted->store(0);
    if (bytes.isEmpty() && !inFile) {
        showImage(QImage());
        return;
    }
    // For a picture left in the file the size is not known yet, so its check against MaxPixels
    // waits for the finished handler.
    if (!inFile) {
        const QSize claimed = claimedSize(bytes);
        if (pixelsOf(claimed) > MaxPixels) {
            refuse(claimed);
            return;
        }
        // Both limits must hold: 800 x 600 is 480,000 pixels and is decoded here, while 1200 x
        // 1000 is 1,200,000 and goes to the pool however few bytes it has.
        if (bytes.size() <= LargeBytes && pixelsOf(claimed) <= LargePixels) {
            showImage(QImage::fromData(bytes));
            return;
        }
    }
    // No larger than the box can show: its own size, or the screen for a box
    // that takes the picture's size.
    QSize limit = size() * devicePixelRatioF();
    if (m_autoSize) {
        const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
        limit = s ? s->availableSize() * s->devicePixelRatio() : QSize(4096, 4096);
    }
    showImage(QImage());
    const quint64 number = m_decoding = ++m_lastDecode;
    m_wanted->store(number);
    // The handler runs on the window's thread. The job itself holds copies and the shared
    // m_wanted, never the box, so the box may be destroyed while it runs.
    auto *watcher = new QFutureWatcher<Decoded>(this);
    connect(watcher, &QFutureWatcher<Decoded>::finished, this, [this, watcher, number] {
        watcher->deleteLater();
        if (number != m_decoding)
            return; // another picture was asked for meanwhile
        m_decoding = 0;
        const Decoded decoded = watcher->result();
        if (pixelsOf(decoded.claimed) > MaxPixels) {
            refuse(decoded.claimed);
            return;
        }
        showImage(decoded.image);
        emit pictureReady();
    });
    // A decode whose picture is no longer wanted when its turn comes is skipped.
    watcher->setFuture(
        QtConcurrent::run(decodePool(), [wanted = m_wanted, number, where = inFile, bytes, limit] {
            // The empty result is never shown, as its number no longer matches m_decoding.
            if (wanted->load() != number)
                return Decoded{};
            return decode(where ? DataSource::readLargeValue(*where) : bytes, limit);
        }));
}

QThreadPool *PictureBox::decodePool()
{
    return picturedecode::pool();
}

// m_refused makes reload() stop early for the same picture, so the warning is not logged again
// each time the row is read.
void PictureBox::refuse(QSize size)
{
    m_refused = true;
    showImage(QImage());
    const QString box = objectName().isEmpty() ? QStringLiteral("a picture box") : objectName();
    qWarning().noquote() << QStringLiteral("Picture not shown in %1: %2 x %3 pixels is more than %4 million.")
                                .arg(box)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(MaxPixels / 1'000'000);
}

void PictureBox::setMirrored(bool on)
{
    if (on == m_mirrored)
        return;
    m_mirrored = on;
    m_mirroredImage = QImage();
    update();
}

void PictureBox::showImage(const QImage &image)
{
    m_image = image;
    m_mirroredImage = QImage();
    // An empty image leaves an auto-sizing box at its last size.
    if (m_autoSize && !m_image.isNull())
        resize(m_image.size());
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    // The mirrored copy is kept until the image or the setting changes, so repaints do not mirror
    // it again.
    if (m_mirrored && m_mirroredImage.isNull())
        m_mirroredImage = m_image.mirrored(true, false);
    const QImage &shown = m_mirrored ? m_mirroredImage : m_image;
    QPainter p(this);
    if (m_autoSize || (shown.width() <= width() && shown.height() <= height())) {
        p.drawImage(QPoint(0, 0), shown);
        return;
    }
    // A 400 x 200 picture in a 100 x 100 box is drawn 100 x 50, from the top left corner.
    const QSize fit = shown.size().scaled(size(), Qt::KeepAspectRatio);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(0, 0), fit), shown);
}

} // namespace vantoro
