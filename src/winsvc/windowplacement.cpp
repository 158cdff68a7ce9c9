#include "winsvc/windowplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using namespace vantoro::core;

namespace vantoro::winsvc::placement {

namespace {

using twips::fromPixels;
using twips::toPixels;

// The gap a restored window keeps from the screen's far edges.
constexpr int ScreenMargin = 10;

QSize frameExtra(const QWidget *w)
{
    return w->frameGeometry().size() - w->geometry().size();
}

bool isFramed(const QWidget *w)
{
    return !frameExtra(w).isNull();
}

QRect screenGeometry()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

// The inner size that gives an outer size in twips; the widget's minimum
// size holds (QWidget::resize keeps to it).
void resizeOuter(QWidget *w, int widthTwips, int heightTwips)
{
    const QSize extra = frameExtra(w);
    w->resize(qMax(0, toPixels(widthTwips) - extra.width()), qMax(0, toPixels(heightTwips) - extra.height()));
}

/// What was asked of a window's outer place and size before the window
/// manager framed it. The frame is not known until then, so the size and the
/// place are applied again as soon as it is, however late that is.
class PendingPlacement : public QObject
{
public:
    std::optional<qint64> top, left;
    std::optional<int> width, height;

    static PendingPlacement *of(QWidget *w)
    {
        auto *p = w->findChild<PendingPlacement *>(name(), Qt::FindDirectChildrenOnly);
        return p ? p : new PendingPlacement(w);
    }

    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        auto *w = static_cast<QWidget *>(obj);
        const auto type = ev->type();
        if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
             type == QEvent::WindowActivate || type == QEvent::Expose) &&
            w->isVisible() && isFramed(w)) {
            w->removeEventFilter(this);
            // Taken apart before this object goes, which the re-application may not outlive.
            const auto t = top, l = left;
            const auto wi = width, h = height;
            deleteLater();
            apply(w, t, l, wi, h);
        }
        return false;
    }

    static void apply(QWidget *w, std::optional<qint64> top, std::optional<qint64> left,
                      std::optional<int> width, std::optional<int> height)
    {
        if (width || height)
            resizeOuter(w, width ? *width : outerWidth(w), height ? *height : outerHeight(w));
        if (top || left) {
            const QRect screen = screenGeometry();
            const int x = left ? toPixels(onScreenLeft(w, *left)) : w->frameGeometry().left();
            const int y = top ? toPixels(onScreenTop(w, *top)) : w->frameGeometry().top();
            w->move(qMax(x, screen.left()), qMax(y, screen.top()));
        }
    }

private:
    explicit PendingPlacement(QWidget *w) : QObject(w)
    {
        setObjectName(name());
        w->installEventFilter(this);
    }
    static QString name() { return QStringLiteral("vantoro-pending-placement"); }
};

// Applies now, and again once the frame is known when it is not yet.
void place(QWidget *w, std::optional<qint64> top, std::optional<qint64> left, std::optional<int> width,
           std::optional<int> height)
{
    PendingPlacement::apply(w, top, left, width, height);
    if (isFramed(w))
        return;
    PendingPlacement *pending = PendingPlacement::of(w);
    if (top)
        pending->top = top;
    if (left)
        pending->left = left;
    if (width)
        pending->width = width;
    if (height)
        pending->height = height;
}

} // namespace

int outerTop(const QWidget *w)
{
    return fromPixels(w->frameGeometry().top());
}
int outerLeft(const QWidget *w)
{
    return fromPixels(w->frameGeometry().left());
}
int outerWidth(const QWidget *w)
{
    return fromPixels(w->frameGeometry().width());
}
int outerHeight(const QWidget *w)
{
    return fromPixels(w->frameGeometry().height());
}

QSize screenSize()
{
    const QSize px = screenGeometry().size();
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
    place(w, std::nullopt, std::nullopt, widthTwips, heightTwips);
}

void setOuterHeight(QWidget *w, int twips)
{
    setOuterSize(w, outerWidth(w), twips);
}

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

void restore(QWidget *w, const StoredPlace &stored)
{
    place(w, stored.top, stored.left, stored.width, stored.height);
}

} // namespace vantoro::winsvc::placement
