// The frame's theme where the window system takes no such request.

#include "frame_theme_native.h"

namespace kestrand::native {

bool set_dark_frame(QWidget *, bool)
{
    return false;
}

} // namespace kestrand::native
