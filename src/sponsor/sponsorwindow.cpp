#include "sponsor/sponsorwindow.h"

#include "core/twips.h"
#include "core/windowcolour.h"
#include "winsvc/windoweffects.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

using namespace vantoro::core;
using namespace vantoro::winsvc;

namespace vantoro::sponsor {

namespace {
using twips::toPixels;
} // namespace

SponsorWindow::SponsorWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmVantoroSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Vantoro / Pattern Call - Please Visit Our Sponsors"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, windowColour());
    setPalette(pal);
    resize(toPixels(9450), toPixels(6285));

    // Text1 only holds the focus so that the browser does not; the browser,
    // made after it, covers it.
    m_text1 = new QLineEdit(QStringLiteral("Text1"), this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setGeometry(toPixels(1560), toPixels(3240), toPixels(615), toPixels(285));

    // A private profile of this window alone: nothing is kept on disk, and
    // deleting it with the window lets its browser processes go.
    m_profile = new QWebEngineProfile(this);
    m_browser = new QWebEngineView(this);
    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
    auto *page = new QWebEnginePage(m_profile, m_browser);
    page->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    m_browser->setPage(page);
    m_browser->setGeometry(toPixels(240), toPixels(240), toPixels(6255), toPixels(2895));
    connect(m_browser, &QWebEngineView::loadFinished, this, [this](bool ok) {
        watchBrowserFocus(); // the view may have made a new focus proxy
        if (ok) {
            m_pageShown = true;
            emit pageLoaded();
        }
    });

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    connect(m_timer1, &QTimer::timeout, this, &SponsorWindow::timerTick);
}

SponsorWindow::~SponsorWindow()
{
    // The page must go before its profile.
    delete m_browser;
    m_browser = nullptr;
    delete m_profile;
}

void SponsorWindow::load(const QUrl &page, int closeMilliseconds, bool pageShownBefore)
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_clicked = false;
    m_pageShown = pageShownBefore;
    m_timer1->setInterval(closeMilliseconds);
    m_pageAddress = page;
    m_browser->setUrl(m_pageAddress);
    watchBrowserFocus(); // the view's focus proxy exists from the first setUrl on
    m_text1->setFocus();
    setStaysOnTop(this, true);
    timerTick(); // only starts the timer: the first tick comes one interval later
}

void SponsorWindow::present()
{
    if (!m_placed) {
        m_placed = true;
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect r = geometry();
            r.moveCenter(screen->availableGeometry().center());
            move(r.topLeft());
        }
    }
    // Never take the keyboard from the simulator the user is flying in.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
}

void SponsorWindow::timerTick()
{
    if (m_timer1->isActive() && !m_clicked) {
        close();
        return;
    }
    if (!m_timer1->isActive())
        m_timer1->start();
}

void SponsorWindow::closeEvent(QCloseEvent *event)
{
    if (m_loaded && !m_unloaded) {
        m_unloaded = true;
        m_timer1->stop();
        // The program gives the other windows their own stay-on-top state back.
        emit closed();
    }
    event->accept();
}

void SponsorWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBrowser();
}

void SponsorWindow::placeBrowser()
{
    // The browser keeps its place and follows the window's size, in twips:
    // outer width less 500, inner height less 400.
    const int width = twips::fromPixels(frameGeometry().width()) - 500;
    const int height = twips::fromPixels(this->height()) - 400;
    QSize size = m_browser->size();
    if (width >= 0)
        size.setWidth(toPixels(width));
    if (height >= 0)
        size.setHeight(toPixels(height));
    m_browser->resize(size);
}

void SponsorWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        setClicked();
    QWidget::mouseReleaseEvent(event);
}

void SponsorWindow::watchBrowserFocus()
{
    QWidget *proxy = m_browser ? m_browser->focusProxy() : nullptr;
    if (proxy == m_watchedProxy)
        return;
    if (m_watchedProxy)
        m_watchedProxy->removeEventFilter(this);
    m_watchedProxy = proxy;
    if (proxy)
        proxy->installEventFilter(this);
}

bool SponsorWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A click into the page gives the focus to the view's proxy; it shows
    // interest only once a page has been displayed.
    if (watched == m_watchedProxy && event->type() == QEvent::FocusIn && m_pageShown)
        setClicked();
    return QWidget::eventFilter(watched, event);
}

void SponsorWindow::setClicked()
{
    if (m_clicked)
        return;
    m_clicked = true;
    emit clicked();
}

} // namespace vantoro::sponsor
