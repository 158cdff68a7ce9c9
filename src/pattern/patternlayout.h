#pragma once

#include "winsvc/controllayout.h"

/// The caller window's layout, in twips: where each control sits and how it
/// follows the window's size. The window and its tests read it.
namespace vantoro::pattern::patternlayout {

/// The tabs, in the order the tab control holds them.
enum Page { SelectPatternPage, ManeuversPage, DiagramsPage, SettingsPage, PageCount };

using winsvc::layout::AnyPage;
using winsvc::layout::Basis;
using winsvc::layout::Control;
using winsvc::layout::Follow;

constexpr Follow clientHeight(int offset, bool within16Bits = false)
{
    return {Basis::ClientHeight, offset, within16Bits};
}
constexpr Follow outerWidth(int offset, bool within16Bits = false)
{
    return {Basis::OuterWidth, offset, within16Bits};
}
constexpr Follow panelWidth(int offset)
{
    return {Basis::PanelWidth, offset};
}

/// Every placed control. Panels come before the controls on them, so that
/// those that follow their panel's width see its new width.
inline constexpr Control Controls[] = {
    {"SSTab1", 120, 120, 8535, 3540, AnyPage, clientHeight(-550), outerWidth(-350)},
    // The panel of the current page follows the window.
    {"SSPanel1", 120, 360, 8295, 3015, SelectPatternPage, clientHeight(-990, true), outerWidth(-500, true)},
    {"SSPanel2", 120, 360, 8295, 3135, ManeuversPage, clientHeight(-990, true), outerWidth(-500, true)},
    {"SSPanel3", 120, 360, 8295, 3015, DiagramsPage, clientHeight(-990, true), outerWidth(-500, true)},
    {"SSPanel4", 70, 360, 8355, 3090, SettingsPage, clientHeight(-990, true), outerWidth(-500, true)},
    // "Select Pattern"
    {"Combo1", 240, 120, 3255, 315},
    {"cmdStartTalk", 3720, 120, 375, 375},
    {"cmdTeachTimings", 4110, 120, 315, 375},
    {"HScroll1", 4440, 120, 2895, 255},
    {"Label1", 7440, 120, 735, 375},
    {"TDBGrid1", 240, 600, 7935, 1815, SelectPatternPage, clientHeight(-1800), outerWidth(-900)},
    // "Pattern Maneuvers"
    {"Label2", 720, 120, 2175, 255},
    {"Label3", 4200, 120, 2175, 255},
    {"Picture2", 120, 600, 3135, 2415},
    {"Picture3", 4800, 600, 2655, 2415},
    // "Aresti Diagrams"
    {"sscmdLoadPic", 120, 120, 735, 375},
    {"chkMirrorDiagrams", 960, 180, 2415, 255},
    {"TDBGrid2", 120, 600, 3255, 2295, DiagramsPage, clientHeight(-1800), panelWidth(-4400)},
    {"Picture1", 3600, 120, 4575, 2775, DiagramsPage, {}, {}, panelWidth(-4200)},
    // "Form Settings"
    {"cmbVC", 360, 240, 2775, 360},
    {"cmbFC", 360, 720, 2775, 360},
    {"lblVoiceVolume", 4800, 240, 1335, 255},
    {"sldVoiceVolume", 6180, 240, 1935, 255},
    {"lblBeepVolume", 4800, 720, 1335, 255},
    {"sldBeepVolume", 6180, 720, 1935, 255},
    {"chkTranslucentPattern", 240, 1320, 3015, 375},
    {"HScroll2", 2880, 1320, 1575, 255},
    {"chkPatternOnTop", 240, 1680, 2775, 375},
    {"chkShowArestiDiagram", 240, 2160, 4335, 255},
    {"chkFollowedBy", 240, 2520, 4335, 255},
    {"lblWindowEffects", 240, 2820, 7695, 255},
};
inline constexpr winsvc::layout::Table Table{Controls};

/// The window's first size: outer width, and height below the menu bar.
constexpr int WindowWidth = 8895;
constexpr int ClientHeight = 4170;
constexpr int StatusBarHeight = 375;
/// However small a stored size, a row of the tabs stays in view (with the
/// menu bar and the status bar).
constexpr int MinimumTabsHeight = 600;
/// Where the current page's panel is shown in the tab control.
constexpr int PanelLeft = 70;
constexpr int PanelTop = 330;
/// The first widths of the grids' columns; the user can change and move them.
inline constexpr int StepColumnWidths[] = {1950, 675, 1050, 2550, 975};
constexpr int PictureNumberColumnWidth = 900;

} // namespace vantoro::pattern::patternlayout
