#pragma once

#include "aresti/drawing.h"

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace vantoro {

/// The figures the call board shows, by diagram number, at any size: drawn
/// from the figure's script where the database has one, so that they are
/// sharp however large; otherwise the stored picture, scaled smoothly with
/// its aspect kept. Reads the database read-only through the figure script
/// store and keeps what it read until forget().
class BoardFigures
{
public:
    /// How long a read waits at most for another program's lock.
    static constexpr int LockWaitMs = 50;

    BoardFigures() = default;
    BoardFigures(const BoardFigures &) = delete;
    BoardFigures &operator=(const BoardFigures &) = delete;

    /// The database to read from; a new one forgets what was read.
    void setDatabase(const QString &path);
    /// Diagram `number` fitted into `size` on a transparent ground; a null
    /// image when there is none.
    QImage image(qint16 number, const QSize &size);
    /// True when `number` is drawn from its script.
    bool isScripted(qint16 number);
    /// The pictures or scripts may have changed.
    void forget();

private:
    struct Figure {
        std::optional<aresti::Drawing> drawing;
        QImage picture;
        QSize renderedSize;
        QImage rendered;
    };
    Figure &figure(qint16 number);

    QString m_path;
    QHash<qint16, Figure> m_figures;
};

} // namespace vantoro
