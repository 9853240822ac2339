#pragma once

#include <QMargins>
#include <QRgb>

class QFrame;
class QHBoxLayout;
class QString;
class QVBoxLayout;
class QWidget;

namespace kestrand {

// The window's parts sit this far in from its sides.
inline constexpr int GUTTER = 15;

// A part's margin: the gutter at both sides, above and below as given.
[[nodiscard]] constexpr QMargins gutter_margin(int above, int below) noexcept
{
    return {GUTTER, above, GUTTER, below};
}

// The borderless layouts every part of the window is made of: no spacing,
// and no margin but the padding asked for.
QVBoxLayout *column(QWidget *widget, QMargins padding = {});
QHBoxLayout *row(QWidget *widget, QMargins padding = {});
// A column stacked in outer, under what outer holds already.
QVBoxLayout *inner_column(QVBoxLayout *outer, QMargins padding = {});

// Adds child under what outer holds already, with a margin outside it
// (left, top, right, bottom) through which outer's widget shows.
void stack(QVBoxLayout *outer, QWidget *child, QMargins margin = {});

// A frame named name on background.
QFrame *create_frame(QWidget *parent, const QString &name, QRgb background);

} // namespace kestrand
