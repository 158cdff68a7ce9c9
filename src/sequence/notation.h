#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace vantoro::sequence {

/// One figure of a sequence written in the letter notation pilots share
/// (base-figure letters with roll digits before, between and after them),
/// turned into what the caller needs.
struct SequenceFigure {
    int number = 0;     ///< 1 for the first figure of the line (drawing instructions do not count)
    QString notation;   ///< the figure as written, drawing marks included
    QString script;     ///< the figure script it is drawn from (see aresti/figurescript.h)
    QString call;       ///< what is spoken: the family first, then what is flown on each line
    double seconds = 0; ///< estimated time the figure takes
    bool entryInverted = false;
    bool exitInverted = false;
    int rolls = 0; ///< rolls, snaps and spins flown (each element of a line counts once)
    int snaps = 0;
    int spins = 0;
};

/// The figures of one sequence line, and where neighbours do not join.
struct ReadResult {
    bool ok = false;
    /// Why the line was refused, naming the figure and its token
    /// ("figure 7, '2ita3': ...").
    QString error;
    QVector<SequenceFigure> figures;
    /// "figures 3 and 4 do not join: ..." for each pair whose attitudes differ.
    QStringList joinProblems;
};

/// The most figures one line may hold, and the longest line read.
constexpr int MaxFigures = 200;
constexpr qsizetype MaxLineLength = 20000;
/// A call has at most this many words, so that it is said within the
/// run-in to its figure; words are said at about this rate.
constexpr int MaxCallWords = 14;
constexpr double WordsPerSecond = 2.3;

/// Reads a whole line: figures separated by blanks, drawing instructions
/// among them recognised and skipped.
ReadResult readLine(const QString &line);

/// Reads one figure ("2b24-"). Returns false and sets `error` (without the
/// figure's number) when it cannot be read or drawn.
bool readFigure(const QString &notation, SequenceFigure *out, QString *error);

/// True when `token` is a drawing instruction, not a figure: "5%", "(3,0)",
/// "[0,26]", ">", "^", "/", "~", a "comment" or "@A" label, an entry mark.
bool isDrawingInstruction(const QString &token);

/// The line split into its tokens at blanks outside quoted comments.
QStringList tokens(const QString &line);

} // namespace vantoro::sequence
