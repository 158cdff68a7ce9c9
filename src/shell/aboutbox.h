#pragma once

#include <QString>

class QWidget;

namespace vantoro::winsvc {
class ProgramWindows;
}

namespace vantoro::shell {

/// "Vantoro  " and the version (major.minor.revision, no leading zeros).
QString aboutTitle();

/// The five lines of the About box, joined by CR LF.
QString aboutText();

/// The About command of both main windows: shows the sponsor window (opening
/// it anew when it is closed), then the information box with aboutTitle() and
/// aboutText(). Returns when the user has closed the box.
void showAboutBox(QWidget *parent, winsvc::ProgramWindows &windows);

} // namespace vantoro::shell
