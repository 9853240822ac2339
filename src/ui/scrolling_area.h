#pragma once

#include <QImage>
#include <QScrollArea>

class QStyleOptionSlider;

namespace kestrand {

// A scrollbar as its style paints it, into an image of its size in device
// pixels at ratio: in short strips where they give the same pixels as one
// paint, unless in_strips is false.
[[nodiscard]] QImage paint_scroll_bar(const QWidget *bar, const QStyleOptionSlider &option,
                                      qreal ratio, bool in_strips = true);

// Units to scroll for one wheel event: -trunc(delta / 120). Negative is up.
// On X11 Qt delivers pointer buttons 4 and 5 as wheel events of 120 and -120.
[[nodiscard]] int wheel_units(int delta) noexcept;

// High-resolution wheels and touchpads send many deltas below 120. Carrying
// the remainder into the next event in the same direction lets them scroll
// as far as whole notches would, while a single small delta still does not.
class WheelAccumulator
{
public:
    [[nodiscard]] int units(int delta) noexcept;
    void reset() noexcept { m_remainder = 0; }

private:
    int m_remainder = 0;
};

// The vertically scrolling area under the fixed part of the window. Its
// content always spans the visible width and keeps its own height; the wheel
// scrolls it while the pointer is over the content, not over the scrollbar.
class ScrollingArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit ScrollingArea(QWidget *parent = nullptr);

    // The width that shows the content at its minimum width beside the
    // scrollbar: a scroll area does not pass its content's width on.
    [[nodiscard]] int content_minimum_width() const;

    // The content's size and the bar's width. Qt bounds it by lines of the
    // area's own face, the desktop's default, which nothing here shows; the
    // window gives the area what the parts above it leave either way.
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Scrolls by wheel units; one unit is a tenth of the visible height.
    void scroll_by_wheel(int delta);
    void fit_content();

    WheelAccumulator m_wheel;
};

} // namespace kestrand
