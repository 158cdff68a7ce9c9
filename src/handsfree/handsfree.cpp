#include "handsfree.h"

#include "bindings.h"
#include "callingengine.h"
#include "controlsdialog.h"
#include "controlshub.h"
#include "figurecalls.h"
#include "messagebox.h"
#include "patterncaller.h"
#include "patternselection.h"
#include "patternwindow.h"
#include "steadyclock.h"
#include "programfolder.h"
#include "teachresultdialog.h"
#include "teachsession.h"
#include "timerwindow.h"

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

HandsFree::~HandsFree() = default;

void HandsFree::attachTimer(TimerWindow *timer)
{
    m_timer = timer;
    connect(timer, &TimerWindow::controlsRequested, this, [this, timer] { openControls(timer); });
}

void HandsFree::attachPattern(PatternWindow *pattern)
{
    m_pattern = pattern;
    PatternCaller &caller = pattern->caller();
    // Both live as long as the window and its caller do.
    m_calls = new controls::FigureCalls(caller, &caller);
    m_teach = new controls::TeachSession(caller, *m_calls, &steadyMilliseconds, &caller);
    connect(pattern, &PatternWindow::controlsRequested, this, [this, pattern] { openControls(pattern); });
    connect(pattern->teachTimingsButton(), &QAbstractButton::clicked, this, &HandsFree::startTeaching);
    // Start/Stop ends practice; during a teach run it is the run's Stop:
    // the run ends and calling does not start.
    connect(pattern->startStopAction(), &QAction::triggered, this, [this] {
        if (m_calls)
            m_calls->stopPractice();
        if (m_teach && m_teach->isRunning() && m_pattern) {
            stopTeaching();
            m_pattern->caller().engine().reset();
        }
    });
    connect(m_teach, &controls::TeachSession::finished, this, &HandsFree::teachingFinished);
    connect(m_teach, &controls::TeachSession::abandoned, this, [this] {
        delete m_escape;
        if (m_pattern)
            emit m_pattern->caller().engine().statusTextChanged(QStringLiteral("Teach run abandoned; nothing was changed."));
    });
}

void HandsFree::openControls(QWidget *parent)
{
    controls::ControlsDialog dialog(*m_hub, parent);
    dialog.exec();
}

void HandsFree::run(Command command)
{
    if (controls::commandWindow(command) == controls::CommandWindow::Pattern && (!m_pattern || !m_calls)) {
        qInfo().noquote() << "Ignored" << controls::commandName(command) << "- the pattern window is not open.";
        return;
    }
    const bool teaching = m_teach && m_teach->isRunning();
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
        m_pattern->startStopAction()->trigger();
        break;
    case Command::CallReset:
        m_calls->stopPractice();
        stopTeaching();
        m_pattern->caller().engine().reset();
        break;
    case Command::Announce:
        m_calls->announce();
        break;
    case Command::RepeatLast:
        m_calls->repeatLast();
        break;
    case Command::StepBack:
    case Command::StepForward:
    case Command::Practise:
        if (teaching) {
            qInfo().noquote() << "Ignored" << controls::commandName(command) << "during a teach run.";
            break;
        }
        if (command == Command::StepBack)
            m_calls->stepBack();
        else if (command == Command::StepForward)
            m_calls->stepForward();
        else
            m_calls->practise();
        break;
    case Command::TeachTap:
        if (teaching)
            m_teach->tap();
        else
            qInfo().noquote() << "Ignored TeachTap - no teach run; \"Teach Timings\" starts one.";
        break;
    }
}

void HandsFree::startTeaching()
{
    if (!m_pattern || !m_teach)
        return;
    const QString choice = m_pattern->patternChoice();
    CallingEngine &engine = m_pattern->caller().engine();
    if (choice == selection::Prompt || choice == selection::AllPatterns) {
        emit engine.patternChoiceMissing();
        return;
    }
    if (!m_teach->start()) {
        msgbox::show(m_pattern, QStringLiteral("The pattern has no figures to teach."),
                     QStringLiteral("Teach Timings"), msgbox::Icon::Information);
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
    auto *dialog = new controls::TeachResultDialog(m_pattern->patternChoice(), m_teach->figures(), m_pattern);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The last tap may come while the simulator has the focus: it keeps it.
    dialog->setAttribute(Qt::WA_ShowWithoutActivating);
    QPointer<controls::TeachSession> teach = m_teach;
    QPointer<PatternWindow> pattern = m_pattern;
    connect(dialog, &QDialog::accepted, this, [teach, pattern, dialog] {
        QString error;
        if (teach && !teach->save(dialog->chosen(), &error))
            msgbox::show(pattern, QStringLiteral("The timings could not be saved: ") + error,
                         QStringLiteral("Teach Timings"), msgbox::Icon::Critical);
    });
    dialog->open();
}

} // namespace vantoro
