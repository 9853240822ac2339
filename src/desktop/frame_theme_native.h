#pragma once

class QWidget;

// What each window system's frame_theme_*.cpp does for set_dark_frame().
namespace kestrand::native {

// Asks the window system to draw the frame of window (top-level, its native
// window made) dark or light; false where the platform running has no such
// request or the system refused it.
bool set_dark_frame(QWidget *window, bool dark);

} // namespace kestrand::native
