#pragma once

#include <QMargins>
#include <QRgb>

class QFrame;
class QHBoxLayout;
class QString;
class QVBoxLayout;
class QWidget;

namespace kestrand {

// The borderless layouts every part of the window is made of: no spacing,
// and no margin but the padding asked for.
QVBoxLayout *column(QWidget *widget, QMargins padding = {});
QHBoxLayout *row(QWidget *widget, QMargins padding = {});

// Adds child under the widgets already stacked in parent's column, with a
// margin outside it (left, top, right, bottom) through which parent shows.
void stack(QWidget *parent, QWidget *child, QMargins margin = {});

// A frame named name on background.
QFrame *make_frame(QWidget *parent, const QString &name, QRgb background);

} // namespace kestrand
