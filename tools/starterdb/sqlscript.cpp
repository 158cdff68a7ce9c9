/*
 * Splits an SQL script in a single pass over its characters. At any moment the scan is in plain
 * text, a line comment, a block comment or a quote, and only a semicolon in plain text ends a
 * statement. Text outside comments collects in one buffer, which is trimmed and dropped if empty.
 */
#include "sqlscript.h"

namespace vantoro::tools {

QStringList SqlScript::statements(const QString &script, bool *complete)
{
    QStringList out;
    QString current;
    QChar closing; // the character that ends the quote we are in, if any
    bool lineComment = false;
    bool blockComment = false;
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script.at(i);
        // A null character at the end of the script matches none of the pairs tested below.
        const QChar next = i + 1 < n ? script.at(i + 1) : QChar();
        if (lineComment) {
            if (c == QLatin1Char('\n')) {
                lineComment = false;
                // The newline stays, so the words around the comment do not run together.
                current += c;
            }
            continue;
        }
        if (blockComment) {
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                blockComment = false;
                ++i;
                current += QLatin1Char(' ');
            }
            continue;
        }
        if (!closing.isNull()) {
            current += c;
            if (c == closing) {
                // A doubled quote stands for itself inside the quote.
                if (next == closing && closing != QLatin1Char(']')) {
                    current += next;
                    ++i;
                } else {
                    closing = QChar();
                }
            }
            continue;
        }
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            lineComment = true;
            ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            blockComment = true;
            ++i;
        } else if (c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                out.append(current.trimmed());
            current.clear();
        } else {
            if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
                closing = c;
            else if (c == QLatin1Char('['))
                closing = QLatin1Char(']');
            current += c;
        }
    }
    // The last statement needs no semicolon.
    if (!current.trimmed().isEmpty())
        out.append(current.trimmed());
    // A line comment may end with the script, so it does not count as incomplete.
    if (complete)
        *complete = closing.isNull() && !blockComment;
    return out;
}

} // namespace vantoro::tools
