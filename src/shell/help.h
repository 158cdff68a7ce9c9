#pragma once

#include <QString>

class QWidget;

namespace vantoro::shell {

/// The file name of the user manual in the program's folder.
QString manualFileName();

/// The Help command of both main windows: hands the user manual to the
/// desktop's viewer and returns at once. When the desktop cannot open it, the
/// manual is shown in the program's own viewer; when that cannot either (the
/// file is missing, or there but damaged), a "Help System Error" box tells
/// the user which of the two it is.
/// `parent` owns the box, if it still exists then.
void showHelp(QWidget *parent);

} // namespace vantoro::shell
