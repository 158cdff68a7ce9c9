#pragma once

#include "twips.h"

#include <QSize>

class QWidget;

namespace vantoro {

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
/// Sets the outer size. Before the window manager has framed the window its
/// frame is not known yet; the size is then applied again, once, as soon as
/// the frame is known, so a restored window does not grow by its caption.
void setOuterSize(QWidget *w, int widthTwips, int heightTwips);
void setOuterHeight(QWidget *w, int twips);

/// A stored top edge, raised where the window at its present size would end
/// less than 10 twips above the bottom of the primary screen.
int onScreenTop(const QWidget *w, qint64 top);
/// A stored left edge, moved left where the window at its present size would
/// end less than 10 twips before the right edge of the primary screen.
int onScreenLeft(const QWidget *w, qint64 left);

} // namespace placement
} // namespace vantoro
