#pragma once

#include <QString>
#include <functional>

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

} // namespace exchangedialogs
} // namespace vantoro
