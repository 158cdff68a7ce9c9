// Without an Access reader in this build: Access files are recognised but not read.
#include "exchange/accessreader.h"

namespace vantoro::exchange::access {

ReadStatus readTables(const QString &, Tables &out, QString *error)
{
    out = Tables();
    *error = QStringLiteral("this build of Vantoro cannot read Access databases");
    return ReadStatus::Failed;
}

} // namespace vantoro::exchange::access
