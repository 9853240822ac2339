/*
 * Passes the request to the platform's code only for a top-level widget with a window handle.
 */
#include "frame_theme.h"

#include "frame_theme_native.h"

#include <QWidget>

namespace kestrand {

bool set_dark_frame(QWidget *window, bool dark)
{
    if (!window || !window->isWindow() || !window->windowHandle())
        return false;
    return native::set_dark_frame(window, dark);
}

} // namespace kestrand
