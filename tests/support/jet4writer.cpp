#include "jet4writer.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace vantoro::test::jet4 {

namespace {

constexpr int PageSize = 4096;
constexpr int DataHeader = 14; // type, 1, free space, owner, stamp, row count
constexpr int InlineLimit = 256;
constexpr int ChunkSize = PageSize - DataHeader - 2 - 4;

void put16(QByteArray &b, int at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}
void put32(QByteArray &b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}
QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    put16(b, 0, v);
    return b;
}
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    put32(b, 0, v);
    return b;
}
QByteArray ucs2(const QString &s)
{
    QByteArray b;
    for (QChar c : s)
        b += le16(c.unicode());
    return b;
}

bool isFixed(Type t)
{
    return t != Type::Text && t != Type::Ole && t != Type::Memo;
}
int fixedSize(Type t)
{
    switch (t) {
    case Type::Integer:
        return 2;
    case Type::Long:
    case Type::Single:
        return 4;
    case Type::Double:
        return 8;
    default:
        return 0;
    }
}

void rc4(QByteArray &data, int from, int length, const QByteArray &key)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = uchar(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + uchar(key.at(i % key.size()))) & 0xff;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        data[from + n] = char(uchar(data.at(from + n)) ^ s[(s[i] + s[j]) & 0xff]);
    }
}

/// The pages of the file; new pages are appended and keep their numbers.
struct File {
    QList<QByteArray> pages;
    int add(const QByteArray &page)
    {
        pages << page;
        return int(pages.size()) - 1;
    }
};

/// A data page of `owner` (a table's definition page, or "LVAL" for long values) with `rows`.
QByteArray dataPage(quint32 owner, const QList<QByteArray> &rows)
{
    QByteArray p(PageSize, '\0');
    p[0] = 0x01;
    p[1] = 0x01;
    put32(p, 4, owner);
    put16(p, 12, quint16(rows.size()));
    int end = PageSize;
    for (int i = 0; i < rows.size(); ++i) {
        const int start = end - int(rows.at(i).size());
        memcpy(p.data() + start, rows.at(i).constData(), size_t(rows.at(i).size()));
        put16(p, DataHeader + 2 * i, quint16(start));
        end = start;
    }
    put16(p, 2, quint16(end - DataHeader - 2 * rows.size()));
    return p;
}

/// A long value as its 12-byte field, the value inline or on new long-value pages.
QByteArray longValue(File &file, const QByteArray &value)
{
    if (value.size() <= InlineLimit)
        return le32(quint32(value.size()) | 0x80000000u) + le32(0) + le32(0) + value;
    // A chain of pages, each row starting with the next row's page and row (0: the last).
    const int chunks = int((value.size() + ChunkSize - 1) / ChunkSize);
    const int first = int(file.pages.size());
    for (int i = 0; i < chunks; ++i) {
        const quint32 next = i + 1 < chunks ? quint32(first + i + 1) << 8 : 0;
        file.add(
            dataPage(0x4C41564C /* "LVAL" */, {le32(next) + value.mid(qsizetype(i) * ChunkSize, ChunkSize)}));
    }
    return le32(quint32(value.size())) + le32(quint32(first) << 8) + le32(0);
}

QByteArray encode(File &file, const Column &c, const QVariant &v)
{
    QByteArray b;
    switch (c.type) {
    case Type::Integer:
        return le16(quint16(qint16(v.toInt())));
    case Type::Long:
        return le32(quint32(qint32(v.toInt())));
    case Type::Single: {
        const float f = v.toFloat();
        quint32 bits;
        memcpy(&bits, &f, 4);
        return le32(bits);
    }
    case Type::Double: {
        const double d = v.toDouble();
        quint64 bits;
        memcpy(&bits, &d, 8);
        b.resize(8);
        qToLittleEndian(bits, b.data());
        return b;
    }
    case Type::Text:
        return ucs2(v.toString().left(c.textChars));
    case Type::Memo:
        return longValue(file, ucs2(v.toString()));
    case Type::Ole:
        return longValue(file, v.toByteArray());
    }
    return b;
}

/// One row: column count, fixed values, variable values, their offsets
/// (last first) after the end offset, the variable count and the null mask.
QByteArray row(File &file, const QList<Column> &columns, const QVariantList &values)
{
    const int n = int(columns.size());
    QByteArray fixed;
    QByteArray variable;
    QList<quint16> offsets;
    QByteArray nulls((n + 7) / 8, '\0');
    int fixedLength = 0;
    for (const Column &c : columns)
        fixedLength += fixedSize(c.type);
    const int variableStart = 2 + fixedLength;
    for (int i = 0; i < n; ++i) {
        const Column &c = columns.at(i);
        const QVariant v = i < values.size() ? values.at(i) : QVariant();
        if (!v.isNull())
            nulls[i / 8] = char(uchar(nulls.at(i / 8)) | (1u << (i % 8)));
        if (isFixed(c.type)) {
            fixed += v.isNull() ? QByteArray(fixedSize(c.type), '\0') : encode(file, c, v);
        } else {
            offsets << quint16(variableStart + variable.size());
            if (!v.isNull())
                variable += encode(file, c, v);
        }
    }
    QByteArray r = le16(quint16(n)) + fixed + variable;
    if (!offsets.isEmpty()) {
        r += le16(quint16(variableStart + variable.size())); // end of the variable values
        for (qsizetype i = offsets.size() - 1; i >= 0; --i)
            r += le16(offsets.at(i));
        r += le16(quint16(offsets.size()));
    }
    return r + nulls;
}

/// A table definition page.
QByteArray definitionPage(const QList<Column> &columns, int rows, bool system, quint32 usedMap,
                          quint32 freeMap)
{
    QByteArray p(63, '\0');
    p[0] = 0x02;
    p[1] = 0x01;
    put32(p, 12, 1625);
    put32(p, 16, quint32(rows));
    p[40] = char(system ? 0x53 : 0x4E);
    int variable = 0;
    for (const Column &c : columns)
        variable += isFixed(c.type) ? 0 : 1;
    put16(p, 41, quint16(columns.size()));
    put16(p, 43, quint16(variable));
    put16(p, 45, quint16(columns.size()));
    put32(p, 55, usedMap);
    put32(p, 59, freeMap);
    int fixedOffset = 0;
    int variableIndex = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const Column &c = columns.at(i);
        QByteArray e(25, '\0');
        e[0] = char(c.type);
        put32(e, 1, 1625);
        put16(e, 5, quint16(i));
        put16(e, 9, quint16(i));
        if (c.type == Type::Text || c.type == Type::Memo)
            put16(e, 11, 0x0409);
        if (isFixed(c.type)) {
            e[15] = 0x03;
            put16(e, 21, quint16(fixedOffset));
            put16(e, 23, quint16(fixedSize(c.type)));
            fixedOffset += fixedSize(c.type);
        } else {
            e[15] = 0x02;
            put16(e, 7, quint16(variableIndex++));
            put16(e, 23, quint16(c.type == Type::Text ? 2 * c.textChars : 0));
        }
        p += e;
    }
    for (const Column &c : columns)
        p += le16(quint16(2 * c.name.size())) + ucs2(c.name);
    p += le16(0xFFFF);
    put32(p, 8, quint32(p.size() - 8));
    put16(p, 2, quint16(PageSize - p.size() - 8));
    p.resize(PageSize, '\0');
    return p;
}

/// A page-usage map. Type 0 holds the bitmap itself, here for the first
/// 512 pages; a table with a page past them gets a map of type 1, which
/// lists pages of its own that each hold the bits of (PageSize - 4) * 8 pages.
QByteArray usageMap(File &file, const QList<int> &pages)
{
    constexpr int InlineBits = 64 * 8;
    int last = -1;
    for (int page : pages)
        last = std::max(last, page);
    if (last < InlineBits) {
        QByteArray m(1 + 4 + InlineBits / 8, '\0');
        for (int page : pages)
            m[5 + page / 8] = char(uchar(m.at(5 + page / 8)) | (1u << (page % 8)));
        return m;
    }
    constexpr int BitsPerPage = (PageSize - 4) * 8;
    const int mapPages = last / BitsPerPage + 1;
    QList<QByteArray> bitmaps(mapPages, QByteArray(PageSize, '\0'));
    for (QByteArray &b : bitmaps) {
        b[0] = 0x05; // a page of usage bits
        b[1] = 0x01;
    }
    for (int page : pages) {
        QByteArray &b = bitmaps[page / BitsPerPage];
        const int bit = page % BitsPerPage;
        b[4 + bit / 8] = char(uchar(b.at(4 + bit / 8)) | (1u << (bit % 8)));
    }
    QByteArray m(1, '\x01');
    for (const QByteArray &b : std::as_const(bitmaps))
        m += le32(quint32(file.add(b)));
    return m;
}

/// Puts `rows` on as many data pages of `owner` as they need.
QList<int> addRows(File &file, quint32 owner, const QList<Column> &columns, const QList<QVariantList> &rows)
{
    QList<int> pages;
    QList<QByteArray> onPage;
    int used = DataHeader;
    const auto flush = [&] {
        if (onPage.isEmpty())
            return;
        pages << file.add(dataPage(owner, onPage));
        onPage.clear();
        used = DataHeader;
    };
    for (const QVariantList &values : rows) {
        const QByteArray r = row(file, columns, values);
        if (used + r.size() + 2 > PageSize)
            flush();
        onPage << r;
        used += int(r.size()) + 2;
    }
    flush();
    return pages;
}

} // namespace

QByteArray write(const QList<Table> &tables)
{
    File file;
    // Page 0: the database definition; its block from 0x18 is RC4-scrambled.
    QByteArray header(PageSize, '\0');
    header[1] = 0x01;
    memcpy(header.data() + 4, "Standard Jet DB\0", 16);
    header[0x14] = 0x01; // Jet 4
    put16(header, 0x3C, 1252);
    rc4(header, 0x18, 128, QByteArray("\xC7\xDA\x39\x6B", 4));
    file.add(header);
    file.add(QByteArray(PageSize, '\0')); // 1: the usage maps, written last
    file.add(QByteArray(PageSize, '\0')); // 2: the catalog's definition

    const QList<Column> catalogColumns = {
        {QStringLiteral("Id"), Type::Long},        {QStringLiteral("ParentId"), Type::Long},
        {QStringLiteral("Name"), Type::Text, 128}, {QStringLiteral("Type"), Type::Integer},
        {QStringLiteral("Flags"), Type::Long},     {QStringLiteral("LvProp"), Type::Ole}};
    QList<int> definitionPages;
    for (qsizetype i = 0; i < tables.size(); ++i)
        definitionPages << file.add(QByteArray(PageSize, '\0'));

    QList<QByteArray> maps;
    const auto mapRow = [&maps, &file](const QList<int> &pages) {
        maps << usageMap(file, pages);
        return quint32(1 << 8 | (maps.size() - 1));
    };
    QList<QVariantList> catalogRows;
    catalogRows << QVariantList{2, 0, QStringLiteral("MSysObjects"), 1, qint64(0x80000002)};
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const Table &t = tables.at(i);
        const QList<int> pages = addRows(file, quint32(definitionPages.at(i)), t.columns, t.rows);
        const quint32 used = mapRow(pages);
        const quint32 free = mapRow({});
        file.pages[definitionPages.at(i)] = definitionPage(t.columns, int(t.rows.size()), false, used, free);
        catalogRows << QVariantList{definitionPages.at(i), 0, t.name, 1, 0};
    }
    const QList<int> catalogPages = addRows(file, 2, catalogColumns, catalogRows);
    const quint32 used = mapRow(catalogPages);
    const quint32 free = mapRow({});
    file.pages[2] = definitionPage(catalogColumns, int(catalogRows.size()), true, used, free);
    file.pages[1] = dataPage(0, maps);

    QByteArray out;
    for (const QByteArray &p : std::as_const(file.pages))
        out += p;
    return out;
}

QByteArray oleWrapped(const QByteArray &image, const QByteArray &className)
{
    const QByteArray name = "Bitmap Image";
    QByteArray ole;
    const int headerSize = 20 + int(name.size()) + 1 + int(className.size()) + 1;
    ole += le16(0x1C15) + le16(quint16(headerSize)) + le32(2) + le16(quint16(name.size() + 1)) +
           le16(quint16(className.size() + 1)) + le16(20) + le16(quint16(20 + name.size() + 1)) +
           le32(0xFFFFFFFF);
    ole += name + '\0' + className + '\0';
    // The OLE 1.0 stream: version, embedded, class, topic, item, native data.
    ole +=
        le32(0x0501) + le32(2) + le32(quint32(className.size() + 1)) + className + '\0' + le32(0) + le32(0);
    ole += le32(quint32(image.size())) + image;
    // A presentation that is left out.
    ole += le32(0x0501) + le32(0);
    return ole;
}

} // namespace vantoro::test::jet4
