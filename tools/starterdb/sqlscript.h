#pragma once

#include <QString>
#include <QStringList>

namespace vantoro::tools {

/// Splits an SQL script into its statements.
class SqlScript
{
public:
    /// The statements of `script`, trimmed, without their semicolons and
    /// without comments. Semicolons inside quoted texts ('...'), quoted names
    /// ("...", [...]) and comments (-- to the end of the line, /* ... */) do
    /// not end a statement. `complete` is set false when the script ends
    /// inside a quote or a comment.
    static QStringList statements(const QString &script, bool *complete = nullptr);
};

} // namespace vantoro::tools
