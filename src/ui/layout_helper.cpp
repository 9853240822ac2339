/*
 * Creates zero-spacing layouts and named frames, and nests them to give a widget an outer margin.
 * The column and row builders share one template, and stacking with a margin wraps the child in a
 * nested column.
 */
#include "layout_helper.h"

#include "theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kestrand {

namespace {

template<typename Layout> Layout *borderless(QWidget *widget, QMargins padding)
{
    // Passing the widget installs the layout on it, so the widget must not have a layout yet.
    auto *layout = new Layout(widget);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    return layout;
}

} // namespace

QVBoxLayout *column(QWidget *widget, QMargins padding)
{
    return borderless<QVBoxLayout>(widget, padding);
}

QHBoxLayout *row(QWidget *widget, QMargins padding)
{
    return borderless<QHBoxLayout>(widget, padding);
}

QVBoxLayout *inner_column(QVBoxLayout *outer, QMargins padding)
{
    auto *inner = new QVBoxLayout();
    outer->addLayout(inner);
    inner->setContentsMargins(padding);
    inner->setSpacing(0);
    return inner;
}

void stack(QVBoxLayout *outer, QWidget *child, QMargins margin)
{
    // A margin of four zeros needs no wrapper, so the child goes straight into outer.
    if (margin.isNull())
        outer->addWidget(child);
    else
        inner_column(outer, margin)->addWidget(child);
}

QFrame *create_frame(QWidget *parent, const QString &name, QRgb background)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    set_background(frame, background);
    return frame;
}

} // namespace kestrand
