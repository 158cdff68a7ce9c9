#pragma once

#include <QString>

namespace vantoro::patterncore {

/// Every failure the pattern caller can report, with its stable number. The
/// load sequence shows them as "number - description"; the data sources keep
/// the last one for their caller.
namespace patternerror {

enum Code : int {
    // The settings file "RC Pattern Settings.txt".
    SettingsFileEmpty = 1101,
    SettingsFileUnreadable = 1102,
    SettingsFieldMissing = 1103,
    SettingsFieldNotNumber = 1104,
    SettingsFieldNotTruthValue = 1105,
    SettingsValueOutOfRange = 1106,
    SpeedOutOfRange = 1107,
    // The pattern database and its data sources.
    DatabaseNameNotSet = 1201,
    DatabaseNotFound = 1202,
    DatabaseCannotOpen = 1203,
    NotADatabase = 1204,
    TableMissing = 1205,
    ColumnMissing = 1206,
    QueryFailed = 1207,
    RecordSourceNotSet = 1208,
    NoRecordSet = 1209,
    NoCurrentRow = 1210,
    FieldNotFound = 1211,
    NotUpdatable = 1212,
    NotInEditMode = 1213,
    UpdateFailed = 1214,
    DatabaseBusy = 1215,
    DatabaseReadOnly = 1216,
    TransactionFailed = 1217,
    DatabaseGone = 1218,
    // The pattern selector.
    NullPatternName = 1301,
};

/// One failure: its number and a description a user can act on.
struct Failure {
    int number = 0;
    QString description;

    /// True when this holds a failure.
    bool isFailure() const { return number != 0; }
    /// "number - description", the text of the load sequence's message box.
    QString message() const;
};

/// The failure `code`, its description filled with `detail` (and `detail2`)
/// where it names them.
Failure make(Code code, const QString &detail = QString(), const QString &detail2 = QString());

} // namespace patternerror
} // namespace vantoro::patterncore
