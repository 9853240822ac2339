#pragma once

#include <QMargins>
#include <QRect>

#include <functional>
#include <optional>

class QObject;
class QWidget;

// What each window system's screen_fit_*.cpp adds to fitting a window to its
// screen, where the system knows more than Qt tells.
namespace kestrand::native {

// The client area and the frame's borders around it, in the window's pixels.
struct Placement
{
    QRect client;
    QMargins margins;
};

// Where window and its frame are as the window system has them now; nothing
// where what Qt knows is all the platform running tells.
[[nodiscard]] std::optional<Placement> placement(const QWidget *window);

// Calls changed each time the window system frames window, moves it into
// another frame or changes its frame or the frame's size in ways Qt does
// not report, until owner goes.
void follow_frame(QObject *owner, const QWidget *window, const std::function<void()> &changed);

} // namespace kestrand::native
