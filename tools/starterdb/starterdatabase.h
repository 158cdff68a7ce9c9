#pragma once

#include <QString>

namespace vantoro::tools {

/// Builds the starter "Pattern List.MDB": runs the SQL script on a new
/// SQLite file and stores a diagram picture for every row of Picture_List,
/// drawn from the figure its description names.
class StarterDatabase
{
public:
    /// Writes the database to `output`, replacing the file there only when
    /// everything succeeded. Returns false and sets `error` otherwise: the
    /// script fails, a picture's description names no figure we can draw, or
    /// a step points at a picture number that has no row.
    static bool build(const QString &scriptPath, const QString &output, QString *error);
};

} // namespace vantoro::tools
