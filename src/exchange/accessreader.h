#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vantoro::exchange::access {

/// The two tables as read from the Access file, in its row order. Each row
/// holds the values of `columns` in that order; a column the file lacks is null.
struct Tables {
    QList<QVariantList>
        steps; ///< Pattern, Step, Duration, Text_Spoken, Picture_Num, Start_Sec, Var_Start_Sec
    QList<QVariantList> pictures; ///< ID, Description, Picture
};

/// The columns copied, in the order of Tables' rows.
QStringList stepColumns();
QStringList pictureColumns();

enum class ReadStatus {
    Ok,
    NoPatternTables, ///< a sound Access file without the two tables
    Damaged,         ///< cut short, or its structure cannot be read
    Failed,          ///< the file could not be opened, or this build has no reader
};

/// Reads both tables with the Access reader. `error` says why it did not.
/// Runs only in the conversion program: the library it uses may crash or
/// hang on a damaged file.
ReadStatus readTables(const QString &path, Tables &out, QString *error);

/// The size of the file's pages by its header (2048 for Jet 3, 4096 after),
/// 0 when the header is not an Access one.
int pageSize(const QByteArray &header);

} // namespace vantoro::exchange::access
