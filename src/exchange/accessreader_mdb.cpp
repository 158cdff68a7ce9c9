// Reads the pattern tables of an Access database with mdbtools' libmdb.
// glib comes first: Qt's keyword macros must not reach its headers.
#include <glib.h> // before mdbtools.h, which would take it into its extern "C" block
#include <mdbtools.h>

#include "exchange/accessreader.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace vantoro::exchange::access {

namespace {

/// The bound text buffer of a column; a memo may be long.
constexpr int BindSize = 1 << 20;

struct MdbCloser {
    void operator()(MdbHandle *mdb) const { mdb_close(mdb); }
};
struct TableCloser {
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};

/// The bytes a value of a fixed-size type takes on its page; 0 for the others.
int fixedSize(int type)
{
    switch (type) {
    case MDB_BYTE:
        return 1;
    case MDB_INT:
        return 2;
    case MDB_LONGINT:
    case MDB_FLOAT:
        return 4;
    case MDB_DOUBLE:
    case MDB_MONEY:
        return 8;
    default:
        return 0;
    }
}

/// The value of the current row's column `col` as the database holds it.
QVariant valueOf(MdbHandle *mdb, MdbColumn *col, const QByteArray &bound, int boundLength, bool isNull,
                 bool *ok)
{
    *ok = true;
    if (col->col_type == MDB_BOOL)
        return QVariant(qint64(bound.startsWith('1') ? 1 : 0));
    if (boundLength == 0 && col->col_type != MDB_TEXT && col->col_type != MDB_MEMO)
        return QVariant();
    if (col->cur_value_len == 0 && col->col_type != MDB_TEXT && col->col_type != MDB_MEMO &&
        col->col_type != MDB_OLE)
        return QVariant();
    const int at = col->cur_value_start;
    // A fixed-size value lies on the page the row was read from; a damaged
    // row may point past its end.
    const int fixedBytes = fixedSize(col->col_type);
    if (fixedBytes > 0 &&
        (at < 0 || at + fixedBytes > int(sizeof(mdb->pg_buf)) || at + fixedBytes > mdb->fmt->pg_size)) {
        *ok = false;
        return QVariant();
    }
    switch (col->col_type) {
    case MDB_BYTE:
        return QVariant(qint64(mdb_get_byte(mdb->pg_buf, at)));
    case MDB_INT:
        return QVariant(qint64(mdb_get_int16(mdb->pg_buf, at)));
    case MDB_LONGINT:
        return QVariant(qint64(mdb_get_int32(mdb->pg_buf, at)));
    case MDB_FLOAT:
        return QVariant(double(mdb_get_single(mdb->pg_buf, at)));
    case MDB_DOUBLE:
        return QVariant(mdb_get_double(mdb->pg_buf, at));
    case MDB_MONEY: {
        const qint64 cents = qFromLittleEndian<qint64>(mdb->pg_buf + at);
        return QVariant(double(cents) / 10000.0);
    }
    case MDB_NUMERIC: {
        bool converted = false;
        const double d = QString::fromUtf8(bound.constData(), boundLength).toDouble(&converted);
        return converted ? QVariant(d) : QVariant(QString::fromUtf8(bound.constData(), boundLength));
    }
    case MDB_TEXT:
    case MDB_MEMO:
        if (isNull)
            return QVariant();
        return QVariant(QString::fromUtf8(bound.constData(), boundLength));
    case MDB_OLE: {
        size_t size = 0;
        void *data = mdb_ole_read_full(mdb, col, &size);
        if (!data) {
            *ok = false;
            return QVariant();
        }
        QByteArray bytes(static_cast<const char *>(data), qsizetype(size));
        free(data);
        return QVariant(bytes);
    }
    default:
        return QVariant(QString::fromUtf8(bound.constData(), boundLength));
    }
}

/// Reads every row of `name`, the values of `wanted` columns in that order.
/// Every answer of the library is checked: a damaged file makes it give
/// none where a sound one always has one.
bool readTable(MdbHandle *mdb, const char *name, const QStringList &wanted, QList<QVariantList> &out,
               QString *error)
{
    const QString tableName = QString::fromUtf8(name);
    std::unique_ptr<MdbTableDef, TableCloser> table(
        mdb_read_table_by_name(mdb, const_cast<gchar *>(name), MDB_TABLE));
    if (!table) {
        *error = QStringLiteral("the table %1 cannot be read").arg(tableName);
        return false;
    }
    const GPtrArray *columnList = mdb_read_columns(table.get());
    if (!columnList || columnList != table->columns || columnList->len < table->num_cols) {
        *error = QStringLiteral("the columns of %1 cannot be read").arg(tableName);
        return false;
    }
    if (mdb_rewind_table(table.get()) != 0) {
        *error = QStringLiteral("the rows of %1 cannot be found").arg(tableName);
        return false;
    }
    const int columns = int(table->num_cols);
    std::vector<QByteArray> bound(columns, QByteArray(BindSize, '\0'));
    std::vector<int> lengths(columns, 0);
    QHash<QString, int> index;
    for (int i = 0; i < columns; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
        if (!col || !col->name[0] || mdb_bind_column(table.get(), i + 1, bound[i].data(), &lengths[i]) < 0) {
            *error = QStringLiteral("the columns of %1 cannot be read").arg(tableName);
            return false;
        }
        col->name[sizeof(col->name) - 1] = '\0';
        index.insert(QString::fromUtf8(col->name).toLower(), i);
    }
    std::vector<MdbField> fields(std::max(columns, 1));
    while (mdb_fetch_row(table.get())) {
        QVariantList row;
        // The bound values tell a null text from an empty one only through
        // the row's null mask.
        std::vector<bool> nulls(columns, false);
        int start = 0;
        size_t length = 0;
        if (mdb_find_row(mdb, int(table->cur_row) - 1, &start, &length) == 0 && (start & 0xC000) == 0 &&
            mdb_crack_row(table.get(), start & 0x1FFF, length, fields.data()) == columns) {
            for (int i = 0; i < columns; ++i)
                nulls[i] = fields[i].is_null != 0;
        } else {
            for (int i = 0; i < columns; ++i)
                nulls[i] = lengths[i] == 0;
        }
        // Fixed-size values first: reading a long value may move the page buffer.
        QVariantList byColumn(columns);
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < columns; ++i) {
                auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
                if ((col->col_type == MDB_OLE) != (pass == 1))
                    continue;
                bool ok = true;
                byColumn[i] = valueOf(mdb, col, bound[i], lengths[i], nulls[i], &ok);
                if (!ok) {
                    *error = QStringLiteral("a value of %1.%2 cannot be read")
                                 .arg(tableName, QString::fromUtf8(col->name));
                    return false;
                }
            }
        }
        for (const QString &w : wanted) {
            const int i = index.value(w.toLower(), -1);
            row << (i < 0 ? QVariant() : byColumn.at(i));
        }
        out << row;
    }
    return true;
}

} // namespace

ReadStatus readTables(const QString &path, Tables &out, QString *error)
{
    out = Tables();
    {
        // An Access file is whole pages; one that ends inside a page was cut
        // short, and the library would only find less in it.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("the file cannot be opened (%1)").arg(file.errorString());
            return ReadStatus::Failed;
        }
        const int page = pageSize(file.read(0x18));
        if (page == 0) {
            *error = QStringLiteral("its header is not an Access one");
            return ReadStatus::Damaged;
        }
        if (file.size() < 2 * page || file.size() % page != 0) {
            *error = QStringLiteral("the file ends in the middle of a page: it was cut short");
            return ReadStatus::Damaged;
        }
    }
    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!mdb) {
        *error = QStringLiteral("the file cannot be opened as an Access database");
        return ReadStatus::Damaged;
    }
    mdb_set_bind_size(mdb.get(), BindSize);
    const GPtrArray *catalog = mdb_read_catalog(mdb.get(), MDB_TABLE);
    if (!catalog || catalog != mdb->catalog || catalog->len < mdb->num_catalog) {
        *error = QStringLiteral("the list of tables cannot be read");
        return ReadStatus::Damaged;
    }
    QHash<QString, QByteArray> tables;
    bool catalogListsItself = false;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (!entry)
            continue;
        entry->object_name[sizeof(entry->object_name) - 1] = '\0';
        const QString entryName = QString::fromUtf8(entry->object_name);
        catalogListsItself = catalogListsItself || entryName == QLatin1String("MSysObjects");
        if (entry->object_type == MDB_TABLE)
            tables.insert(entryName.toLower(), QByteArray(entry->object_name));
    }
    // Every Access file lists its own list of tables; one that does not
    // has lost the pages that held it.
    if (!catalogListsItself) {
        *error = QStringLiteral("the list of tables is incomplete");
        return ReadStatus::Damaged;
    }
    const QByteArray steps = tables.value(QStringLiteral("pattern_list"));
    const QByteArray pictures = tables.value(QStringLiteral("picture_list"));
    if (steps.isEmpty() || pictures.isEmpty()) {
        *error = QStringLiteral("the file holds no tables Pattern_List and Picture_List");
        return ReadStatus::NoPatternTables;
    }
    if (!readTable(mdb.get(), steps.constData(), stepColumns(), out.steps, error) ||
        !readTable(mdb.get(), pictures.constData(), pictureColumns(), out.pictures, error))
        return ReadStatus::Damaged;
    return ReadStatus::Ok;
}

} // namespace vantoro::exchange::access
