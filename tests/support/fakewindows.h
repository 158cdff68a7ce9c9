#pragma once

#include "winsvc/programwindows.h"

#include <QStringList>
#include <QWidget>
#include <functional>

namespace vantoro::test {

/// The other windows as a window under test sees them: plain pointers that
/// the test sets, and a record of what was asked of them.
class FakeWindows : public winsvc::ProgramWindows
{
public:
    QWidget *timer = nullptr;
    QWidget *pattern = nullptr;
    /// "showPattern", "closePattern", "showSponsor", "closeSponsor" in order.
    QStringList calls;
    /// Runs on every call, after it is recorded.
    std::function<void(const QString &)> onCall;

    QWidget *timerWindow() const override { return timer; }
    QWidget *patternWindow() const override { return pattern; }
    void showPatternWindow() override { record(QStringLiteral("showPattern")); }
    void closePatternWindow() override { record(QStringLiteral("closePattern")); }
    void showSponsorWindow() override { record(QStringLiteral("showSponsor")); }
    void closeSponsorWindow() override { record(QStringLiteral("closeSponsor")); }

private:
    void record(const QString &call)
    {
        calls << call;
        if (onCall)
            onCall(call);
    }
};

} // namespace vantoro::test
