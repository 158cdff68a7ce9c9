#pragma once

#include <QMetaType>
#include <QString>

namespace vantoro {

/// Where calling stands: what was said last, what comes next and when, and
/// how the figures are being called. Everything that shows a call (the
/// caller window's diagrams and status bar, the call board, the hands-free
/// controls) follows this one state.
struct CallingState {
    enum class Mode {
        Idle,       ///< nothing is being called
        Calling,    ///< the schedule is called second by second
        Practising, ///< one figure's call is repeated at its duration
        Teaching,   ///< a teach run calls the figures at the pilot's taps
    };

    Mode mode = Mode::Idle;
    /// The step said last (a row of the steps); -1 before the first call,
    /// after a stop, a reset and the end of the pattern.
    int lastCalledRow = -1;
    /// The step that comes next; -1 when there is none.
    int nextRow = -1;
    /// While calling: the second of the schedule when the next step is due
    /// (-1 when unknown), and the second the last step was due (0 before any).
    int nextDueSecond = -1;
    int lastDueSecond = 0;
    /// While calling: seconds since the start, and the length of the whole
    /// schedule (0 when unknown).
    int elapsedSeconds = 0;
    int flightSeconds = 0;
    /// How many steps the chosen pattern has.
    int figureCount = 0;

    /// The step texts of lastCalledRow and nextRow (empty for none).
    QString lastFigureText;
    QString nextFigureText;
    /// The diagram numbers (Picture_Num) of lastCalledRow and nextRow; 0 for none.
    qint16 lastDiagram = 0;
    qint16 nextDiagram = 0;

    /// The status text: the call said last, or a note of the controls.
    QString statusText;
    /// Rises whenever the status text is set anew (also to the same text).
    int statusSerial = 0;
    /// The last call said, as the status bar showed it (what Repeat says).
    QString lastCallText;
    /// What a command given by key or switch has to tell the pilot ("No
    /// pattern chosen", the pattern chosen), spoken and shown in place of a
    /// box; only in the state reported right after it, empty otherwise.
    QString notice;
    /// True once the schedule has called its last step and calling ended by
    /// itself; false again with the next command (a start, a reset, a call).
    bool finished = false;
    /// While finished: the step the schedule called last (lastCalledRow is
    /// back at -1, as the rows are at their first), whose text and diagram
    /// lastFigureText and lastDiagram then hold; -1 otherwise.
    int finishedRow = -1;
    /// While finished: the seconds of that figure still to fly (from its
    /// call to the end of the schedule at its speed), down to 0 when the
    /// flight is over; elapsedSeconds and flightSeconds go on being given.
    int finishSecondsLeft = 0;
    /// While practising: the seconds until the call is said again.
    int practiseSecondsLeft = 0;
    /// Rises with every step the schedule calls (not with other calls).
    int scheduledCalls = 0;

    bool isCalling() const { return mode == Mode::Calling; }
    /// True while a figure is being flown to a call (calling, practising, teaching).
    bool isActive() const { return mode != Mode::Idle; }
};

} // namespace vantoro

Q_DECLARE_METATYPE(vantoro::CallingState)
