#pragma once
// Keeps a window that opens on its own on its screen: never larger than the screen's
// available area and never partly off it, so its buttons stay within reach on a small screen.

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace ScreenFit {

// Where a window goes: `geometry` (without its frame, whose widths are `frame`) shrunk to
// `available` where it is larger, but not below `minimum`, and moved inside it.
QRect place(const QRect &geometry, const QMargins &frame, const QSize &minimum, const QRect &available);

// Applies place() to the top-level `window` on its screen; a widget inside another window is
// left where its window puts it. Called from the showEvent of the dialog bases.
void fit(QWidget *window);

} // namespace ScreenFit
