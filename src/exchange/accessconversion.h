#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace vantoro::exchange {

/// Turning a pattern list kept in an Access database (Jet 3, Jet 4 or ACE)
/// into the program's own pattern database, with the original kept beside it.
namespace access {

enum class Format { None, Jet3, Jet4, Ace };

/// What the file's first page says it is; only the header is read.
Format detect(const QString &path);
QString formatName(Format format);

/// True when this build can read Access files.
bool canRead();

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

enum class ReadStatus { Ok, NoPatternTables, Failed };
/// Reads both tables with the Access reader. `error` says why it failed.
ReadStatus readTables(const QString &path, Tables &out, QString *error);

/// A picture's bytes: an image wrapped in an OLE object header is unwrapped
/// to the image file it holds (`unwrapped` is set); anything else stays as it is.
QByteArray unwrapPicture(const QByteArray &bytes, bool *unwrapped);

enum class Step { Read, Write, Check, KeepOriginal, PutInPlace };
/// The words for a step in a message ("reading the Access file").
QString stepName(Step step);

struct Report {
    bool ok = false;
    bool noPatternTables = false; ///< nothing was converted and nothing changed
    Step failedStep = Step::Read;
    QString error;        ///< what failed, for the user
    QString originalName; ///< the name the Access file now has (file name only)
    int patterns = 0;
    int steps = 0;
    int pictures = 0;
    int unwrapped = 0;   ///< pictures taken out of their OLE wrapping
    QStringList skipped; ///< what was not copied, and why
};

/// The name the original will get: "Pattern List (Access).MDB", or with a
/// number when that name is taken ("Pattern List (Access 2).MDB").
QString keptName(const QString &path);

/// Tests: returns true to make the step fail before or while it runs.
using FailAt = std::function<bool(Step)>;

/// Converts the Access database `path` in place: reads both tables, writes
/// the new database under a temporary name, checks it (row counts,
/// integrity), renames the original to keptName() and the new file to
/// `path`. Any failure leaves the original where and as it was.
Report convert(const QString &path, const FailAt &failAt = {});

} // namespace access
} // namespace vantoro::exchange
