#pragma once

#include "controlscore/teachsession.h"

#include <QDialog>
#include <QVector>
#include <functional>

class QTableWidget;

namespace vantoro::controls {

/// The end of a teach run: each figure's stored and measured duration with
/// a check box; "Save" keeps the measured time of the checked figures.
class TeachResultDialog : public QDialog
{
    Q_OBJECT
public:
    /// Writes the checked figures' times; false with the reason when that failed.
    using Saver = std::function<bool(const QVector<bool> &chosen, QString *error)>;

    /// The result of `run`, which is what Save writes.
    explicit TeachResultDialog(const TeachResult &run, QWidget *parent = nullptr);
    /// A run flown with the speed slider at 0.
    TeachResultDialog(const QString &pattern, const QVector<TaughtFigure> &figures,
                      QWidget *parent = nullptr);

    /// What "Save" runs. When it fails the dialog says why and stays open
    /// with its ticks, so that Save can be pressed again; without a saver
    /// Save just closes the dialog.
    void setSaver(Saver save) { m_save = std::move(save); }
    /// Save without a box (the hands-free command while the dialog is open):
    /// closes the dialog when the times were written; otherwise it stays
    /// open and `error` says why.
    bool saveChecked(QString *error = nullptr);
    /// The run the dialog shows.
    const TeachResult &run() const { return m_run; }
    /// Shows the dialog beside the simulator, not modal: the keyboard stays
    /// where it is (a modal dialog would be given it).
    void showAside();

    /// One entry per figure: its box is checked.
    QVector<bool> chosen() const;
    QTableWidget *table() const { return m_table; }

    /// The line that says how a time flown away from 0 % is stored; empty at 0 %.
    static QString speedNote(int speedPercent);

private:
    /// The Save button: as saveChecked(), with a box when that failed.
    void save();

    TeachResult m_run;
    QTableWidget *m_table = nullptr;
    Saver m_save;
};

} // namespace vantoro::controls
