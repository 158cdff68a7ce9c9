#include "patterncore/datasourcequery.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaType>
#include <QRegularExpression>

namespace vantoro::datasourcequery {

namespace {

/// SQLite's rule for a column that keeps what it is given as it is: a declared
/// type naming BLOB, or none.
bool hasBlobAffinity(const QString &declaredType)
{
    return declaredType.isEmpty() || declaredType.contains(QLatin1String("BLOB"));
}

} // namespace

std::optional<UpdatableSelect> updatableSelect(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral(
            R"(^(\s*SELECT\s+)\*\s+FROM\s+(\[[^\]]+\]|[A-Za-z_][A-Za-z0-9_]*)(\s+(WHERE|ORDER)\b.*)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch())
        return std::nullopt;
    QString table = m.captured(2);
    if (table.startsWith(QLatin1Char('[')))
        table = table.mid(1, table.size() - 2);
    return UpdatableSelect{m.captured(1), table, sql.mid(m.capturedEnd(1) + 1)};
}

QString selectDeferringLargeValues(const UpdatableSelect &select, const QStringList &columns,
                                   const QHash<QString, QString> &types, qint64 deferredBytes,
                                   QVector<int> *deferredColumns)
{
    QStringList spelt{QStringLiteral("rowid")};
    QStringList sizes;
    const QString large = QStringLiteral("typeof(%1)='blob' AND length(%1)>%2");
    for (int i = 0; i < columns.size(); ++i) {
        const QString name = quotedIdentifier(columns.at(i));
        if (!hasBlobAffinity(types.value(columns.at(i)))) {
            spelt << name;
            continue;
        }
        const QString isLarge = large.arg(name, QString::number(deferredBytes));
        spelt << QStringLiteral("CASE WHEN %1 THEN NULL ELSE %2 END AS %2").arg(isLarge, name);
        sizes << QStringLiteral("CASE WHEN %1 THEN length(%2) END").arg(isLarge, name);
        deferredColumns->append(i);
    }
    return select.head + (spelt + sizes).join(QStringLiteral(", ")) + select.tail;
}

QString bracketed(const QString &name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QString quotedIdentifier(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QVariant normalized(const QVariant &v)
{
    if (v.isNull())
        return v;
    switch (v.typeId()) {
    case QMetaType::Float:
        return QVariant(v.toDouble());
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return QVariant(v.toInt());
    default:
        return v;
    }
}

} // namespace vantoro::datasourcequery
