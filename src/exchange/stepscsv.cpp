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
/// Records are checked for a cancel this often.
constexpr int CancelCheckEvery = 4096;

bool startsFormula(QChar c)
{
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

/// Whether `text`, after the "'"s it starts with, starts as a formula would.
bool looksLikeFormula(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u'\'')
        ++i;
    return i < text.size() && startsFormula(text.at(i));
}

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
    return v.isNull() ? QString() : field(guardedCell(v.toString()), true);
}

/// One field as read: its text, whether it was quoted, where it began.
struct Cell {
    QString text;
    bool quoted = false;
    int column = 1; ///< the field's number in its record
};

struct Record {
    int line = 1;        ///< where the record begins
    int fields = 0;      ///< how many the line has; only the first few are kept in `cells`
    bool failed = false; ///< a problem was found in it while it was read
    QList<Cell> cells;
};

/// The problems found, up to MaxProblems.
struct Problems {
    QStringList list;
    bool full() const { return list.size() >= MaxProblems; }
    void add(int line, int column, const QString &what)
    {
        if (full())
            return;
        const QString name = column >= 1 && column <= Columns.size()
                                 ? QStringLiteral(" (%1)").arg(Columns.at(column - 1))
                                 : QString();
        list << QStringLiteral("line %1, column %2%3: %4").arg(line).arg(column).arg(name, what);
    }
};

/// The RFC 4180 records of a text, one at a time, so that a file of many
/// lines is never held as records all at once. A line ends at CR LF, LF or
/// a CR alone; a line break inside quotes belongs to the field. Blank lines
/// are passed over.
class Records
{
public:
    Records(const QString &text, QChar separator) : m_text(text), m_separator(separator) {}

    /// The next record that is not blank; false at the end of the text.
    bool next(Record &rec, Problems &problems)
    {
        while (m_pos < m_text.size()) {
            rec = Record();
            rec.line = m_line;
            readRecord(rec, problems);
            const bool blank =
                rec.fields == 1 && !rec.cells.front().quoted && rec.cells.front().text.isEmpty();
            if (!blank || rec.failed)
                return true;
        }
        return false;
    }

private:
    QChar at(qsizetype i) const { return i < m_text.size() ? m_text.at(i) : QChar(); }
    bool atLineBreak() const { return at(m_pos) == u'\r' || at(m_pos) == u'\n'; }
    bool atFieldEnd() const { return m_pos >= m_text.size() || at(m_pos) == m_separator || atLineBreak(); }

    /// Takes the line break at the current place (CR LF counts once) and
    /// appends it to `into` when given.
    void takeLineBreak(QString *into)
    {
        const bool crlf = at(m_pos) == u'\r' && at(m_pos + 1) == u'\n';
        const qsizetype length = crlf ? 2 : 1;
        if (into)
            *into += QStringView(m_text).mid(m_pos, length);
        m_pos += length;
        ++m_line;
    }

    void readQuoted(Cell &cell, Record &rec, Problems &problems)
    {
        const int startLine = m_line;
        ++m_pos;
        for (;;) {
            if (m_pos >= m_text.size()) {
                problems.add(startLine, cell.column, QStringLiteral("a quoted field is not closed"));
                rec.failed = true;
                return;
            }
            const QChar c = at(m_pos);
            if (c == u'"') {
                if (at(m_pos + 1) == u'"') {
                    cell.text += c;
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                break;
            }
            if (c == u'\r' || c == u'\n') {
                takeLineBreak(&cell.text);
                continue;
            }
            cell.text += c;
            ++m_pos;
        }
        if (!atFieldEnd()) {
            problems.add(m_line, cell.column, QStringLiteral("text follows the closing quote"));
            rec.failed = true;
        }
    }

    void readPlain(Cell &cell, Record &rec, Problems &problems)
    {
        const qsizetype start = m_pos;
        while (!atFieldEnd()) {
            if (at(m_pos) == u'"' && !rec.failed) {
                problems.add(m_line, cell.column,
                             QStringLiteral("a quote inside a field that is not quoted"));
                rec.failed = true;
            }
            ++m_pos;
        }
        cell.text = m_text.mid(start, m_pos - start);
    }

    void readRecord(Record &rec, Problems &problems)
    {
        for (;;) {
            Cell cell;
            cell.column = ++rec.fields;
            if (at(m_pos) == u'"') {
                cell.quoted = true;
                readQuoted(cell, rec, problems);
            } else {
                readPlain(cell, rec, problems);
            }
            // A line of very many fields keeps only those that can be taken.
            if (rec.cells.size() <= Columns.size())
                rec.cells.append(cell);
            // After a problem, on to the field's end.
            while (rec.failed && !atFieldEnd())
                ++m_pos;
            if (m_pos < m_text.size() && at(m_pos) == m_separator) {
                ++m_pos;
                continue;
            }
            if (atLineBreak())
                takeLineBreak(nullptr);
            return;
        }
    }

    const QString &m_text;
    const QChar m_separator;
    qsizetype m_pos = 0;
    int m_line = 1;
};

/// The separator of the header row: ";" when the first line that is not
/// blank is the header separated by semicolons, "," otherwise.
QChar separatorOf(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        const QString line = text.mid(start, end - start);
        if (!line.trimmed().isEmpty()) {
            QStringList names = line.split(QLatin1Char(';'));
            for (QString &name : names)
                name = name.trimmed();
            return names == Columns ? QLatin1Char(';') : QLatin1Char(',');
        }
        start = end + 1;
    }
    return QLatin1Char(',');
}

/// Turns records into the steps of their patterns.
class StepReader
{
public:
    StepReader(ReadResult &result, Problems &problems, QChar separator)
        : m_result(result), m_problems(problems), m_decimalComma(separator == u';')
    {
    }

    void take(const Record &rec)
    {
        if (rec.fields != Columns.size()) {
            m_problems.add(
                rec.line, qMin(rec.fields, int(Columns.size())) + 1,
                QStringLiteral("%1 fields, where %2 are expected").arg(rec.fields).arg(Columns.size()));
            return;
        }
        const QString name = unguardedCell(rec.cells.at(0).text);
        if (name.trimmed().isEmpty()) {
            m_problems.add(rec.line, 1, QStringLiteral("the pattern name is empty"));
            return;
        }
        if (const QString why = limits::nameProblem(name); !why.isEmpty()) {
            m_problems.add(rec.line, 1, QStringLiteral("\"%1\" has %2").arg(elided(name), why));
            return;
        }
        Step s;
        bool ok = number(rec, 1, s.step, schema::StepNumber::Step);
        ok = duration(rec, s.duration) && ok;
        const Cell &spoken = rec.cells.at(3);
        if (!(spoken.text.isEmpty() && !spoken.quoted)) {
            const QString text = unguardedCell(spoken.text);
            if (const QString why = limits::spokenProblem(text); !why.isEmpty()) {
                m_problems.add(rec.line, 4, QStringLiteral("the text has %1").arg(why));
                ok = false;
            }
            s.text = text;
        }
        ok = number(rec, 4, s.picture, schema::StepNumber::Picture) && ok;
        if (ok)
            append(rec.line, name, s);
    }

private:
    /// The cell's number: null when empty, nothing (and a problem) when it is none.
    bool parse(const Record &rec, int index, QVariant &out, double &value)
    {
        const Cell &cell = rec.cells.at(index);
        QString t = unguardedCell(cell.text).trimmed();
        out = QVariant();
        if (t.isEmpty() && !cell.quoted)
            return true;
        if (m_decimalComma && t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.')))
            t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        value = QLocale::c().toDouble(t, &ok);
        if (!ok || !std::isfinite(value)) {
            m_problems.add(rec.line, cell.column,
                           QStringLiteral("\"%1\" is not a number").arg(elided(cell.text)));
            return false;
        }
        out = value;
        return true;
    }

    bool number(const Record &rec, int index, QVariant &out, schema::StepNumber which)
    {
        double d = 0;
        if (!parse(rec, index, out, d))
            return false;
        if (out.isNull())
            return true;
        const Cell &cell = rec.cells.at(index);
        if (const schema::StepCheck check = schema::checkStep(which, d); !check.fits()) {
            m_problems.add(rec.line, cell.column,
                           QStringLiteral("\"%1\" %2").arg(elided(cell.text), check.text));
            return false;
        }
        const bool whole = which == schema::StepNumber::Picture;
        const bool integral = d == std::floor(d) && std::fabs(d) < 9.0e15;
        out = whole || (integral && cell.column == 2) ? QVariant(qint64(d)) : QVariant(d);
        return true;
    }

    bool duration(const Record &rec, QVariant &out)
    {
        double d = 0;
        if (!parse(rec, 2, out, d))
            return false;
        if (out.isNull())
            return true;
        const Cell &cell = rec.cells.at(2);
        if (d < limits::MinDuration) {
            m_problems.add(
                rec.line, cell.column,
                QStringLiteral("\"%1\" is below 0 seconds, which no step can take").arg(elided(cell.text)));
            return false;
        }
        if (const schema::StepCheck check = schema::checkStep(schema::StepNumber::Duration, d);
            !check.fits()) {
            m_problems.add(rec.line, cell.column,
                           QStringLiteral("\"%1\" %2").arg(elided(cell.text), check.text));
            return false;
        }
        out = d;
        return true;
    }

    void append(int line, const QString &name, const Step &s)
    {
        auto found = m_index.constFind(name);
        if (found == m_index.cend()) {
            if (m_result.set.patterns.size() == limits::MaxPatternsPerFile) {
                m_problems.add(line, 1,
                               QStringLiteral("\"%1\" is one pattern more than the %2 a file may hold")
                                   .arg(elided(name))
                                   .arg(limits::MaxPatternsPerFile));
                return;
            }
            found = m_index.insert(name, m_result.set.patterns.size());
            m_result.set.patterns.append(Pattern{name, {}});
        }
        Pattern &p = m_result.set.patterns[*found];
        if (p.steps.size() == MaxSteps) {
            m_problems.add(
                line, 1,
                QStringLiteral("pattern \"%1\" has more than %2 steps").arg(elided(name)).arg(MaxSteps));
            return;
        }
        p.steps.append(s);
    }

    ReadResult &m_result;
    Problems &m_problems;
    const bool m_decimalComma;
    QHash<QString, qsizetype> m_index;
};

/// The text of `bytes` without a byte-order mark; a problem when it is not UTF-8.
bool decode(const QByteArray &bytes, QString &text, Problems &problems)
{
    QByteArrayView data(bytes);
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8(data);
    if (!utf8.hasError())
        return true;
    int line = 1;
    // Where the first byte sequence that is not UTF-8 lies.
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QChar::ReplacementCharacter)
            break;
        if (c == u'\n' || (c == u'\r' && (i + 1 == n || text.at(i + 1) != u'\n')))
            ++line;
    }
    problems.list << QStringLiteral("line %1: the text is not UTF-8").arg(line);
    return false;
}

/// The steps of every record after the header row.
void steps(Records &records, ReadResult &r, Problems &problems, QChar separator, const IsCancelled &cancelled)
{
    Record rec;
    if (!records.next(rec, problems)) {
        if (problems.list.isEmpty())
            problems.list << QStringLiteral("line 1: the header row \"%1\" is missing").arg(Header);
        return;
    }
    QStringList header;
    for (const Cell &c : std::as_const(rec.cells))
        header << c.text.trimmed();
    if (rec.failed || header != Columns) {
        problems.list.prepend(
            QStringLiteral("line %1: the header row must be \"%2\"").arg(rec.line).arg(Header));
        return;
    }
    StepReader reader(r, problems, separator);
    for (int n = 1; !problems.full() && records.next(rec, problems); ++n) {
        if (n % CancelCheckEvery == 0 && cancelled && cancelled()) {
            r.cancelled = true;
            return;
        }
        if (!rec.failed)
            reader.take(rec);
    }
    r.stoppedEarly = problems.full();
}

} // namespace

QString guardedCell(const QString &text)
{
    return looksLikeFormula(text) ? QLatin1Char('\'') + text : text;
}

QString unguardedCell(const QString &text)
{
    return text.startsWith(QLatin1Char('\'')) && looksLikeFormula(text) ? text.mid(1) : text;
}

QByteArray toBytes(const ExchangeSet &set)
{
    QString out = Header + QStringLiteral("\r\n");
    for (const Pattern &p : set.patterns) {
        const QString name = field(guardedCell(p.name), true);
        for (const Step &s : p.steps) {
            out += name + QLatin1Char(',') + numberText(s.step) + QLatin1Char(',') + numberText(s.duration) +
                   QLatin1Char(',') + textField(s.text) + QLatin1Char(',') + numberText(s.picture) +
                   QStringLiteral("\r\n");
        }
    }
    return out.toUtf8();
}

ReadResult fromBytes(const QByteArray &bytes, const IsCancelled &cancelled)
{
    ReadResult r;
    Problems problems;
    QString text;
    if (decode(bytes, text, problems)) {
        const QChar separator = separatorOf(text);
        Records records(text, separator);
        steps(records, r, problems, separator, cancelled);
    }
    r.problems = problems.list;
    r.ok = r.problems.isEmpty() && !r.cancelled;
    if (r.ok && r.set.patterns.isEmpty()) {
        r.ok = false;
        r.problems << QStringLiteral("the file holds no steps");
    }
    if (!r.ok)
        r.set = ExchangeSet();
    return r;
}

ReadResult read(const QString &path, const IsCancelled &cancelled)
{
    FileBytes file = readWholeFile(path, MaxFileBytes, cancelled);
    if (file.problem.isEmpty() && !file.cancelled)
        return fromBytes(file.bytes, cancelled);
    ReadResult r;
    r.cancelled = file.cancelled;
    if (!file.problem.isEmpty())
        r.problems << file.problem;
    return r;
}

} // namespace vantoro::exchange::csv
