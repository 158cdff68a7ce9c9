#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace vantoro::exchange {

/// Turning a pattern list kept in an Access database (Jet 3, Jet 4 or ACE)
/// into the program's own pattern database, with the original kept beside it.
///
/// The Access file is read by a program of its own (vantoro-convert, see
/// accessconvert.h), so that a file that crashes, hangs or floods the reader
/// takes only that program down. This part holds what the program itself
/// needs: recognising the file, the names of the files a conversion uses,
/// the report, and finding a conversion that was cut short.
namespace access {

enum class Format { None, Jet3, Jet4, Ace };

/// What the file's first page says it is; only the header is read.
Format detect(const QString &path);
/// The same for the file's first bytes (at least 0x18 of them).
Format detectHeader(const QByteArray &head);
QString formatName(Format format);

/// True when this build can read Access files.
bool canRead();

/// A picture's bytes: an image wrapped in an OLE object header is unwrapped
/// to the image file it holds (`unwrapped` is set); anything else stays as it is.
QByteArray unwrapPicture(const QByteArray &bytes, bool *unwrapped);

/// The steps of a conversion, in their order.
enum class Step { Read, Write, Check, KeepOriginal, PutInPlace, Finish };
/// The words for a step in a message ("reading the Access file").
QString stepName(Step step);

struct Report {
    bool ok = false;
    bool noPatternTables = false; ///< nothing was converted and nothing changed
    bool damaged = false;         ///< the reader could not make sense of the file, or gave up on it
    bool cancelled = false;
    Step failedStep = Step::Read;
    QString error;        ///< what failed, for the user
    QString originalName; ///< the name the Access file now has (file name only)
    int patterns = 0;
    int steps = 0;
    int pictures = 0;
    int unwrapped = 0;   ///< pictures taken out of their OLE wrapping
    QStringList skipped; ///< what was not copied, and why

    /// The report as the conversion program hands it over (one line of JSON).
    QByteArray toJson() const;
    /// The report read back; false when `json` is not one.
    static bool fromJson(const QByteArray &json, Report *out);
};

/// The name the original will get: "Pattern List (Access).MDB", or with a
/// number when that name is taken ("Pattern List (Access 2).MDB").
QString keptName(const QString &path);

/// The files beside the pattern database `path` that a conversion uses.
struct WorkFiles {
    explicit WorkFiles(const QString &path);
    QString database;  ///< "Pattern List.MDB": the Access original, later the converted database
    QString temporary; ///< the converted database until it is put in place
    QString journal;   ///< written before the original gets its second name: that name
    QString lock;      ///< held by the program that converts
};

/// What was found of a conversion that was cut short, and what became of it.
struct Recovery {
    enum class Outcome { Nothing, Finished, Undone, Failed };
    Outcome outcome = Outcome::Nothing;
    QString originalName; ///< Finished: where the Access original is kept
    QString error;        ///< Failed: what could not be done
};

/// Looks for the traces of a conversion that did not end (a program killed,
/// a power cut) and finishes it when the converted database was complete,
/// or else undoes it, so that "Pattern List.MDB" is either the converted
/// database or the Access original again. Call it while holding the lock.
Recovery recover(const QString &path);

/// True when a converted database's first bytes say it is one (an SQLite file).
bool looksConverted(const QString &path);

/// Tests: called at the start of each step (and once more after the
/// original's name is recorded); returns true to make that step fail.
using FailAt = std::function<bool(Step)>;

} // namespace access
} // namespace vantoro::exchange
