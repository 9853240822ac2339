// Keeping on top where the window system has no way of its own here: Qt's
// WindowStaysOnTopHint does it all.

#include "keep_on_top_native.h"

namespace kestrand::native {

void add_keep_on_top_item(QObject *, QWidget *) {}

std::optional<bool> is_kept_on_top(const QWidget *)
{
    return std::nullopt;
}

bool toggle_kept_on_top(QWidget *)
{
    return false;
}

bool keep_on_top_event(QWidget *, const QByteArray &, void *, qintptr *)
{
    return false;
}

} // namespace kestrand::native
