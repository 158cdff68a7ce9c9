#pragma once

#include "core/twips.h"

#include <QSize>
#include <optional>

class QWidget;

namespace vantoro::winsvc {

/// A top-level window's outer place and size (frame, caption and menu bar
/// included) in twips, as the settings files store them.
namespace placement {

int outerTop(const QWidget *w);
int outerLeft(const QWidget *w);
int outerWidth(const QWidget *w);
int outerHeight(const QWidget *w);

/// Size of the primary screen in twips.
QSize screenSize();

void setOuterTop(QWidget *w, int twips);
void setOuterLeft(QWidget *w, int twips);
/// Sets the outer size (never below the window's minimum size). Before the
/// window manager has framed the window its frame is not known yet; the size
/// is then applied again as soon as the frame is known, however late, so a
/// restored window does not grow by its caption.
void setOuterSize(QWidget *w, int widthTwips, int heightTwips);
void setOuterHeight(QWidget *w, int twips);

/// A stored top edge, raised where the window at its present size would end
/// less than 10 twips above the bottom of the primary screen.
int onScreenTop(const QWidget *w, qint64 top);
/// A stored left edge, moved left where the window at its present size would
/// end less than 10 twips before the right edge of the primary screen.
int onScreenLeft(const QWidget *w, qint64 left);

/// A window's place and size as a settings file stores them, in twips; a
/// part that could not be read is empty and stays as it is.
struct StoredPlace {
    std::optional<qint64> top;
    std::optional<qint64> left;
    std::optional<int> width;
    std::optional<int> height;
};

/// Restores a stored place and size: the size first (never below the
/// window's minimum size), then the place, kept on the primary screen with
/// the window whole. Until the window manager frames the window both are
/// applied again once the frame is known, so the limits use the real outer size.
void restore(QWidget *w, const StoredPlace &stored);

} // namespace placement
} // namespace vantoro::winsvc
