#include "simulatorwindow.h"

#include <QtTest>

namespace vantoro::test {

bool SimulatorWindow::takeFocus()
{
    show();
    activateWindow();
    if (!QTest::qWaitForWindowActive(this))
        return false;
    keys->setFocus();
    return true;
}

} // namespace vantoro::test
