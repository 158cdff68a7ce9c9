#pragma once

#include "winsvc/controllayout.h"

/// The settings dialog's layout, in twips: where each control sits in its
/// panel. The dialog has a fixed size, so nothing follows it.
namespace vantoro::settingslayout {

inline constexpr layout::Control Controls[] = {
    {"SSPanel1", 0, 0, 4935, 2895},
    // Timer mode, on the first inner panel
    {"SSPanel2", 240, 120, 2055, 975},
    {"optCountUpTimer", 120, 120, 1695, 255},
    {"optCountDownTimer", 120, 360, 1695, 255},
    {"optShowClock", 120, 600, 1695, 255},
    // Count-down start, on the second inner panel
    {"SSPanel3", 2400, 120, 2415, 1455},
    {"Label1", 120, 120, 2055, 255},
    {"Label2", 120, 480, 735, 255},
    {"txtStartMins", 960, 480, 735, 375},
    {"Label3", 120, 960, 735, 255},
    {"txtStartSecs", 960, 960, 735, 375},
    // Options
    {"chkBeepMin", 240, 1200, 2175, 375},
    {"chkAlwaysOnTop", 240, 1560, 2175, 375},
    {"chkTranslucent", 240, 1920, 2175, 375},
    {"HScroll1", 2400, 1920, 1935, 255},
    // Why an option is greyed, where the desktop cannot carry it out
    {"lblWindowEffects", 240, 2310, 4455, 390},
};
inline constexpr layout::Table Table{Controls};

/// The dialog's fixed size.
constexpr int DialogWidth = 4920;
constexpr int DialogHeight = 2430;
/// The dialog grows by this much while it says why an option is greyed.
constexpr int NoteHeight = 390;

} // namespace vantoro::settingslayout
