#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace vantoro::pictures {

/// The open-file dialog, behind a seam that tests answer.
namespace filechooser {

struct Request {
    QString title;
    QString fileName; ///< preset: a folder followed by the platform separator and "*.*"
    QString filter;   ///< Qt name filters separated by ";;"; the first is preselected
    QString defaultSuffix;
};

/// Shows the dialog (only existing files can be chosen) and returns the chosen
/// file, or the preset `fileName` unchanged when the user cancels.
QString open(QWidget *parent, const Request &request);

/// Tests: answer every dialog with `handler` instead of showing it.
using Handler = std::function<QString(const Request &)>;
void setHandler(Handler handler);

} // namespace filechooser
} // namespace vantoro::pictures
