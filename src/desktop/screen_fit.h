#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace kestrand {

// Where a window's frame (the window with its title bar and borders) goes so
// that it lies wholly inside available: unchanged where it already does,
// otherwise as large as it was where that fits and smaller where not, moved
// only as far as it must. The client area never shrinks below minimum unless
// the area itself is smaller. margins are the frame's borders around the
// client area.
[[nodiscard]] QRect fit_frame(QRect frame, QMargins margins, QSize minimum,
                              QRect available) noexcept;

// The part of screen a window may cover: the screen less taskbars and panels,
// or the whole screen where no such area is reported (some X servers without
// a window manager report none). Empty for no screen or an empty one.
[[nodiscard]] QRect usable_area(const QScreen *screen);

// Opens window (top-level, not yet shown) at wanted size where that fits the
// usable area of its screen, otherwise as large as that area allows and
// wholly inside it, and keeps it there: after the first frame, when the
// window moves to another screen, and when its screen's scaling or area
// changes. The trader cannot make it smaller than minimum, unless the screen
// is.
void keep_on_screen(QWidget *window, QSize wanted, QSize minimum);

} // namespace kestrand
