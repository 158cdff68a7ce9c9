// The conversion as the program runs it, answering Yes to the question:
// for the test that kills the program while its conversion program runs.
//   offerhost <conversion program> <pattern database>
#include "exchange/conversionprocess.h"
#include "exchangeui/accessoffer.h"
#include "winsvc/messagebox.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3)
        return 64;
    vantoro::exchange::ConversionProcess::setProgram(arguments.at(1));
    vantoro::winsvc::msgbox::setHandler([](const vantoro::winsvc::msgbox::Request &request) {
        return request.buttons == vantoro::winsvc::msgbox::Buttons::YesNo
                   ? vantoro::winsvc::msgbox::Answer::Yes
                   : vantoro::winsvc::msgbox::Answer::Ok;
    });
    QWidget window;
    return vantoro::exchangeui::offerAccessConversion(&window, arguments.at(2)) ? 0 : 1;
}
