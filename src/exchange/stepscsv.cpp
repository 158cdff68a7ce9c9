#include "exchange/stepscsv.h"

#include "exchange/exchangeio.h"
#include "patterncore/patternschema.h"

#include <QHash>
#include <QLocale>
#include <QStringDecoder>
#include <cmath>

namespace vantoro::exchange::csv {

namespace {

const QStringList Columns = Header.split(QLatin1Char(','));
/// More problems than this are summed up.
constexpr int MaxProblems = 20;

QString field(const QString &text, bool quoteEmpty)
{
    if (text.isEmpty())
        return quoteEmpty ? QStringLiteral("\"\"") : QString();
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.front().isSpace() ||
        text.back().isSpace()) {
        QString quoted = text;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return text;
}

QString numberText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return QString::number(v.toLongLong());
    return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
}

QString textField(const QVariant &v)
{
    return v.isNull() ? QString() : field(v.toString(), true);
}

/// One field as read: its text, whether it was quoted, where it began.
struct Cell {
    QString text;
    bool quoted = false;
    int column = 1; ///< the field's number in its record
};

struct Record {
    int line = 1; ///< where the record begins
    QList<Cell> cells;
};

} // namespace

QByteArray toBytes(const ExchangeSet &set)
{
    QString out = Header + QStringLiteral("\r\n");
    for (const Pattern &p : set.patterns) {
        for (const Step &s : p.steps) {
            out += field(p.name, true) + QLatin1Char(',') + numberText(s.step) + QLatin1Char(',') +
                   numberText(s.duration) + QLatin1Char(',') + textField(s.text) + QLatin1Char(',') +
                   numberText(s.picture) + QStringLiteral("\r\n");
        }
    }
    return out.toUtf8();
}

ReadResult fromBytes(const QByteArray &bytes)
{
    ReadResult r;
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(data);
    if (utf8.hasError()) {
        int line = 1;
        // Where the first byte sequence that is not UTF-8 lies.
        for (qsizetype i = 0, n = text.size(); i < n; ++i) {
            if (text.at(i) == QChar::ReplacementCharacter)
                break;
            if (text.at(i) == QLatin1Char('\n'))
                ++line;
        }
        r.problems << QStringLiteral("line %1: the text is not UTF-8").arg(line);
        return r;
    }

    // RFC 4180 records; a line break inside quotes belongs to the field.
    QList<Record> records;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool recordFailed = false;
    const auto problem = [&](int atLine, int column, const QString &what) {
        const QString name = column >= 1 && column <= Columns.size()
                                 ? QStringLiteral(" (%1)").arg(Columns.at(column - 1))
                                 : QString();
        r.problems << QStringLiteral("line %1, column %2%3: %4").arg(atLine).arg(column).arg(name, what);
    };
    while (i < n) {
        Record rec;
        rec.line = line;
        recordFailed = false;
        for (;;) {
            Cell cell;
            cell.column = int(rec.cells.size()) + 1;
            if (i < n && text.at(i) == QLatin1Char('"')) {
                cell.quoted = true;
                const int startLine = line;
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = text.at(i);
                    if (c == QLatin1Char('"')) {
                        if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                            cell.text += c;
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (c == QLatin1Char('\n'))
                        ++line;
                    cell.text += c;
                    ++i;
                }
                if (!closed) {
                    problem(startLine, cell.column, QStringLiteral("a quoted field is not closed"));
                    i = n;
                    recordFailed = true;
                    break;
                }
                if (i < n && text.at(i) != QLatin1Char(',') && text.at(i) != QLatin1Char('\r') &&
                    text.at(i) != QLatin1Char('\n')) {
                    problem(line, cell.column, QStringLiteral("text follows the closing quote"));
                    recordFailed = true;
                }
            } else {
                while (i < n && text.at(i) != QLatin1Char(',') && text.at(i) != QLatin1Char('\r') &&
                       text.at(i) != QLatin1Char('\n')) {
                    if (text.at(i) == QLatin1Char('"') && !recordFailed) {
                        problem(line, cell.column,
                                QStringLiteral("a quote inside a field that is not quoted"));
                        recordFailed = true;
                    }
                    cell.text += text.at(i);
                    ++i;
                }
            }
            rec.cells.append(cell);
            // Skip to the field's end after a problem.
            while (recordFailed && i < n && text.at(i) != QLatin1Char(',') && text.at(i) != QLatin1Char('\n'))
                ++i;
            if (i < n && text.at(i) == QLatin1Char(',')) {
                ++i;
                continue;
            }
            if (i < n && text.at(i) == QLatin1Char('\r'))
                ++i;
            if (i < n && text.at(i) == QLatin1Char('\n')) {
                ++i;
                ++line;
            }
            break;
        }
        const bool blank =
            rec.cells.size() == 1 && !rec.cells.front().quoted && rec.cells.front().text.isEmpty();
        if (!recordFailed && !blank)
            records.append(rec);
        if (r.problems.size() > MaxProblems)
            break;
    }

    if (records.isEmpty() || records.front().line != 1) {
        if (r.problems.isEmpty())
            r.problems << QStringLiteral("line 1: the header row \"%1\" is missing").arg(Header);
        return r;
    }
    QStringList header;
    for (const Cell &c : records.front().cells)
        header << c.text.trimmed();
    if (header != Columns) {
        r.problems.prepend(QStringLiteral("line 1: the header row must be \"%1\"").arg(Header));
        return r;
    }

    QHash<QString, qsizetype> index;
    const QLocale c = QLocale::c();
    for (qsizetype k = 1; k < records.size(); ++k) {
        const Record &rec = records.at(k);
        if (rec.cells.size() != Columns.size()) {
            problem(
                rec.line, int(qMin(rec.cells.size(), Columns.size())) + 1,
                QStringLiteral("%1 fields, where %2 are expected").arg(rec.cells.size()).arg(Columns.size()));
            continue;
        }
        const auto number = [&](const Cell &cell, QVariant &out, schema::StepNumber which) {
            const QString t = cell.text.trimmed();
            if (t.isEmpty() && !cell.quoted) {
                out = QVariant();
                return true;
            }
            bool ok = false;
            const double d = c.toDouble(t, &ok);
            if (!ok || !std::isfinite(d)) {
                problem(rec.line, cell.column, QStringLiteral("\"%1\" is not a number").arg(cell.text));
                return false;
            }
            if (const schema::StepCheck check = schema::checkStep(which, d); !check.fits()) {
                problem(rec.line, cell.column, QStringLiteral("\"%1\" %2").arg(cell.text, check.text));
                return false;
            }
            const bool whole = which == schema::StepNumber::Picture;
            const bool integral = d == std::floor(d) && std::fabs(d) < 9.0e15;
            out = whole || (integral && cell.column == 2) ? QVariant(qint64(d)) : QVariant(d);
            return true;
        };
        const Cell &name = rec.cells.at(0);
        if (name.text.trimmed().isEmpty()) {
            problem(rec.line, 1, QStringLiteral("the pattern name is empty"));
            continue;
        }
        Step s;
        bool ok = number(rec.cells.at(1), s.step, schema::StepNumber::Step);
        ok = number(rec.cells.at(2), s.duration, schema::StepNumber::Duration) && ok;
        if (s.duration.isValid())
            s.duration = s.duration.toDouble();
        const Cell &spoken = rec.cells.at(3);
        s.text = spoken.text.isEmpty() && !spoken.quoted ? QVariant() : QVariant(spoken.text);
        ok = number(rec.cells.at(4), s.picture, schema::StepNumber::Picture) && ok;
        if (!ok)
            continue;
        if (!index.contains(name.text)) {
            index.insert(name.text, r.set.patterns.size());
            r.set.patterns.append(Pattern{name.text, {}});
        }
        Pattern &p = r.set.patterns[index.value(name.text)];
        if (p.steps.size() == MaxSteps) {
            problem(rec.line, 1,
                    QStringLiteral("pattern \"%1\" has more than %2 steps").arg(name.text).arg(MaxSteps));
            continue;
        }
        p.steps.append(s);
        if (r.problems.size() > MaxProblems)
            break;
    }
    if (r.problems.size() > MaxProblems) {
        r.problems = r.problems.mid(0, MaxProblems);
        r.problems << QStringLiteral("(more problems follow)");
    }
    r.ok = r.problems.isEmpty();
    if (r.ok && r.set.patterns.isEmpty()) {
        r.ok = false;
        r.problems << QStringLiteral("the file holds no steps");
    }
    if (!r.ok)
        r.set = ExchangeSet();
    return r;
}

ReadResult read(const QString &path)
{
    QByteArray bytes;
    const QString problem = readWholeFile(path, MaxFileBytes, bytes);
    if (problem.isEmpty())
        return fromBytes(bytes);
    ReadResult r;
    r.problems << problem;
    return r;
}

} // namespace vantoro::exchange::csv
