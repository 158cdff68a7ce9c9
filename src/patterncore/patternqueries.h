#pragma once

#include <QString>

/// The record sources of the pattern caller's data sources. The bracketed
/// names are those of databases made for other engines; SQLite reads them.
namespace vantoro::queries {

inline const QString DistinctNames =
    QStringLiteral("SELECT DISTINCT [Pattern] FROM [Pattern_List] ORDER BY [Pattern]");
inline const QString AllSteps = QStringLiteral("SELECT * FROM [Pattern_List] ORDER BY [Pattern],[Step]");
/// One pattern's steps; the name is bound to the "?", never written into the text.
inline const QString OnePatternSteps =
    QStringLiteral("SELECT * FROM [Pattern_List] WHERE [Pattern]=? ORDER BY [Pattern],[Step]");
inline const QString PictureLibrary = QStringLiteral("SELECT * FROM [Picture_List] ORDER BY [ID]");

/// The one-picture query for a 16-bit picture number (digits, "-" when negative).
inline QString onePicture(qint16 pictureNumber)
{
    return QStringLiteral("SELECT * FROM [Picture_List] WHERE [ID]= ") + QString::number(pictureNumber);
}

/// The database file's name in the program's folder.
inline const QString DatabaseFileName = QStringLiteral("Pattern List.MDB");

} // namespace vantoro::queries
