#pragma once

#include "teachsession.h"

#include <QDialog>
#include <QVector>

class QTableWidget;

namespace vantoro::controls {

/// The end of a teach run: each figure's stored and measured duration with
/// a check box; "Save" keeps the measured time of the checked figures.
class TeachResultDialog : public QDialog
{
    Q_OBJECT
public:
    TeachResultDialog(const QString &pattern, const QVector<TaughtFigure> &figures, QWidget *parent = nullptr);

    /// Shows the dialog beside the simulator, not modal: the keyboard stays
    /// where it is (a modal dialog would be given it).
    void showAside();

    /// One entry per figure: its box is checked.
    QVector<bool> chosen() const;
    QTableWidget *table() const { return m_table; }

private:
    QTableWidget *m_table = nullptr;
};

} // namespace vantoro::controls
