#include "core/contentlimits.h"

namespace vantoro::limits {

namespace {
QString tooLong(qsizetype size, int most, const char *what)
{
    if (size <= most)
        return {};
    return QStringLiteral("%1 characters, more than the %2 %3 may have")
        .arg(size)
        .arg(most)
        .arg(QLatin1String(what));
}
} // namespace

QString nameProblem(qsizetype chars)
{
    return tooLong(chars, MaxNameChars, "a pattern name");
}

QString spokenProblem(qsizetype chars)
{
    return tooLong(chars, MaxSpokenChars, "a spoken text");
}

QString scriptLengthProblem(qsizetype chars)
{
    return tooLong(chars, MaxScriptChars, "a figure script");
}

QString nameProblem(const QString &name)
{
    return nameProblem(name.size());
}

QString spokenProblem(const QString &text)
{
    return spokenProblem(text.size());
}

QString scriptProblem(const QString &script)
{
    if (QString why = scriptLengthProblem(script.size()); !why.isEmpty())
        return why;
    // Tokens are what lies between blanks; "#" starts a comment up to the end of its line.
    int tokens = 0;
    qsizetype tokenStart = -1;
    bool inComment = false;
    const qsizetype n = script.size();
    for (qsizetype i = 0; i <= n; ++i) {
        const QChar c = i < n ? script.at(i) : QChar(u'\n');
        if (c == u'\n')
            inComment = false;
        const bool blank = c.isSpace() || inComment || c == u'#';
        if (c == u'#')
            inComment = true;
        if (!blank && tokenStart < 0)
            tokenStart = i;
        if (blank && tokenStart >= 0) {
            if (i - tokenStart > MaxTokenChars)
                return QStringLiteral("the token \"%1...\" is longer than %2 characters")
                    .arg(script.mid(tokenStart, 16))
                    .arg(MaxTokenChars);
            if (++tokens > MaxScriptTokens)
                return QStringLiteral("more than %1 tokens, the most a figure script may have")
                    .arg(MaxScriptTokens);
            tokenStart = -1;
        }
    }
    return {};
}

} // namespace vantoro::limits
