#include "patterncore/recordsetmodel.h"

#include "patterncore/datasource.h"

#include <QBrush>
#include <QLocale>
#include <cmath>

namespace vantoro {

namespace {
enum class Affinity { Integer, Real, Numeric, Text, Any };

// SQLite's rules for the affinity of a declared column type.
Affinity affinityOf(const QString &declared)
{
    if (declared.contains(QLatin1String("INT")))
        return Affinity::Integer;
    if (declared.contains(QLatin1String("CHAR")) || declared.contains(QLatin1String("CLOB")) ||
        declared.contains(QLatin1String("TEXT")))
        return Affinity::Text;
    if (declared.isEmpty() || declared.contains(QLatin1String("BLOB")))
        return Affinity::Any;
    if (declared.contains(QLatin1String("REAL")) || declared.contains(QLatin1String("FLOA")) ||
        declared.contains(QLatin1String("DOUB")))
        return Affinity::Real;
    return Affinity::Numeric;
}
} // namespace

RecordSetModel::RecordSetModel(DataSource &source, QVector<Column> columns, bool allowAdd, QObject *parent)
    : QAbstractTableModel(parent), m_source(source), m_columns(std::move(columns)), m_allowAdd(allowAdd)
{
    auto remap = [this] {
        m_sourceColumns.clear();
        for (const Column &c : std::as_const(m_columns))
            m_sourceColumns.append(m_source.fieldIndex(c.field));
    };
    remap();
    m_currentRow = m_source.currentRow();
    connect(&m_source, &DataSource::aboutToRefresh, this, [this] { beginResetModel(); });
    connect(&m_source, &DataSource::refreshed, this, [this, remap] {
        remap();
        m_currentRow = m_source.currentRow();
        endResetModel();
    });
    connect(&m_source, &DataSource::rowChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
    connect(&m_source, &DataSource::rowsChanged, this, [this] {
        if (m_source.rowCount() > 0)
            emit dataChanged(index(0, 0), index(m_source.rowCount() - 1, columnCount() - 1));
    });
    connect(&m_source, &DataSource::rowAboutToBeAdded, this,
            [this](int row) { beginInsertRows({}, row, row); });
    connect(&m_source, &DataSource::rowAdded, this, [this] { endInsertRows(); });
    connect(&m_source, &DataSource::rowAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows({}, row, row); });
    connect(&m_source, &DataSource::rowRemoved, this, [this] { endRemoveRows(); });
    connect(&m_source, &DataSource::currentRowChanged, this, [this](int row) {
        const int old = m_currentRow;
        m_currentRow = row;
        if (old >= 0 && old < rowCount())
            emit headerDataChanged(Qt::Vertical, old, old);
        if (row >= 0 && row < rowCount())
            emit headerDataChanged(Qt::Vertical, row, row);
    });
}

int RecordSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_source.hasRecordSet())
        return 0;
    return m_source.rowCount() + (newRecordRow() >= 0 ? 1 : 0);
}

int RecordSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

int RecordSetModel::newRecordRow() const
{
    return m_allowAdd && m_source.isUpdatable() ? m_source.rowCount() : -1;
}

int RecordSetModel::sourceColumn(int column) const
{
    return m_sourceColumns.value(column, -1);
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::BackgroundRole)
        return QBrush(Qt::white);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (index.row() >= m_source.rowCount())
        return QString();
    const QVariant v = m_source.value(index.row(), sourceColumn(index.column()));
    if (v.isNull() || v.typeId() == QMetaType::QByteArray)
        return QString();
    return v.toString();
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole)
            return m_columns.value(section).caption;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter | Qt::TextWordWrap);
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    // Record selectors: the current record and the row that takes a new one.
    if (section == m_source.currentRow())
        return QStringLiteral("\u25B6");
    if (section == newRecordRow())
        return QStringLiteral("*");
    return QString();
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_source.isUpdatable() && sourceColumn(index.column()) >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

std::optional<QVariant> RecordSetModel::valueFromText(const QString &field, const QString &text,
                                                      QString *why) const
{
    const Affinity affinity = affinityOf(m_source.declaredType(field));
    if (affinity == Affinity::Text || affinity == Affinity::Any)
        return text.isEmpty() ? QVariant() : QVariant(text);
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();
    bool ok = false;
    double d = QLocale::c().toDouble(t, &ok);
    if (!ok)
        d = QLocale::system().toDouble(t, &ok);
    if (!ok || !std::isfinite(d)) {
        if (why)
            *why = QStringLiteral("\"%1\" is not a number; the field %2 holds numbers.").arg(text, field);
        return std::nullopt;
    }
    if (affinity != Affinity::Real && d == std::floor(d) && std::fabs(d) < 9.0e15)
        return QVariant(qlonglong(d));
    return QVariant(d);
}

bool RecordSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString field = fieldOf(index.column());
    QString why;
    const auto v = valueFromText(field, value.toString(), &why);
    if (!v) {
        emit editRejected(why);
        return false;
    }
    const int row = index.row();
    bool ok;
    if (row == newRecordRow()) {
        if (v->isNull())
            return false; // nothing typed: no new record
        ok = m_source.addRow({{field, *v}});
    } else {
        if (m_source.value(row, sourceColumn(index.column())) == *v &&
            m_source.value(row, sourceColumn(index.column())).isNull() == v->isNull())
            return true;
        ok = m_source.updateRow(row, {{field, *v}});
    }
    if (!ok)
        emit editRejected(m_source.lastError().message());
    return ok;
}

} // namespace vantoro
