// The data source's cursor: the current row, moving it, and reading fields.
#include "patterncore/datasource.h"

namespace vantoro::patterncore {

using namespace patternerror;

bool DataSource::atEnd(bool *ok) const
{
    if (ok)
        *ok = m_hasRecordSet;
    if (!m_hasRecordSet) {
        fail(NoRecordSet);
        return true; // a loop over the rows ends here
    }
    return m_current >= m_rows.size();
}

int DataSource::currentRow() const
{
    return m_hasRecordSet && m_current < m_rows.size() ? m_current : -1;
}

void DataSource::setCurrent(int index)
{
    const int before = currentRow();
    m_current = index;
    cancelEdit();
    if (!m_batch && currentRow() != before)
        emit currentRowChanged(currentRow());
}

bool DataSource::moveFirst()
{
    if (!m_hasRecordSet)
        return fail(NoRecordSet);
    setCurrent(0);
    if (m_rows.isEmpty())
        return fail(NoCurrentRow);
    return true;
}

bool DataSource::moveNext()
{
    if (!m_hasRecordSet)
        return fail(NoRecordSet);
    if (m_current >= m_rows.size())
        return fail(NoCurrentRow);
    setCurrent(m_current + 1);
    return true;
}

bool DataSource::moveTo(int row)
{
    if (!m_hasRecordSet)
        return fail(NoRecordSet);
    if (row < 0 || row >= m_rows.size())
        return fail(NoCurrentRow);
    setCurrent(row);
    return true;
}

int DataSource::currentField(const QString &name) const
{
    if (!m_hasRecordSet)
        return fail(NoRecordSet), -1;
    if (m_current >= m_rows.size())
        return fail(NoCurrentRow), -1;
    const int index = fieldIndex(name);
    if (index < 0)
        return fail(FieldNotFound, name), -1;
    return index;
}

const QVariant *DataSource::editedValue(int column) const
{
    if (m_editing) {
        for (const auto &[edited, value] : m_editBuffer) {
            if (edited == column)
                return &value;
        }
    }
    return nullptr;
}

QVariant DataSource::field(const QString &name, bool *ok) const
{
    const int index = currentField(name);
    if (ok)
        *ok = index >= 0;
    if (index < 0)
        return QVariant();
    if (const QVariant *edited = editedValue(index))
        return *edited;
    return readDeferred(m_rows.at(m_current), index);
}

bool DataSource::fieldIsNull(const QString &name, bool *ok) const
{
    const int index = currentField(name);
    if (ok)
        *ok = index >= 0;
    if (index < 0)
        return true;
    if (const QVariant *edited = editedValue(index))
        return edited->isNull();
    return isNull(m_current, index);
}

QVariant DataSource::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return {};
    return readDeferred(m_rows.at(row), column);
}

bool DataSource::isNull(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return true;
    const Row &r = m_rows.at(row);
    return !r.deferred.contains(column) && r.values.at(column).isNull();
}

} // namespace vantoro::patterncore
