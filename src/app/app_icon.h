#pragma once

#include <QIcon>
#include <QString>

namespace kestrand {

// The window icon, one PNG file per size in folder (":/icons" in the
// program). Each size is read from its file when asked for and not kept:
// the window system copies the sizes it wants once, and holding all of them
// decoded would cost the program half a megabyte for as long as it runs.
[[nodiscard]] QIcon app_icon(const QString &folder = QStringLiteral(":/icons"));

} // namespace kestrand
