#pragma once

#include "patterncore/patternschema.h"

#include <QString>

/// The record sources of the pattern caller's data sources. The bracketed
/// names are those of databases made for other engines; SQLite reads them.
namespace vantoro::queries {

inline const QString DistinctNames = QStringLiteral("SELECT DISTINCT [%1] FROM [%2] ORDER BY [%1]")
                                         .arg(schema::steps::Pattern, schema::StepsTable);
inline const QString AllSteps = QStringLiteral("SELECT * FROM [%1] ORDER BY [%2],[%3]")
                                    .arg(schema::StepsTable, schema::steps::Pattern, schema::steps::Step);
/// One pattern's steps; the name is bound to the "?", never written into the text.
inline const QString OnePatternSteps =
    QStringLiteral("SELECT * FROM [%1] WHERE [%2]=? ORDER BY [%2],[%3]")
        .arg(schema::StepsTable, schema::steps::Pattern, schema::steps::Step);
inline const QString PictureLibrary =
    QStringLiteral("SELECT * FROM [%1] ORDER BY [%2]").arg(schema::PicturesTable, schema::pictures::Id);

/// The one-picture query for a 16-bit picture number (digits, "-" when negative).
inline QString onePicture(qint16 pictureNumber)
{
    return QStringLiteral("SELECT * FROM [%1] WHERE [%2]= ")
               .arg(schema::PicturesTable, schema::pictures::Id) +
           QString::number(pictureNumber);
}

/// The database file's name in the program's folder.
inline const QString DatabaseFileName = QStringLiteral("Pattern List.MDB");

} // namespace vantoro::queries
