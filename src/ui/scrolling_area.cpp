#include "scrolling_area.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace kestrand {

namespace {
constexpr int WHEEL_NOTCH = 120;

// The picture, without its alpha channel where the style covered every
// pixel: drawn, it is then copied instead of blended, to the same pixels.
QPixmap opaque_if_covered(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        if (!std::all_of(line, line + image.width(),
                         [](QRgb pixel) { return qAlpha(pixel) == 255; }))
            return QPixmap::fromImage(image);
    }
    return QPixmap::fromImage(image.convertToFormat(QImage::Format_RGB32));
}

// Logical rows per strip for painting at ratio, a whole number of device
// rows: the painter hands a fill of 96 spans or more to the thread pool, and
// an outline has two spans a row. Strips give the very pixels of one paint
// from 100 % to 275 % in quarter steps (tst_scroll); at 300 % and 500 % the
// bar's one-pixel left edge comes out lighter on the shorter images, so
// other ratios get 0: one paint.
int strip_rows(qreal ratio) noexcept
{
    constexpr int MOST_DEVICE_ROWS = 47;
    const qreal quarters = ratio * 4;
    if (ratio < 1 || ratio > 2.75 || quarters != qreal(qRound(quarters)))
        return 0;
    for (int rows = int(MOST_DEVICE_ROWS / ratio); rows > 0; --rows) {
        const qreal device = rows * ratio;
        if (device == qreal(qRound(device)))
            return rows;
    }
    return 0;
}

// The scrollbar as the style paints it, kept for the last few looks it had.
// The style fills the bar's groove and handle with gradients: painting them
// again each time the danger banner shows or hides cost more than the rest
// of the window's repaint. The banner flips between two heights, so two
// looks come back again and again.
class RememberingScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // Under the pointer or held, the bar shows which of its parts is
        // hovered or pressed: painted as it is then.
        if (underMouse() || isSliderDown() || QApplication::mouseButtons() != Qt::NoButton) {
            QScrollBar::paintEvent(event);
            return;
        }
        // As QScrollBar paints itself with nothing hovered or pressed.
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.subControls = QStyle::SC_All;
        option.activeSubControls = QStyle::SC_None;
        const qreal ratio = devicePixelRatio();
        const Look look{size(),
                        option.minimum,
                        option.maximum,
                        option.sliderPosition,
                        option.pageStep,
                        int(option.state),
                        option.palette.cacheKey(),
                        ratio};
        auto known = std::find_if(m_looks.begin(), m_looks.end(),
                                  [&look](const Painted &painted) { return painted.look == look; });
        if (known == m_looks.end()) {
            QPixmap pixmap = opaque_if_covered(paint_scroll_bar(this, option, ratio));
            pixmap.setDevicePixelRatio(ratio);
            if (m_looks.size() == KEPT)
                m_looks.removeFirst();
            m_looks.append({look, pixmap, QPixmap()});
            known = m_looks.end() - 1;
        }
        QPainter painter(this);
        const QTransform device = painter.deviceTransform();
        const QPointF at = device.map(QPointF(0, 0));
        if (device.type() == QTransform::TxScale && at.x() == std::round(at.x()) &&
            at.y() == std::round(at.y())) {
            // Scaled, at a whole device pixel: copied pixel for pixel, where
            // drawn through the scaled painter the picture would be scaled by
            // one, at several times the cost.
            if (known->flat.isNull()) {
                known->flat = QPixmap::fromImage(known->pixmap.toImage());
                known->flat.setDevicePixelRatio(1);
            }
            painter.setWorldTransform(device.inverted() * painter.worldTransform());
            painter.drawPixmap(at, known->flat);
            return;
        }
        painter.drawPixmap(0, 0, known->pixmap);
    }

private:
    struct Look
    {
        QSize size;
        int minimum;
        int maximum;
        int position;
        int page;
        int state;
        qint64 palette;
        qreal ratio;

        bool operator==(const Look &other) const
        {
            return std::tie(size, minimum, maximum, position, page, state, palette, ratio) ==
                   std::tie(other.size, other.minimum, other.maximum, other.position, other.page,
                            other.state, other.palette, other.ratio);
        }
    };
    struct Painted
    {
        Look look;
        QPixmap pixmap;
        QPixmap flat; // the same, its device pixel ratio 1
    };
    static constexpr qsizetype KEPT = 4;
    QList<Painted> m_looks;
};

// Every layout nested in layout measures its items again when next asked;
// QLayout::invalidate forgets only its own sizes.
void forget_sizes(QLayout *layout)
{
    layout->invalidate();
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QLayout *nested = item->layout())
            forget_sizes(nested);
        else
            item->invalidate();
    }
}

} // namespace

// The painter would hand the style's tall gradient fills to a helper
// thread in slices and wait for it each time; in short strips it fills them
// itself, five times as fast, and no thread is started for the bar.
QImage paint_scroll_bar(const QWidget *bar, const QStyleOptionSlider &option, qreal ratio,
                        bool in_strips)
{
    QImage image(bar->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    const int rows = in_strips ? strip_rows(ratio) : 0;
    if (rows == 0) {
        QPainter painter(&image);
        bar->style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, bar);
        return image;
    }
    const int device_rows = qRound(rows * ratio);
    for (int top = 0; top * ratio < image.height(); top += rows) {
        const int device_top = qRound(top * ratio);
        // The image's own rows, shared: the strip paints into them.
        QImage strip(image.scanLine(device_top), image.width(),
                     std::min(device_rows, image.height() - device_top), image.bytesPerLine(),
                     image.format());
        strip.setDevicePixelRatio(ratio);
        QPainter painter(&strip);
        painter.translate(0, -top);
        bar->style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, bar);
    }
    return image;
}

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
    setVerticalScrollBar(new RememberingScrollBar(Qt::Vertical, this));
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

QSize ScrollingArea::sizeHint() const
{
    const int frame = 2 * frameWidth();
    const QSize content = widget() ? widget()->size() : QSize(0, 0);
    return content + QSize(frame + verticalScrollBar()->sizeHint().width(), frame);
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
    // Asked before the content's layout has been laid out again after a
    // change (its geometry is then cleared), the nested layouts still hold
    // the sizes from before it: measured with those, the content kept its
    // old height, was laid out in it (spreading the difference over every
    // input) and then again at the new one, and all of it was painted again.
    // Once laid out, forgetting would only ask for the layout once more.
    if (QLayout *layout = content->layout(); layout && layout->geometry().isNull())
        forget_sizes(layout);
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
        return QScrollArea::eventFilter(watched, event);
    }
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        fit_content();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace kestrand

#include "scrolling_area.moc"
