/*
 * Checks texts against fixed size limits and words the reason when one is exceeded; an empty
 * string means the text fits. The overloads taking a count do the work, so a reader can check a
 * length without holding the text. For scripts, scriptExcess() finds the first limit passed and
 * scriptProblem() turns that into a sentence.
 */
#include "core/contentlimits.h"

namespace vantoro::limits {

namespace {
// The limit itself is allowed: 200 characters pass as a pattern name, 201 do not.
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

ScriptExcess scriptExcess(const QString &script)
{
    ScriptExcess excess;
    // Checked first, so the loop below runs over a bounded text.
    if (script.size() > MaxScriptChars) {
        excess.kind = ScriptExcess::Characters;
        return excess;
    }
    qsizetype tokens = 0;
    qsizetype tokenStart = -1;
    bool inComment = false;
    const qsizetype n = script.size();
    // Runs one step past the end, where a made-up newline closes a token that reaches the last
    // character.
    for (qsizetype i = 0; i <= n; ++i) {
        const QChar c = i < n ? script.at(i) : QChar(u'\n');
        if (c == u'\n')
            inComment = false;
        // "#" counts as blank itself, so in "ab#c" it ends the token "ab" and the rest is comment.
        const bool blank = c.isSpace() || inComment || c == u'#';
        if (c == u'#')
            inComment = true;
        if (!blank && tokenStart < 0)
            tokenStart = i;
        if (blank && tokenStart >= 0) {
            ++tokens;
            // Length is tested before the count, so an overlong token 2001 is reported for its
            // length.
            if (i - tokenStart > MaxTokenChars) {
                excess.kind = ScriptExcess::TokenLength;
                excess.token = tokens;
                excess.start = tokenStart;
                excess.length = i - tokenStart;
                return excess;
            }
            if (tokens > MaxScriptTokens) {
                excess.kind = ScriptExcess::Tokens;
                return excess;
            }
            tokenStart = -1;
        }
    }
    return excess;
}

QString scriptProblem(const QString &script)
{
    const ScriptExcess excess = scriptExcess(script);
    switch (excess.kind) {
    case ScriptExcess::None:
        return {};
    case ScriptExcess::Characters:
        return scriptLengthProblem(script.size());
    case ScriptExcess::TokenLength:
        // Quotes only the token's first 16 characters, which keeps the message short however long
        // the token is.
        return QStringLiteral("the token \"%1...\" is longer than %2 characters")
            .arg(script.mid(excess.start, 16))
            .arg(MaxTokenChars);
    case ScriptExcess::Tokens:
        return QStringLiteral("more than %1 tokens, the most a figure script may have").arg(MaxScriptTokens);
    }
    return {};
}

} // namespace vantoro::limits
