#pragma once

class QWidget;

namespace kestrand {

// Asks the system to draw the title bar and frame of window (top-level,
// created) dark or light, to go with the theme of its content: DWM's
// immersive dark mode on Windows 10 1809 and later, the _GTK_THEME_VARIANT
// property that GNOME's and other X11 window managers follow. Returns
// whether the system took the request; where it has no such thing, nothing
// happens and the result is false.
bool set_dark_frame(QWidget *window, bool dark);

} // namespace kestrand
