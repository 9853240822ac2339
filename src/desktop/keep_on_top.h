#pragma once

#include <QObject>
// The whole class, so that clazy sees that the window is a QObject parent.
#include <QWidget>

namespace kestrand {

// Keeps a top-level window above other windows, or lets it go, for this run
// only: nothing is stored. The window keeps its place, size, focus and
// native window (so its frame's dark mode too) wherever the platform allows.
//
// - Windows: the topmost style, set with SetWindowPos, and a checkable
//   "Keep on top" item in the window's system menu showing and changing it.
//   Windows sends the menu's command to the window itself, past the event
//   loop: the window's nativeEvent() passes its messages to native_event().
// - X11: the window manager's _NET_WM_STATE_ABOVE, toggled by asking the
//   manager, so that its own menu's "always on top" and this agree; without
//   a window manager nothing keeps windows in order and nothing happens.
// - Elsewhere: Qt's WindowStaysOnTopHint on the shown window.
class KeepOnTop : public QObject
{
    Q_OBJECT

public:
    // window is the parent, a top-level widget.
    explicit KeepOnTop(QWidget *window);

    void toggle();

    // A message of the window's; true when it was the menu item's command,
    // which it carried out.
    bool native_event(const QByteArray &type, void *message, qintptr *result);

    // The system menu item's command (Windows).
    static constexpr unsigned SYSTEM_MENU_ID = 0x0100;

private:
    // Whether the window is kept on top now, as the system says.
    [[nodiscard]] bool is_on() const;

    QWidget *m_window;
};

} // namespace kestrand
