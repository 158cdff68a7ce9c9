#include "picturebox.h"

#include "datasource.h"

#include <QPainter>

namespace vantoro {

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    // Borderless, in its container's background colour.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
}

void PictureBox::setDataSource(DataSource *source)
{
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
    if (m_source && !m_field.isEmpty() && m_source->currentRow() >= 0) {
        const QVariant v = m_source->value(m_source->currentRow(), m_source->fieldIndex(m_field));
        if (!v.isNull() && v.typeId() == QMetaType::QByteArray)
            bytes = v.toByteArray();
    }
    // The same picture again (the same row read anew) is not decoded again.
    if (bytes.isEmpty())
        m_image = QImage();
    else if (bytes != m_bytes || m_image.isNull())
        m_image = QImage::fromData(bytes);
    m_bytes = bytes;
    if (m_autoSize && !m_image.isNull())
        resize(m_image.size());
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    if (m_autoSize || (m_image.width() <= width() && m_image.height() <= height())) {
        p.drawImage(QPoint(0, 0), m_image);
        return;
    }
    const QSize fit = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(0, 0), fit), m_image);
}

} // namespace vantoro
