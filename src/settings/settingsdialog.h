#pragma once

#include "core/appstate.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;

namespace vantoro {

/// "Vantoro Settings": every control writes the shared state the moment it
/// changes and re-applies stay-on-top and translucency to the timer window at
/// once. There is no OK or Cancel; the close box closes it.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    SettingsDialog(AppState &state, QWidget *timerWindow, QWidget *parent = nullptr);

    QRadioButton *countUpOption = nullptr;
    QRadioButton *countDownOption = nullptr;
    QRadioButton *clockOption = nullptr;
    QCheckBox *beepOption = nullptr;
    QCheckBox *onTopOption = nullptr;
    QCheckBox *translucentOption = nullptr;
    QScrollBar *opacitySlider = nullptr;
    QLineEdit *startMinutes = nullptr;
    QLineEdit *startSeconds = nullptr;
    /// Says why the stay-on-top or translucency option is greyed; hidden while both work.
    QLabel *effectsNote = nullptr;

    /// Commits a start-time box's text, as Enter does after an edit.
    void commitMinutes();
    void commitSeconds();

    /// Reads a typed number: its leading number rounded to the nearest integer,
    /// halves to even; nothing when it does not fit in 32 bits.
    static std::optional<qint32> readNumber(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void setMode(bool up, bool down, bool clock);
    void onTranslucentClicked();
    void onSliderChanged(int value);
    void updateTimerSecs();

    AppState &m_state;
    QWidget *m_timerWindow;
    /// The user has typed into the box since it was last committed.
    bool m_minutesEdited = false;
    bool m_secondsEdited = false;
};

} // namespace vantoro
