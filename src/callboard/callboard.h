#pragma once

#include "callboard/boardfigures.h"
#include "callboard/boardsettings.h"
#include "core/appstate.h"
#include "patterncore/callingstate.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPainter;
class QSlider;

namespace vantoro {

class PatternCaller;

/// The call board: the figure being flown as large as the window allows,
/// its call in large type, "3 of 17", the seconds to the next call with a
/// bar that empties towards it, the flight's elapsed and remaining time and
/// the next figure. It follows the caller's calling state and nothing else,
/// never takes the keyboard focus, and keeps its place, size and look in
/// "Vantoro Call Board.ini".
class CallBoard : public QWidget
{
    Q_OBJECT
public:
    /// The board's size when it has none stored.
    static constexpr QSize DefaultSize{960, 640};

    /// A board over `caller`; `parent` is the caller's window (the board is
    /// a window of its own, closed with it).
    CallBoard(PatternCaller &caller, QWidget *parent = nullptr);
    ~CallBoard() override;

    /// Reads the settings file and applies place, size and options.
    void load();

    // ---- what the board shows, as text ----
    /// The call in large type: the figure said last, or "Ready"; what a
    /// command from the controls told the pilot, until the next report.
    QString callText() const;
    /// The figure's place in the pattern ("3 of 17"); empty before a call.
    QString positionText() const;
    /// "Next call in 5 s", "Practising", ...
    QString countdownText() const;
    /// The share of the wait for the next call that is left, 0..1; -1 without a countdown.
    double countdownFraction() const;
    /// "Elapsed 1:05   Remaining 6:20" while calling, else empty.
    QString flightText() const;
    /// The name of the next figure; empty when none is shown.
    QString nextText() const;
    /// The diagram numbers in the large and the small box (0 for none).
    qint16 largeDiagram() const;
    qint16 smallDiagram() const;
    bool isDark() const { return m_settings.dark; }

    /// Every diagram drawn mirrored left to right (the sequence flown from
    /// the other end of the box). The caller window keeps the choice; the
    /// board's own box changes it too and says so by mirrorDiagramsChanged().
    void setMirrorDiagrams(bool on);
    bool mirrorsDiagrams() const;
    /// The figures as the board draws them.
    BoardFigures &figures() { return m_figures; }

signals:
    /// The board's "Mirror Diagrams" box was changed.
    void mirrorDiagramsChanged(bool on);
    /// The board was closed (by the pilot, or with the program).
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class BoardView;
    void follow(const CallingState &state);
    void paintBoard(QPainter &p, const QRect &area);
    void applyLook();
    /// Writes the settings file; when it cannot be written and `tell`, a
    /// box says so (the disk full, the folder read-only).
    void save(bool tell);

    PatternCaller &m_caller;
    CallingState m_state;
    BoardFigures m_figures;
    boardsettings::Settings m_settings;
    bool m_translucent = false;
    qint16 m_alpha = 200;
    QWidget *m_view = nullptr;
    QCheckBox *m_darkOption = nullptr;
    QCheckBox *m_onTopOption = nullptr;
    QCheckBox *m_translucentOption = nullptr;
    QCheckBox *m_mirrorOption = nullptr;
    QSlider *m_opacitySlider = nullptr;
    QLabel *m_effectsNote = nullptr; ///< why on-top or translucency is greyed
    bool m_saved = false;
};

} // namespace vantoro
