#pragma once

#include <QtGlobal>

#include <optional>

class QByteArray;
class QObject;
class QWidget;

// What each window system's keep_on_top_*.cpp does for KeepOnTop. Where the
// platform running has no way of its own (Qt's offscreen platform, Wayland,
// or a system without code here), each says so, and KeepOnTop uses Qt's
// WindowStaysOnTopHint instead.
namespace kestrand::native {

// From now on until owner goes, the window's own menu has an item that
// shows and changes the state, where the system gives a window such a menu
// (Windows' system menu).
void add_keep_on_top_item(QObject *owner, QWidget *window);

// Whether the system keeps window above others now; nothing where the
// platform has no way of its own.
[[nodiscard]] std::optional<bool> is_kept_on_top(const QWidget *window);

// Turns keeping window above others over, the system's way; false where
// the platform has no way of its own.
bool toggle_kept_on_top(QWidget *window);

// A message of window's; true when it was the menu item's command, which it
// carried out.
bool keep_on_top_event(QWidget *window, const QByteArray &type, void *message, qintptr *result);

} // namespace kestrand::native
