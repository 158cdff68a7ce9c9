#pragma once

#include <QTableView>

namespace vantoro::patterncore {
class RecordSetModel;
}

namespace vantoro::pattern {

/// A grid bound to a data source through a RecordSetModel: a click into a row
/// makes it the data source's current row, and the grid follows when the
/// current row moves. The vertical header serves as record selectors.
class RecordGrid : public QTableView
{
    Q_OBJECT

public:
    struct Options {
        bool allowDelete = false;
        bool columnsMovable = false;
        bool columnsResizable = false;
    };

    /// Takes `model` over when it has no parent.
    RecordGrid(patterncore::RecordSetModel *model, Options options, QWidget *parent = nullptr);

    /// Writes a cell edit still open in the grid to the database.
    void commitPendingEdit();
    /// Deletes the rows whose record selectors are selected, after asking.
    /// Returns the number of rows deleted.
    int deleteSelectedRows();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void followSource(int row);

    patterncore::RecordSetModel *m_model;
    Options m_options;
    bool m_following = false;
};

} // namespace vantoro::pattern
