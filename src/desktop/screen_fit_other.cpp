// Fitting to the screen where Qt's own geometry is all the window system
// tells (Windows and the platforms without code here).

#include "screen_fit_native.h"

namespace kestrand::native {

std::optional<Placement> placement(const QWidget *)
{
    return std::nullopt;
}

void follow_frame(QObject *, const QWidget *, const std::function<void()> &) {}

} // namespace kestrand::native
