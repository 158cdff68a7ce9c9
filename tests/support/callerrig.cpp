/*
 * Drives a real PatternWindow with simulated mouse clicks and waits for the popups, menus and
 * closing that follow. open() has to run first, because the other methods use w without checking
 * it; choosePattern() and triggerMenu() show a hidden window themselves.
 */
#include "callerrig.h"

#include "core/monotonicticker.h"
#include "patterncore/patterncaller.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

using namespace vantoro::pattern;
using namespace vantoro::speech;

namespace vantoro::test {

CallerRig::~CallerRig()
{
    // Runs before the members are destroyed, so state and windows outlive the window; w is null if
    // it already deleted itself, and deleting null does nothing.
    delete w;
}

PatternWindow *CallerRig::open(const std::function<void(PatternWindow &)> &beforeLoad)
{
    w = new PatternWindow(state, windows, noVoiceFactory ? VoiceFactory() : voiceFactory());
    w->caller().tickTimer()->stop();
    windows.pattern = w;
    if (beforeLoad)
        beforeLoad(*w);
    w->load();
    return w;
}

void CallerRig::show() const
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
}

void CallerRig::choosePattern(const QString &name, bool taken) const
{
    if (!w->isVisible()) {
        show();
        // A failed QVERIFY returns only from show(), so its failure has to be looked up here.
        if (QTest::currentTestFailed())
            return;
    }
    auto *combo = child<QComboBox>("Combo1");
    const int index = combo->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    combo->showPopup();
    QAbstractItemView *list = combo->view();
    QTRY_VERIFY(list->isVisible());
    const QModelIndex item = list->model()->index(index, combo->modelColumn());
    // An entry outside the viewport could not be clicked, so it is scrolled in first.
    list->scrollTo(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    QTRY_VERIFY(!list->isVisible());
    if (taken)
        QCOMPARE(combo->currentIndex(), index);
}

void CallerRig::triggerMenu(const char *name) const
{
    if (!w->isVisible()) {
        show();
        if (QTest::currentTestFailed())
            return;
    }
    QAction *action = child<QAction>(name);
    QMenuBar *bar = w->menuBar();
    const QRect onBar = bar->actionGeometry(action);
    // Valid only for an action directly on the bar; one inside a menu is found through its top
    // entry below.
    if (onBar.isValid()) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, onBar.center());
        return;
    }
    for (QAction *top : bar->actions()) {
        QMenu *menu = top->menu();
        if (!menu || !menu->actions().contains(action))
            continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        QTRY_VERIFY(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        return;
    }
    QFAIL(qPrintable(QStringLiteral("%1 is on no menu of the window").arg(QLatin1String(name))));
}

void CallerRig::closeWindow()
{
    w->close();
    QTRY_VERIFY(!w); // deletes itself
}

} // namespace vantoro::test
