#pragma once

#include "appstate.h"

#include <QString>

/// The pattern caller window's settings file: one line of ten comma-separated
/// fields (place and size in twips, then the window's options).
namespace vantoro::patternsettings {

inline const QString FileName = QStringLiteral("RC Pattern Settings.txt");
constexpr int FieldCount = 10;

/// What the window writes when it closes.
struct Values {
    float top = 0;
    float left = 0;
    float width = 0;
    float height = 0;
    Flag translucent = False;
    Flag onTop = False;
    qint16 speedPercent = 0;
    Flag showAresti = False;
    Flag followedBy = False;
    qint16 alpha = 0;
};

/// The settings line, for example " 855, 165, 9000, 5000,True,False,-20,True,False,180".
QString format(const Values &values);

} // namespace vantoro::patternsettings
