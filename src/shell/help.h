#pragma once

#include <QString>

class QWidget;

namespace vantoro {

/// The file name of the user manual in the program's folder.
QString manualFileName();

/// The Help command of both main windows: opens the user manual with the
/// desktop's viewer, or tells the user in a "Help System Error" box that it
/// could not be opened. `parent` owns the box.
void showHelp(QWidget *parent);

} // namespace vantoro
