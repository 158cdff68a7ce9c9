#pragma once

#include "core/picturedecode.h"
#include "patterncore/datasource.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <memory>
#include <optional>

class QThreadPool;

namespace vantoro {

/// A borderless picture box bound to a field of a data source: it shows the
/// image whose file bytes the current row holds (BMP, JPEG, GIF, PNG). No
/// current row, a null field or bytes that are no image leave it empty.
///
/// A large picture is read (when its data source left it in the file) and
/// decoded on a thread of the boxes' own, no larger than the box (or, for an
/// auto-sizing box, the screen) can show; the box is empty until it is ready,
/// and the window goes on answering meanwhile. A picture of more than
/// MaxPixels pixels is not decoded at all: the box stays empty and one log
/// line says why.
class PictureBox : public QWidget
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr);

    /// Binds the box to `source`; it follows the current row from now on.
    void setDataSource(DataSource *source);
    /// The bound field's name; setting it shows that field of the current row again.
    void setDataField(const QString &field);
    /// With auto-size the box takes the picture's size; otherwise it keeps its
    /// own and shrinks a larger picture to fit.
    void setAutoSize(bool on) { m_autoSize = on; }
    /// The picture shown (null when the box is empty).
    QImage image() const { return m_image; }
    /// Reads the bound field of the current row again.
    void reload();
    /// Shows the picture mirrored left to right; the picture itself (image())
    /// is not changed.
    void setMirrored(bool on);
    bool isMirrored() const { return m_mirrored; }
    /// True while a large picture is being decoded.
    bool isDecoding() const { return m_decoding != 0; }

    /// Pictures above this many bytes, or this many pixels, are decoded off
    /// the window's thread.
    static constexpr qsizetype LargeBytes = 2 * 1024 * 1024;
    static constexpr qint64 LargePixels = 1'000'000;
    /// Pictures above this many pixels are not shown.
    static constexpr qint64 MaxPixels = picturedecode::MaxPixels;
    /// The threads that decode large pictures. They are not the application's
    /// global pool, which Qt's own image scaling on the window thread uses: a
    /// long decode must not hold up the window's drawing.
    static QThreadPool *decodePool();

signals:
    /// A picture decoded on the worker thread is shown.
    void pictureReady();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<DataSource> m_source;
    QString m_field;
    bool m_autoSize = false;
    bool m_mirrored = false;
    QImage m_image;
    QImage m_mirroredImage; ///< m_image mirrored, made when it is first painted so
    void showImage(const QImage &image);

    QByteArray m_bytes;                             ///< what m_image was (or is being) decoded from
    std::optional<DataSource::LargeValue> m_inFile; ///< or where those bytes lie
    quint64 m_decoding = 0;                         ///< the number of the decode under way, 0 for none
    quint64 m_lastDecode = 0;
    /// The decode the box waits for, read by the decoding thread: a decode
    /// that is no longer wanted when its turn comes is skipped.
    std::shared_ptr<std::atomic<quint64>> m_wanted = std::make_shared<std::atomic<quint64>>(0);
    bool m_refused = false; ///< the picture is too large to show
    void refuse(QSize size);
};

} // namespace vantoro
