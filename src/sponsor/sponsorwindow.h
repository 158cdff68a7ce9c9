#pragma once

#include "core/appstate.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

class QLineEdit;
class QTimer;
class QWebEngineProfile;
class QWebEngineView;

namespace vantoro::sponsor {

/// The sponsor window frmVantoroSplash, as the sponsor process shows it: one
/// advertisement page in a web view, above all other windows. It closes by
/// itself one close interval (15 seconds) after it opened unless the user has
/// shown interest by clicking on it, or into the page once a page has loaded.
///
/// The program keeps the page number and the other windows' state; this
/// window only reports what happens to it through its signals.
class SponsorWindow : public QWidget
{
    Q_OBJECT

public:
    /// Builds the window (not yet loaded or shown).
    explicit SponsorWindow(QWidget *parent = nullptr);
    ~SponsorWindow() override;

    /// The load steps: forgets any click, navigates to `page`, keeps the focus
    /// off the browser, stays on top and starts the close timer, which closes
    /// the window `closeMilliseconds` later unless it was clicked by then.
    /// `pageShownBefore`: a page has loaded in an earlier window of this run,
    /// so a click into this page counts even before it has loaded. Runs once.
    void load(const QUrl &page, int closeMilliseconds, bool pageShownBefore);
    /// Shows the window without taking the keyboard focus from other
    /// applications; the first time centred on the screen.
    void present();
    /// True from load() until the window has closed.
    bool isOpen() const { return m_loaded && !m_unloaded; }

    /// The user clicked the window, or into a loaded page.
    bool wasClicked() const { return m_clicked; }
    /// A page has loaded in this window or an earlier one.
    bool pageShown() const { return m_pageShown; }
    /// The address that load() navigated to.
    QUrl pageAddress() const { return m_pageAddress; }
    /// The web view (WebBrowser1).
    QWebEngineView *browser() const { return m_browser; }

signals:
    /// A page has loaded.
    void pageLoaded();
    /// The window has just been clicked.
    void clicked();
    /// The window has closed, however it was closed.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void timerTick();
    void placeBrowser();
    void watchBrowserFocus();
    void setClicked();

    QWebEngineProfile *m_profile = nullptr;
    QWebEngineView *m_browser = nullptr;
    QLineEdit *m_text1 = nullptr;
    QTimer *m_timer1 = nullptr;
    QPointer<QWidget> m_watchedProxy;
    QUrl m_pageAddress;
    bool m_clicked = false;
    bool m_pageShown = false;
    bool m_loaded = false;
    bool m_unloaded = false;
    bool m_placed = false;
};

} // namespace vantoro::sponsor
