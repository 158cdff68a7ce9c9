#pragma once

#include <QString>

/// The pattern database as the program uses it: its tables, their fields,
/// the statements that make them, and the limits of a step's numbers. Every
/// query names the tables and fields through these.
namespace vantoro::schema {

/// One row per step of a pattern.
inline const QString StepsTable = QStringLiteral("Pattern_List");
/// One row per diagram picture.
inline const QString PicturesTable = QStringLiteral("Picture_List");
/// Beside the pictures: the figure script each diagram was drawn from.
/// Older databases have no such table.
inline const QString ScriptsTable = QStringLiteral("Figure_Script");

/// The fields of the steps table.
namespace steps {
inline const QString Pattern = QStringLiteral("Pattern");
inline const QString Step = QStringLiteral("Step");
inline const QString Duration = QStringLiteral("Duration");
inline const QString TextSpoken = QStringLiteral("Text_Spoken");
inline const QString PictureNum = QStringLiteral("Picture_Num");
inline const QString StartSec = QStringLiteral("Start_Sec");
inline const QString VarStartSec = QStringLiteral("Var_Start_Sec");
} // namespace steps

/// The fields of the pictures table.
namespace pictures {
inline const QString Id = QStringLiteral("ID");
inline const QString Description = QStringLiteral("Description");
inline const QString Picture = QStringLiteral("Picture");
} // namespace pictures

/// The fields of the scripts table.
namespace scripts {
inline const QString PictureId = QStringLiteral("Picture_ID");
inline const QString Script = QStringLiteral("Script");
} // namespace scripts

/// The statements that make the tables of a new database.
inline const QString CreateStepsTable =
    QStringLiteral("CREATE TABLE Pattern_List (Pattern TEXT, Step INTEGER, Duration REAL, Text_Spoken TEXT, "
                   "Picture_Num INTEGER, Start_Sec REAL, Var_Start_Sec REAL)");
inline const QString CreatePicturesTable =
    QStringLiteral("CREATE TABLE Picture_List (ID INTEGER, Description TEXT, Picture BLOB)");
/// Made on the first save of a script, so that a database nothing is saved to stays as it was.
inline const QString CreateScriptsTable =
    QStringLiteral("CREATE TABLE IF NOT EXISTS Figure_Script (Picture_ID INTEGER PRIMARY KEY, Script TEXT)");

/// Picture numbers (a step's Picture_Num, a picture's ID) are 16-bit whole numbers.
constexpr int SmallestPictureNumber = -32768;
constexpr int LargestPictureNumber = 32767;
/// The largest step number and duration, either way, a file brings in.
constexpr double LargestStepNumber = 1e15;
constexpr double LongestDuration = 1e9;

/// The numbers of a step, each with its limits.
enum class StepNumber {
    Step,     ///< the step's place in its pattern, any number within LargestStepNumber
    Duration, ///< seconds, any number within LongestDuration
    Picture,  ///< a picture number, whole, SmallestPictureNumber to LargestPictureNumber
};

/// What checkStep() found.
struct StepCheck {
    enum Problem {
        Fits,
        OutOfRange, ///< beyond the limits, or no finite number
        NotWhole,   ///< a picture number with a fraction
    };
    Problem problem = Fits;
    /// The problem as a user reads it after the value ("is out of range",
    /// "is not a whole number from -32768 to 32767"); empty when it fits.
    QString text;
    bool fits() const { return problem == Fits; }
};

/// Whether `value` can be the step's number `which`.
StepCheck checkStep(StepNumber which, double value);

} // namespace vantoro::schema
