#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

namespace vantoro {

class DataSource;

/// A borderless picture box bound to a field of a data source: it shows the
/// image whose file bytes the current row holds (BMP, JPEG, GIF, PNG). No
/// current row, a null field or bytes that are no image leave it empty.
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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<DataSource> m_source;
    QString m_field;
    bool m_autoSize = false;
    QImage m_image;
    QByteArray m_bytes; ///< what m_image was decoded from
};

} // namespace vantoro
