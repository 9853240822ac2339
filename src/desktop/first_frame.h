#pragma once

#include <functional>

class QWidget;

namespace kestrand {

// Runs work once, just after window (shown, top-level) has painted its first
// frame: for start-up work the first frame need not wait for. Nothing runs
// if window is destroyed before it is first exposed.
void after_first_frame(QWidget *window, std::function<void()> work);

} // namespace kestrand
