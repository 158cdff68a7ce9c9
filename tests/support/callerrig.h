#pragma once

#include "callerfolder.h"
#include "core/appstate.h"
#include "fakewindows.h"
#include "pattern/patternwindow.h"
#include "testsupport.h"

#include <QPointer>
#include <QString>
#include <functional>

namespace vantoro::test {

/// The pattern window as a user meets it, over a CallerFolder: the
/// application state, the other windows faked, message boxes recorded. It
/// chooses patterns and opens menus with the mouse, as a user does, and waits
/// for what it clicked instead of sleeping.
class CallerRig : public CallerFolder
{
public:
    MessageBoxRecorder boxes;
    core::AppState state;
    FakeWindows windows;
    /// The window is made without a voice factory.
    bool noVoiceFactory = false;
    /// The window open() made last; it deletes itself when it closes.
    QPointer<pattern::PatternWindow> w;

    CallerRig() = default;
    ~CallerRig();
    CallerRig(const CallerRig &) = delete;
    CallerRig &operator=(const CallerRig &) = delete;

    /// Makes the window over the folder and loads it (not shown); `beforeLoad`
    /// runs in between, for what the program attaches to a new window. Its
    /// calling timer is stopped: the tests tick by hand.
    pattern::PatternWindow *open(const std::function<void(pattern::PatternWindow &)> &beforeLoad = {});
    /// Shows the window and waits until it is on the screen.
    void show() const;

    /// The window's child `name`; a missing one ends the test program.
    template <typename T> T *child(const char *name) const
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }

    /// Chooses `name` in the pattern drop-down: shows the window, opens the
    /// list and clicks the entry. `taken`: the drop-down keeps the choice
    /// (false where the choice fails and the drop-down goes back).
    void choosePattern(const QString &name, bool taken = true) const;
    /// Clicks the menu entry whose action is named `name` (mnuStartStop,
    /// mnuExit, ...): on the menu bar, or its menu on the bar first and then
    /// the item, after showing the window (a user clicks only what is shown).
    void triggerMenu(const char *name) const;
    /// Closes the window and waits until it has deleted itself.
    void closeWindow();
};

} // namespace vantoro::test
