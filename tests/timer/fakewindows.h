#pragma once

#include "programwindows.h"

#include <QStringList>
#include <QWidget>

namespace vantoro::test {

/// Records what the timer window asks of the other windows.
class FakeWindows : public ProgramWindows
{
public:
    QWidget *timer = nullptr;
    QStringList calls;
    QWidget *timerWindow() const override { return timer; }
    QWidget *patternWindow() const override { return nullptr; }
    void showPatternWindow() override { calls << "showPattern"; }
    void closePatternWindow() override { calls << "closePattern"; }
    void showSponsorWindow() override { calls << "showSponsor"; }
    void closeSponsorWindow() override { calls << "closeSponsor"; }
};

} // namespace vantoro::test
