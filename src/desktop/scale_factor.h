#pragma once

#include <QByteArray>

namespace kestrand {

// Whether Qt can lay out a window at factor, a QT_SCALE_FACTOR value: a
// number above 0 and up to 8. Qt itself ignores only what is not a number.
[[nodiscard]] bool is_usable_scale_factor(const QByteArray &factor);

// Unsets QT_SCALE_FACTOR where it holds a number no window can be shown at
// (zero would divide every size by zero); call before QApplication exists.
// Returns the value dropped, or nothing.
[[nodiscard]] QByteArray drop_unusable_scale_factor();

} // namespace kestrand
