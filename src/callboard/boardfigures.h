#pragma once

#include "aresti/figurescript.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

namespace vantoro {

/// The figures the call board shows, by diagram number, at any size: drawn
/// from the figure's script where the database has one, at the size shown, so
/// that they are sharp however large; otherwise the stored picture, decoded
/// no larger than shown with its aspect kept. Reads the database read-only
/// through the figure script store and keeps what it read until forget().
///
/// Drawing and decoding run on the picture thread, never on the window's:
/// image() gives what is ready (a figure drawn at another size while the new
/// one is drawn, or nothing yet) and imageReady() tells when a new one is.
class BoardFigures : public QObject
{
    Q_OBJECT
public:
    /// How long a read waits at most for another program's lock.
    static constexpr int LockWaitMs = 50;
    /// The height of the caller's picture boxes, at which a figure is drawn
    /// with lines and marks of their usual width; larger, in proportion.
    static constexpr double PlainHeight = 200;

    BoardFigures() = default;
    ~BoardFigures() override;

    /// The database to read from; a new one forgets what was read.
    void setDatabase(const QString &path);
    /// Every figure drawn mirrored left to right (flown from the other end
    /// of the box), stored pictures too; what is stored is not changed.
    void setMirrored(bool on);
    bool isMirrored() const { return m_mirrored; }
    /// Diagram `number` fitted into `size` on a transparent ground, as far
    /// as it is ready; a null image when there is none (yet).
    QImage image(qint16 number, const QSize &size);
    /// True when `number` is drawn from its script.
    bool isScripted(qint16 number);
    /// True while `number` is being drawn or decoded for the size asked last.
    bool isPending(qint16 number) const;
    /// The pictures or scripts may have changed.
    void forget();

signals:
    /// A figure asked for is ready: image() gives it now.
    void imageReady();

private:
    struct Figure {
        std::optional<aresti::FigureScript::Figure> script;
        QByteArray picture;
        QImage shown;    ///< the image ready, at shownSize
        QSize shownSize; ///< the size (and mirror) shown was made for
        bool shownMirrored = false;
        QSize wantedSize; ///< the size asked for last
        bool wantedMirrored = false;
        quint64 job = 0; ///< the work under way for wantedSize, 0 for none
        /// The work the picture thread is to do for this figure: work asked
        /// for earlier is skipped when its turn comes.
        std::shared_ptr<std::atomic<quint64>> wanted = std::make_shared<std::atomic<quint64>>(0);
    };
    Figure &figure(qint16 number);
    void startWork(qint16 number, Figure &f);

    QString m_path;
    bool m_mirrored = false;
    QHash<qint16, Figure> m_figures;
    quint64 m_lastJob = 0;
};

} // namespace vantoro
