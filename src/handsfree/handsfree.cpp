#include "handsfree/handsfree.h"

#include "controls/controlshub.h"
#include "controlscore/bindings.h"
#include "controlscore/teachsession.h"
#include "controlsui/controlsdialog.h"
#include "controlsui/teachresultdialog.h"
#include "core/programfolder.h"
#include "core/steadyclock.h"
#include "pattern/patternwindow.h"
#include "patterncore/callingcommands.h"
#include "patterncore/patterncaller.h"
#include "timer/timerwindow.h"
#include "winsvc/messagebox.h"

#include <QAbstractButton>
#include <QAction>
#include <QDebug>
#include <QShortcut>

namespace vantoro {

using controls::Command;

HandsFree::HandsFree(QObject *parent)
    : QObject(parent),
      m_hub(std::make_unique<controls::ControlsHub>(ProgramFolder::file(controls::Bindings::fileName())))
{
    connect(m_hub.get(), &controls::ControlsHub::commandGiven, this, &HandsFree::run);
}

// Defined here because the unique_ptr needs the complete ControlsHub type to delete it, and the
// header only declares its name.
HandsFree::~HandsFree() = default;

void HandsFree::attachTimer(TimerWindow *timer)
{
    m_timer = timer;
    // The timer is the sender, so the connection ends with it and the captured pointer is not used
    // after its deletion.
    connect(timer, &TimerWindow::controlsRequested, this, [this, timer] { openControls(timer); });
}

void HandsFree::attachPattern(PatternWindow *pattern)
{
    m_pattern = pattern;
    PatternCaller &caller = pattern->caller();
    // It lives as long as the window and its caller do.
    m_teach = new controls::TeachSession(
        caller, m_clock ? m_clock : controls::TeachRun::Clock(&steadyMilliseconds), &caller);
    connect(pattern, &PatternWindow::controlsRequested, this, [this, pattern] { openControls(pattern); });
    connect(pattern->teachTimingsButton(), &QAbstractButton::clicked, this, [this] { startTeaching(false); });
    connect(m_teach, &controls::TeachSession::finished, this, &HandsFree::teachingFinished);
    connect(m_teach, &controls::TeachSession::abandoned, this, [this] { delete m_escape; });
}

void HandsFree::openControls(QWidget *parent)
{
    controls::ControlsDialog dialog(*m_hub, parent);
    dialog.exec();
}

void HandsFree::run(Command command)
{
    if (controls::commandWindow(command) == controls::CommandWindow::Pattern && !m_pattern) {
        qInfo().noquote() << "Ignored" << controls::commandName(command)
                          << "- the pattern window is not open.";
        return;
    }
    // Set for every command that acts on the pattern window (checked above).
    CallingCommands *commands = m_pattern ? &m_pattern->caller().commands() : nullptr;
    auto give =
        [&] {
            // Every command has its case: the compiler names a missing one.
            switch (command) {
            case Command::TimerStartStop:
                if (m_timer)
                    m_timer->actionStartStop()->trigger();
                break;
            case Command::TimerReset:
                if (m_timer)
                    m_timer->actionReset()->trigger();
                break;
            case Command::CallStartStop:
                // The window first makes the pattern named in its selector the chosen one.
                m_pattern->startStopAction()->trigger();
                break;
            case Command::Continue:
                commands->continueCalling();
                break;
            case Command::CallReset:
                commands->reset();
                break;
            case Command::Announce:
                commands->announce();
                break;
            case Command::RepeatLast:
                commands->repeatLast();
                break;
            case Command::StepBack:
                commands->stepBack();
                break;
            case Command::StepForward:
                commands->stepForward();
                break;
            case Command::Practise:
                commands->practise();
                break;
            case Command::NextPattern:
                m_pattern->choosePatternBeside(+1);
                break;
            case Command::PreviousPattern:
                m_pattern->choosePatternBeside(-1);
                break;
            case Command::TeachTap:
                if (m_teach && m_teach->isRunning())
                    m_teach->tap();
                else
                    qInfo().noquote()
                        << "Ignored TeachTap - no teach run; \"Teach Timings\" or TeachStartStop starts one.";
                break;
            case Command::TeachStartStop:
                // During a run: the run ends with the figures flown so far. With
                // a result open: it is saved. Otherwise a run starts.
                if (m_teach && m_teach->isRunning())
                    m_teach->finishEarly();
                else if (m_result && m_result->isVisible())
                    saveResult();
                else
                    startTeaching(true);
                break;
            }
        };
    // A command from a key or a switch tells the pilot what a box would say.
    if (m_pattern && controls::commandWindow(command) == controls::CommandWindow::Pattern)
        m_pattern->runFromControls(give);
    else
        give();
}

void HandsFree::saveResult()
{
    QString error;
    CallingCommands &commands = m_pattern->caller().commands();
    // Times far off the stored ones start unticked; saving none of them is no
    // save, and the result stays open for the pilot to tick or drop.
    if (!m_result->chosen().contains(true)) {
        commands.tellPilot(QStringLiteral("Nothing saved: no figure is ticked"));
        return;
    }
    if (m_result->saveChecked(&error))
        commands.tellPilot(QStringLiteral("Timings saved"));
    else
        commands.tellPilot(QStringLiteral("The timings could not be saved: %1").arg(error));
}

void HandsFree::startTeaching(bool fromControls)
{
    if (!m_pattern || !m_teach)
        return;
    if (!m_pattern->caller().commands().requirePattern(m_pattern->patternChoice()))
        return;
    if (!m_teach->start()) {
        const QString none = QStringLiteral("The pattern has no figures to teach.");
        if (fromControls)
            m_pattern->caller().commands().tellPilot(none);
        else
            msgbox::show(m_pattern, none, QStringLiteral("Teach Timings"), msgbox::Icon::Information);
        return;
    }
    delete m_escape;
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_pattern);
    connect(m_escape, &QShortcut::activated, this, &HandsFree::stopTeaching);
}

void HandsFree::stopTeaching()
{
    if (m_teach && m_teach->isRunning())
        m_teach->abandon();
    delete m_escape;
}

void HandsFree::teachingFinished()
{
    delete m_escape;
    if (!m_pattern || !m_teach)
        return;
    // Each dialog keeps the run it shows: a newer run does not change what it saves.
    const controls::TeachResult run = m_teach->result();
    auto *dialog = new controls::TeachResultDialog(run, m_pattern);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_result = dialog;
    QPointer<controls::TeachSession> teach = m_teach;
    dialog->setSaver([teach, run](const QVector<bool> &chosen, QString *error) {
        if (teach)
            return teach->save(run, chosen, error);
        if (error)
            *error = QStringLiteral("The pattern window has closed.");
        return false;
    });
    dialog->showAside();
}

} // namespace vantoro
