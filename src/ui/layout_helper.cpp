#include "layout_helper.h"

#include "theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kestrand {

namespace {

template<typename Layout> Layout *borderless(QWidget *widget, QMargins padding)
{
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

void stack(QWidget *parent, QWidget *child, QMargins margin)
{
    auto *layout = qobject_cast<QVBoxLayout *>(parent->layout());
    Q_ASSERT(layout);
    if (margin.isNull()) {
        layout->addWidget(child);
        return;
    }
    auto *box = new QVBoxLayout();
    layout->addLayout(box);
    box->setContentsMargins(margin);
    box->setSpacing(0);
    box->addWidget(child);
}

QFrame *make_frame(QWidget *parent, const QString &name, QRgb background)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    set_background(frame, background);
    return frame;
}

} // namespace kestrand
