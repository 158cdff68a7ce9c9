#pragma once

#include "appstate.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

class QLineEdit;
class QTimer;
class QWebEngineProfile;
class QWebEngineView;

namespace vantoro {

class ProgramWindows;

/// The sponsor window frmVantoroSplash: one of ten advertisement pages in a
/// web view, above all other windows. It closes by itself 15 seconds after it
/// opened unless the user has shown interest by clicking on it, or into the
/// page once the page has loaded.
///
/// Each opening is a new window: load() advances the page number and starts
/// the close timer; closing runs the unload steps (the other windows get their
/// own stay-on-top state back) and deletes the window with its browser.
class SponsorWindow : public QWidget
{
    Q_OBJECT

public:
    /// Builds the window (not yet loaded or shown). `state` and `windows`
    /// must outlive it.
    SponsorWindow(AppState &state, ProgramWindows &windows, QWidget *parent = nullptr);
    ~SponsorWindow() override;

    /// The load steps: advances AdNumber (wrapping after AdCount), sets
    /// SplashOpen, navigates to the page, keeps the focus off the browser,
    /// stays on top and starts the close timer. Runs once per window.
    void load();
    /// Shows the window without taking the keyboard focus from other
    /// applications; the first time centred on the screen.
    void present();
    /// True from load() until the window has closed.
    bool isOpen() const { return m_loaded && !m_unloaded; }

    /// frmClick: the user clicked the window, or into the loaded page.
    Flag frmClick() const { return m_frmClick; }
    /// AdDisplayed: a page has loaded in some sponsor window during this run.
    static Flag AdDisplayed();
    /// Tests: sets AdDisplayed (a new run starts with it false).
    static void setAdDisplayed(Flag value);

    /// The close interval, 15000 ms. Tests may shorten it for windows built afterwards.
    static int closeInterval();
    /// Tests: sets the close interval in milliseconds.
    static void setCloseInterval(int milliseconds);

    /// The address that load() navigated to.
    QUrl pageAddress() const { return m_pageAddress; }
    /// The web view (WebBrowser1).
    QWebEngineView *browser() const { return m_browser; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void timerTick();
    void placeBrowser();
    void watchBrowserFocus();

    AppState &m_state;
    ProgramWindows &m_windows;
    QWebEngineProfile *m_profile = nullptr;
    QWebEngineView *m_browser = nullptr;
    QLineEdit *m_text1 = nullptr;
    QTimer *m_timer1 = nullptr;
    QPointer<QWidget> m_watchedProxy;
    QUrl m_pageAddress;
    Flag m_frmClick = False;
    bool m_loaded = false;
    bool m_unloaded = false;
    bool m_placed = false;
};

} // namespace vantoro
