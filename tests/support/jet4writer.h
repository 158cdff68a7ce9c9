#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace vantoro::test::jet4 {

/// Column types of an Access 2000 (Jet 4) table, as the file numbers them.
enum class Type : quint8 {
    Integer = 0x03,
    Long = 0x04,
    Single = 0x06,
    Double = 0x07,
    Text = 0x0A,
    Ole = 0x0B,
    Memo = 0x0C
};

struct Column {
    QString name;
    Type type = Type::Text;
    int textChars = 50; ///< Text: the most characters a value may have
};

struct Table {
    QString name;
    QList<Column> columns;
    QList<QVariantList> rows; ///< null QVariants are null values
};

/// The bytes of an unencrypted Jet 4 database holding `tables`: the system
/// catalog, each table's definition, its rows on data pages and long values
/// (memo, OLE) inline or on chains of long-value pages. No indexes. For tests
/// of readers only; it writes nothing a reader does not need.
QByteArray write(const QList<Table> &tables);

/// An image file wrapped as Access stores a bitmap in an OLE Object field:
/// the OLE header, then the OLE 1.0 stream of class `className` whose native
/// data is the file.
QByteArray oleWrapped(const QByteArray &image, const QByteArray &className = "PBrush");

} // namespace vantoro::test::jet4
