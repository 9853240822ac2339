#include "scrolling_area.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace kestrand {

namespace {
constexpr int WHEEL_NOTCH = 120;
} // namespace

int wheel_units(int delta) noexcept
{
    return -(delta / WHEEL_NOTCH); // integer division truncates toward zero
}

int WheelAccumulator::units(int delta) noexcept
{
    if (delta == 0)
        return 0;
    if ((delta > 0) != (m_remainder > 0))
        m_remainder = 0;
    // Keep the sum far from overflow whatever the device sends.
    const long long total = static_cast<long long>(m_remainder) + delta;
    const long long clamped = std::clamp(total, -(1LL << 30), 1LL << 30);
    m_remainder = static_cast<int>(clamped % WHEEL_NOTCH);
    return wheel_units(static_cast<int>(clamped));
}

ScrollingArea::ScrollingArea(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab goes from input to input, not to the area around them.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The wheel is watched application-wide, as the widget under the pointer
    // gets it first and inputs or labels inside the area may not pass it on.
    qApp->installEventFilter(this);
}

void ScrollingArea::scroll_by_wheel(int delta)
{
    const int units = m_wheel.units(delta);
    if (units == 0)
        return;
    const int unit = viewport()->height() / 10;
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->value() + units * unit);
}

int ScrollingArea::content_minimum_width() const
{
    const int content = widget() ? widget()->minimumSizeHint().width() : 0;
    return content + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
}

void ScrollingArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    fit_content();
}

void ScrollingArea::fit_content()
{
    QWidget *content = widget();
    if (!content)
        return;
    const int width = viewport()->width();
    const int height = content->hasHeightForWidth() ? content->heightForWidth(width)
                                                    : content->sizeHint().height();
    content->resize(width, qMax(height, content->minimumSizeHint().height()));
}

void ScrollingArea::wheelEvent(QWheelEvent *event)
{
    scroll_by_wheel(event->angleDelta().y());
    event->accept();
}

bool ScrollingArea::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && watched->isWidgetType()) {
        auto *target = static_cast<QWidget *>(watched);
        if (target == viewport() || viewport()->isAncestorOf(target)) {
            wheelEvent(static_cast<QWheelEvent *>(event));
            return true;
        }
        // The wheel over the scrollbar itself scrolls nothing.
        if (target == verticalScrollBar()) {
            event->accept();
            return true;
        }
        return false;
    }
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        fit_content();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace kestrand
