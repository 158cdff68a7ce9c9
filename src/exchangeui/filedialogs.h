#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace vantoro {

/// The open and save dialogs of the pattern exchange, behind a seam that tests answer.
namespace exchangedialogs {

struct Request {
    bool save = false;
    QString title;
    QString fileName; ///< the preset file, with its folder
    QString filter;   ///< Qt name filters separated by ";;"
};

/// The file the user chose, or an empty text when he cancelled. A save
/// dialog asks before an existing file is replaced.
QString choose(QWidget *parent, const Request &request);

using Handler = std::function<QString(const Request &)>;
/// Tests: every dialog goes to `handler`. An empty handler restores real dialogs.
void setHandler(Handler handler);

/// A question answered in one line of text.
struct TextRequest {
    QString title;
    QString label; ///< the question above the field
    QString text;  ///< what the field holds at first, all of it selected
    QString name;  ///< the field's objectName
};
/// The text the user accepted (Enter or OK), or nothing when he cancelled.
std::optional<QString> askText(QWidget *parent, const TextRequest &request);

using TextHandler = std::function<std::optional<QString>(const TextRequest &)>;
/// Tests: every text question goes to `handler`; an empty one restores the real field.
void setTextHandler(TextHandler handler);

} // namespace exchangedialogs
} // namespace vantoro
