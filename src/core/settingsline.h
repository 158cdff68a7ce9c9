#pragma once

#include <QtGlobal>

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>
#include <tuple>
#include <type_traits>

/// Reading a one-line settings file by its table. The line is split at every
/// ","; field n (counted from 1) is read by the n-th column of the file's
/// table, which names the field's read form and where its value goes. Fields
/// past the table are ignored. Both settings files read their line here and
/// decide themselves what to make of a field that gave no value.
namespace vantoro::core::settingsline {

/// Why a field gave no value.
enum class Fault {
    Missing,       ///< the line ends before the field
    NotTruthValue, ///< a truth field holds neither "True"/"False" nor a number
    NotNumber,     ///< a number field holds no number
    OutOfRange,    ///< the field is a number its setting cannot hold
};

/// A field that gave no value.
struct Problem {
    int field = 0; ///< counted from 1
    Fault fault = Fault::Missing;
    QString text; ///< the field as written, blanks around it removed (empty when missing)
    bool operator==(const Problem &o) const { return field == o.field && fault == o.fault && text == o.text; }
};

/// The read forms of the fields; each names the type of the value it gives.
namespace form {
template <typename T> struct Giving {
    using Value = T;
};
/// The number at the start of the field, 0 when it starts with none, rounded to 32 bits.
struct Leading : Giving<qint32> {
};
/// The whole field a number, rounded to 32 bits.
struct Int32 : Giving<qint32> {
};
/// The whole field a number, rounded to 16 bits.
struct Int16 : Giving<qint16> {
};
/// The whole field a number, in single precision.
struct Single : Giving<float> {
};
/// The whole field a number in single precision that rounds to a whole,
/// non-negative 32-bit number (a window size).
struct Size : Giving<int> {
};
/// "True" or "False" in any case, or a number (0 false, anything else true).
struct Truth : Giving<bool> {
};
} // namespace form

/// Reads one field's text by a form: the value goes to `value`, or the fault
/// says why there is none.
std::optional<Fault> readField(form::Leading, const QString &text, qint32 &value);
std::optional<Fault> readField(form::Int32, const QString &text, qint32 &value);
std::optional<Fault> readField(form::Int16, const QString &text, qint16 &value);
std::optional<Fault> readField(form::Single, const QString &text, float &value);
std::optional<Fault> readField(form::Size, const QString &text, int &value);
std::optional<Fault> readField(form::Truth, const QString &text, bool &value);

/// One column of a file's table: the member of `Fields` that receives the
/// field's value, read by `ReadForm`.
template <typename ReadForm, typename Fields> struct Column {
    using Form = ReadForm;
    std::optional<typename ReadForm::Value> Fields::*slot;
};

/// The column for `slot` read by `ReadForm`; the slot's type must match the form's value.
template <typename ReadForm, typename Fields>
constexpr Column<ReadForm, Fields> column(std::optional<typename ReadForm::Value> Fields::*slot)
{
    return {slot};
}

/// Reads `line` by `table` (a tuple of columns, in field order) into
/// `fields`. A field that gives no value leaves its member as it was and is
/// returned as a problem; problems come in field order.
template <typename Fields, typename... Columns>
QVector<Problem> read(const QString &line, const std::tuple<Columns...> &table, Fields &fields)
{
    const QStringList texts = line.split(QLatin1Char(','));
    QVector<Problem> problems;
    int field = 0;
    auto readColumn = [&](const auto &column) {
        ++field;
        if (field > texts.size()) {
            problems.append({field, Fault::Missing, QString()});
            return;
        }
        using Form = typename std::decay_t<decltype(column)>::Form;
        const QString &text = texts.at(field - 1);
        typename Form::Value value{};
        if (const auto fault = readField(Form{}, text, value))
            problems.append({field, *fault, text.trimmed()});
        else
            fields.*column.slot = value;
    };
    std::apply([&](const auto &...columns) { (readColumn(columns), ...); }, table);
    return problems;
}

} // namespace vantoro::core::settingsline
