#include "controlscore/teachsession.h"

#include "patterncore/callingcommands.h"
#include "patterncore/callingschedule.h"
#include "patterncore/datasource.h"
#include "patterncore/patterncaller.h"

#include <QDebug>
#include <QHash>

#include <cmath>

namespace vantoro::controls {

namespace {
const QString Duration = QStringLiteral("Duration");
const QString TextSpoken = QStringLiteral("Text_Spoken");
} // namespace

double durationAtNormalSpeed(int measuredSeconds, int speedPercent)
{
    const double factor = double(schedule::speedFactor(speedPercent));
    if (factor == 1.0 || !(factor > 0))
        return measuredSeconds;
    // The small allowance keeps an exact quotient from going up a millisecond.
    return std::ceil(double(measuredSeconds) / factor * 1000.0 - 1e-6) / 1000.0;
}

TeachSession::TeachSession(PatternCaller &caller, TeachRun::Clock clock, QObject *parent)
    : QObject(parent), m_caller(caller), m_run(std::move(clock))
{
    // Reset or Start/Stop ended teaching.
    connect(&caller.commands(), &CallingCommands::stateChanged, this, [this](const CallingState &state) {
        if (m_run.isRunning() && state.mode != CallingState::Mode::Teaching)
            abandon();
    });
    // Another pattern's rows (or none) end the run: its rows are gone.
    connect(&caller.steps(), &DataSource::aboutToRefresh, this, [this] {
        if (m_run.isRunning())
            abandon();
    });
}

bool TeachSession::start()
{
    if (m_run.isRunning())
        abandon();
    DataSource &steps = m_caller.steps();
    m_texts.clear();
    m_stored.clear();
    m_pattern = m_caller.loadedChoice();
    m_speedPercent = m_caller.appState().speedPercent;
    if (!m_caller.commands().beginTeaching())
        return false;
    // The figures as they stand now, before any of them is called.
    const int text = steps.fieldIndex(TextSpoken);
    const int duration = steps.fieldIndex(Duration);
    for (int row = 0; row < steps.rowCount(); ++row) {
        m_texts.append(text >= 0 ? steps.value(row, text).toString() : QString());
        m_stored.append(duration >= 0 ? schedule::numberOf(steps.value(row, duration)) : std::nullopt);
    }
    m_run.start(steps.rowCount());
    m_caller.commands().teachCall(0);
    return true;
}

void TeachSession::tap()
{
    if (!m_run.isRunning())
        return;
    const int next = m_run.tap();
    if (next == TeachRun::Ignored) {
        qInfo().noquote() << QStringLiteral("Ignored a teach tap %1 ms after the one before.")
                                 .arg(m_run.lastIgnoredGapMs());
        return;
    }
    if (next == TeachRun::Finished) {
        m_caller.commands().endTeaching();
        emit finished();
        return;
    }
    m_caller.commands().teachCall(next);
}

void TeachSession::abandon()
{
    const bool was = m_run.isRunning();
    m_run.abandon();
    if (!was)
        return;
    m_caller.commands().endTeaching(abandonedNote());
    emit abandoned();
}

void TeachSession::finishEarly()
{
    if (!m_run.isRunning())
        return;
    if (!m_run.finishEarly()) {
        m_caller.commands().endTeaching(abandonedNote());
        emit abandoned();
        return;
    }
    m_caller.commands().endTeaching();
    emit finished();
}

QString TeachSession::abandonedNote()
{
    return QStringLiteral("Teach run abandoned; nothing was changed.");
}

TeachResult TeachSession::result() const
{
    TeachResult out;
    if (!m_run.isComplete())
        return out;
    out.pattern = m_pattern;
    out.rowCount = int(m_texts.size());
    out.speedPercent = m_speedPercent;
    const QVector<int> seconds = m_run.measuredSeconds();
    for (int i = 0; i < seconds.size(); ++i)
        out.figures.append(TaughtFigure{i, m_texts.value(i), m_stored.value(i), seconds[i],
                                        durationAtNormalSpeed(seconds[i], m_speedPercent)});
    return out;
}

bool TeachSession::save(const TeachResult &run, const QVector<bool> &chosen, QString *error)
{
    const QVector<TaughtFigure> &taught = run.figures;
    DataSource &steps = m_caller.steps();
    auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (taught.isEmpty())
        return failed(QStringLiteral("No teach run has been finished."));
    if (!steps.hasRecordSet() || m_caller.loadedChoice() != run.pattern || steps.rowCount() != run.rowCount)
        return failed(QStringLiteral("The pattern's figures changed after the run."));
    const int column = steps.fieldIndex(Duration);
    if (column < 0)
        return failed(QStringLiteral("The pattern has no %1 field.").arg(Duration));
    // The figures to write, with the durations their rows hold now.
    QVector<TaughtFigure> picked;
    QVector<QVariant> before;
    for (int i = 0; i < taught.size() && i < chosen.size(); ++i) {
        if (chosen[i]) {
            picked.append(taught[i]);
            before.append(steps.value(taught[i].row, column));
        }
    }
    if (picked.isEmpty())
        return true;
    // One transaction. A batch keeps its updates in the rows even when they
    // did not reach the file (locked, full); then the rows get back what the
    // file still holds, so that the grid never shows a time that was not saved.
    // A batch that could not lock the file is open all the same: it is closed
    // without updates.
    bool ok = steps.beginBatch();
    const bool updating = ok;
    QString why = ok ? QString() : steps.lastError().message();
    for (int i = 0; ok && i < picked.size(); ++i) {
        if (!steps.updateRow(picked[i].row, {{Duration, picked[i].toStore}})) {
            ok = false;
            why = steps.lastError().message();
        }
    }
    if (!steps.commitBatch() && ok) {
        ok = false;
        why = steps.lastError().message();
    }
    if (ok)
        return true;
    if (!updating)
        return failed(why);
    steps.beginBatch();
    for (int i = 0; i < picked.size(); ++i)
        steps.updateRow(picked[i].row, {{Duration, before[i]}});
    steps.commitBatch();
    return failed(why);
}

} // namespace vantoro::controls
