#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVector>
#include <optional>

namespace vantoro::patterncore {

class DataSource;

/// The rows of a data source as a table for a bound grid: chosen fields under
/// their captions. Every change made through the model is written to the
/// database at once. With adding allowed, a last, empty row takes a new record.
class RecordSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column {
        QString caption;
        QString field;
    };

    RecordSetModel(DataSource &source, QVector<Column> columns, bool allowAdd, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    /// The row that takes a new record, or -1 when adding is not allowed.
    int newRecordRow() const;
    DataSource &source() const { return m_source; }
    QString fieldOf(int column) const { return m_columns.value(column).field; }

    /// What typed `text` becomes in `field`: null when empty, a number for a
    /// numeric column. Nothing (and *why set) when the column cannot hold it.
    std::optional<QVariant> valueFromText(const QString &field, const QString &text, QString *why) const;

signals:
    /// A change the user typed could not be saved; `message` says why.
    void editRejected(const QString &message);

private:
    int sourceColumn(int column) const;

    DataSource &m_source;
    QVector<Column> m_columns;
    QVector<int> m_sourceColumns;
    bool m_allowAdd;
    int m_currentRow = -1;
};

} // namespace vantoro::patterncore
