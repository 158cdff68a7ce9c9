#pragma once

#include <QLineEdit>
#include <QWidget>

namespace vantoro::test {

/// Stands in for the flight simulator in focus tests: a window whose text
/// field holds the keyboard, which no window of the program may take.
class SimulatorWindow : public QWidget
{
public:
    SimulatorWindow() : keys(new QLineEdit(this))
    {
        setWindowTitle(QStringLiteral("Simulator"));
        resize(300, 100);
    }
    /// Shows the window (if hidden), makes it active and puts the keyboard
    /// into its text field; false when the window manager did not activate it.
    bool takeFocus();

    QLineEdit *const keys;
};

} // namespace vantoro::test
