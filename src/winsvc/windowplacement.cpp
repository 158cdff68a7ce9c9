#include "windowplacement.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace vantoro::placement {

namespace {

using twips::fromPixels;
using twips::toPixels;

QSize frameExtra(const QWidget *w)
{
    return w->frameGeometry().size() - w->geometry().size();
}

void resizeOuter(QWidget *w, int widthTwips, int heightTwips)
{
    const QSize extra = frameExtra(w);
    w->resize(qMax(0, toPixels(widthTwips) - extra.width()), qMax(0, toPixels(heightTwips) - extra.height()));
}

/// Re-applies a requested outer size once the window manager's frame is known.
class PendingOuterSize : public QObject
{
public:
    PendingOuterSize(QWidget *w, int widthTwips, int heightTwips)
        : QObject(w), m_width(widthTwips), m_height(heightTwips)
    {
        setObjectName(name());
        m_age.start();
        w->installEventFilter(this);
    }

    static QString name() { return QStringLiteral("vantoro-pending-outer-size"); }

    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        auto *w = static_cast<QWidget *>(obj);
        const auto type = ev->type();
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
            type == QEvent::WindowActivate || type == QEvent::Expose) {
            if (!frameExtra(w).isNull() && w->isVisible()) {
                w->removeEventFilter(this);
                deleteLater();
                resizeOuter(w, m_width, m_height);
            } else if (w->isVisible() && m_age.elapsed() > 3000) {
                // No window manager frames this window: nothing to correct.
                w->removeEventFilter(this);
                deleteLater();
            }
        }
        return false;
    }

private:
    int m_width;
    int m_height;
    QElapsedTimer m_age;
};

} // namespace

int outerTop(const QWidget *w) { return fromPixels(w->frameGeometry().top()); }
int outerLeft(const QWidget *w) { return fromPixels(w->frameGeometry().left()); }
int outerWidth(const QWidget *w) { return fromPixels(w->frameGeometry().width()); }
int outerHeight(const QWidget *w) { return fromPixels(w->frameGeometry().height()); }

QSize screenSize()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    const QSize px = s ? s->geometry().size() : QSize(1024, 768);
    return {fromPixels(px.width()), fromPixels(px.height())};
}

void setOuterTop(QWidget *w, int twips)
{
    w->move(w->frameGeometry().left(), toPixels(twips));
}

void setOuterLeft(QWidget *w, int twips)
{
    w->move(toPixels(twips), w->frameGeometry().top());
}

void setOuterSize(QWidget *w, int widthTwips, int heightTwips)
{
    resizeOuter(w, widthTwips, heightTwips);
    const bool framed = !frameExtra(w).isNull();
    if (!framed) {
        delete w->findChild<QObject *>(PendingOuterSize::name(), Qt::FindDirectChildrenOnly);
        new PendingOuterSize(w, widthTwips, heightTwips);
    }
}

void setOuterHeight(QWidget *w, int twips) { setOuterSize(w, outerWidth(w), twips); }

namespace {
// The gap a restored window keeps from the screen's far edges.
constexpr int ScreenMargin = 10;
} // namespace

int onScreenTop(const QWidget *w, qint64 top)
{
    const qint64 limit = qint64(screenSize().height()) - outerHeight(w) - ScreenMargin;
    return int(qMin(limit, top));
}

int onScreenLeft(const QWidget *w, qint64 left)
{
    const qint64 limit = qint64(screenSize().width()) - outerWidth(w) - ScreenMargin;
    return int(qMin(limit, left));
}

} // namespace vantoro::placement
