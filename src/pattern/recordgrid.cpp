/*
 * A table view whose current row and its data source's current row are kept in step in both
 * directions. A move in the grid reaches the source through currentChanged(), and a move of the
 * source comes back through followSource(), with m_following set to stop the echo. Edits go
 * through the model, whose refusals appear as message boxes, and deletions go straight to the
 * source after a question.
 */
#include "pattern/recordgrid.h"

#include "core/windowcolour.h"
#include "patterncore/datasource.h"
#include "patterncore/recordsetmodel.h"
#include "winsvc/messagebox.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <algorithm>

namespace vantoro {

namespace {
/// Draws a cell with at most CellChars characters of its text, so that a
/// field of megabytes is drawn as fast as a short one; the editor still gets
/// the whole text.
class BoundedTextDelegate : public QStyledItemDelegate
{
public:
    static constexpr qsizetype CellChars = 1000;
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Only the copy made for drawing is cut: a text of 5000 characters is drawn as its first 1000
    // and an ellipsis, while the model's data stays whole.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->text.size() > CellChars)
            option->text = option->text.left(CellChars) + QChar(0x2026);
    }
};
} // namespace

RecordGrid::RecordGrid(RecordSetModel *model, Options options, QWidget *parent)
    : QTableView(parent), m_model(model), m_options(options)
{
    if (!model->parent())
        model->setParent(this); // the grid owns a model nobody else holds
    setModel(model);
    setItemDelegate(new BoundedTextDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);

    QHeaderView *h = horizontalHeader();
    h->setSectionsMovable(options.columnsMovable);
    h->setSectionResizeMode(options.columnsResizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    h->setHighlightSections(false);
    // Captions take two lines.
    h->setFixedHeight(2 * h->fontMetrics().height() + 8);

    QHeaderView *v = verticalHeader();
    v->setVisible(true);
    v->setSectionResizeMode(QHeaderView::Fixed);
    v->setDefaultSectionSize(fontMetrics().height() + 6);
    v->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("\u25B6")) + 12);
    v->setDefaultAlignment(Qt::AlignCenter);

    // The grid's empty area takes the window's colour; its cells stay white.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, windowColour());
    setPalette(pal);

    connect(&model->source(), &DataSource::currentRowChanged, this, &RecordGrid::followSource);
    connect(model, &RecordSetModel::editRejected, this, [this](const QString &message) {
        msgbox::show(this, message, QString(), msgbox::Icon::Exclamation);
    });
}

// Moves the grid to the source's row but keeps the column the user was in. With no current cell
// the column is -1, which becomes 0.
void RecordGrid::followSource(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const int column = std::max(0, currentIndex().column());
    const QModelIndex idx = m_model->index(row, column);
    if (currentIndex().row() == row)
        return;
    m_following = true;
    // NoUpdate moves the current cell and leaves the selection alone, so rows the user has marked
    // stay marked.
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    m_following = false;
    scrollTo(idx);
}

void RecordGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_following || !current.isValid())
        return;
    DataSource &source = m_model->source();
    // The grid can have a row for a new record that the source does not hold yet. With 10 records,
    // entering row 10 does not move the source.
    if (current.row() < source.rowCount() && current.row() != source.currentRow())
        source.moveTo(current.row());
}

// Stores the text of an open cell editor and closes it, so that callers can read the source
// afterwards. If the model refuses the value, the editor closes all the same.
void RecordGrid::commitPendingEdit()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// Returns how many rows were deleted. Only rows selected across all their columns count, so a few
// marked cells delete nothing.
int RecordGrid::deleteSelectedRows()
{
    if (!m_options.allowDelete)
        return 0;
    QList<int> rows;
    const int newRow = m_model->newRecordRow();
    for (const QModelIndex &i : selectionModel()->selectedRows()) {
        if (i.row() != newRow && i.row() < m_model->source().rowCount())
            rows << i.row();
    }
    if (rows.isEmpty())
        return 0;
    const QString question =
        rows.size() == 1
            ? QStringLiteral("Delete the selected row? This cannot be undone.")
            : QStringLiteral("Delete the %1 selected rows? This cannot be undone.").arg(rows.size());
    if (msgbox::show(this, question, QString(), msgbox::Icon::Question, msgbox::Buttons::YesNo, true) !=
        msgbox::Answer::Yes)
        return 0;
    // Highest row first, because each deletion moves the rows below it up: with 2 and 5 selected,
    // deleting 2 first would turn 5 into 4.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    int deleted = 0;
    for (int row : std::as_const(rows)) {
        if (m_model->source().deleteRow(row)) {
            ++deleted;
        } else {
            msgbox::show(this, m_model->source().lastError().message(), QString(), msgbox::Icon::Exclamation);
            // Stops at the first failure; rows already deleted stay deleted and are counted.
            break;
        }
    }
    return deleted;
}

void RecordGrid::keyPressEvent(QKeyEvent *event)
{
    // While a cell is being edited, or when no whole row is selected, the key goes on to the table
    // view.
    if (event->key() == Qt::Key_Delete && m_options.allowDelete &&
        state() != QAbstractItemView::EditingState && !selectionModel()->selectedRows().isEmpty()) {
        deleteSelectedRows();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace vantoro
