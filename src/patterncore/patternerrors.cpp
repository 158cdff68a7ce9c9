#include "patterncore/patternerrors.h"

namespace vantoro::patterncore::patternerror {

namespace {

// The one list of descriptions; %1 is the detail the caller gives.
QString describe(Code code)
{
    switch (code) {
    case SettingsFileEmpty:
        return QStringLiteral(
            "The settings file \"%1\" is empty; the window keeps its initial place and options.");
    case SettingsFileUnreadable:
        return QStringLiteral("The settings file \"%1\" cannot be read.");
    case SettingsFieldMissing:
        return QStringLiteral("The settings line has no field %1; that setting keeps its value.");
    case SettingsFieldNotNumber:
        return QStringLiteral("Field %1 of the settings line is not a number; that setting keeps its value.");
    case SettingsFieldNotTruthValue:
        return QStringLiteral(
            "Field %1 of the settings line is not True, False or a number; that setting keeps its value.");
    case SettingsValueOutOfRange:
        return QStringLiteral(
            "Field %1 of the settings line holds %2, which is out of range; that setting keeps its value.");
    case SpeedOutOfRange:
        return QStringLiteral(
            "The stored speed %1% is out of range (-100% to 95%); the speed slider keeps its place.");
    case DatabaseNameNotSet:
        return QStringLiteral("No database file has been named for the data source.");
    case DatabaseNotFound:
        return QStringLiteral("The pattern database \"%1\" was not found.");
    case DatabaseCannotOpen:
        return QStringLiteral("The pattern database \"%1\" cannot be opened.");
    case NotADatabase:
        return QStringLiteral(
            "The file \"%1\" is not a pattern database this program can read (it is not an SQLite file).");
    case TableMissing:
        return QStringLiteral("The pattern database has no table %1.");
    case ColumnMissing:
        return QStringLiteral("The pattern database has no field %1.");
    case QueryFailed:
        return QStringLiteral("The pattern database could not run the query: %1");
    case RecordSourceNotSet:
        return QStringLiteral("The data source has no query to open.");
    case NoRecordSet:
        return QStringLiteral("The pattern database is not open, so its records cannot be read.");
    case NoCurrentRow:
        return QStringLiteral("There is no current record.");
    case FieldNotFound:
        return QStringLiteral("The record set has no field %1.");
    case NotUpdatable:
        return QStringLiteral("The record set cannot be changed.");
    case NotInEditMode:
        return QStringLiteral("The current record is not being edited.");
    case UpdateFailed:
        return QStringLiteral("The change could not be saved: %1");
    case DatabaseBusy:
        return QStringLiteral("The pattern database is locked by another program; try again.");
    case DatabaseReadOnly:
        return QStringLiteral("The pattern database is read-only; changes cannot be saved.");
    case DatabaseGone:
        return QStringLiteral("The pattern database \"%1\" has been deleted or moved while the window was "
                              "open; changes cannot be saved.");
    case TransactionFailed:
        return QStringLiteral("The changes could not be saved together: %1");
    case NullPatternName:
        return QStringLiteral("A pattern without a name (an empty Pattern field) cannot be listed.");
    }
    return QStringLiteral("Unknown failure.");
}

} // namespace

QString Failure::message() const
{
    return QString::number(number) + QStringLiteral(" - ") + description;
}

Failure make(Code code, const QString &detail, const QString &detail2)
{
    QString text = describe(code);
    if (text.contains(QLatin1String("%2")))
        text = text.arg(detail, detail2);
    else if (text.contains(QLatin1String("%1")))
        text = text.arg(detail);
    return {int(code), text};
}

} // namespace vantoro::patterncore::patternerror
