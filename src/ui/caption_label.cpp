#include "caption_label.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <tuple>

namespace kestrand {

bool CaptionLabel::Look::operator==(const Look &other) const
{
    return std::tie(size, ratio, palette, colour_group, font, text, alignment, margins, enabled) ==
           std::tie(other.size, other.ratio, other.palette, other.colour_group, other.font,
                    other.text, other.alignment, other.margins, other.enabled);
}

CaptionLabel::Look CaptionLabel::look() const
{
    return {size(),
            devicePixelRatio(),
            palette().cacheKey(),
            int(palette().currentColorGroup()),
            font(),
            text(),
            int(alignment()),
            contentsMargins(),
            isEnabled()};
}

void CaptionLabel::paintEvent(QPaintEvent *event)
{
    // A picture is drawn at whole device pixels, the label's own painting
    // where the window puts it: where that is between two pixels (at some
    // scales), or while the picture is taken, it paints itself.
    const QPointF at = QPointF(mapTo(window(), QPoint(0, 0))) * devicePixelRatio();
    if (m_taking || at.x() != std::round(at.x()) || at.y() != std::round(at.y())) {
        FigureLabel::paintEvent(event);
        return;
    }
    if (!m_picture.isNull() && m_look == look()) {
        QPainter painter(this);
        painter.setClipRegion(event->region());
        painter.drawPixmap(0, 0, m_picture);
        return;
    }
    FigureLabel::paintEvent(event);
    // A widget can be drawn into a picture only outside its paint event.
    m_picture = QPixmap();
    if (!m_asked) {
        m_asked = true;
        QTimer::singleShot(0, this, &CaptionLabel::take_picture);
    }
}

void CaptionLabel::take_picture()
{
    m_asked = false;
    if (!isVisible())
        return;
    const Look now = look();
    QPixmap picture(size() * now.ratio);
    picture.setDevicePixelRatio(now.ratio);
    // The face is measured for the device painted on: a picture for another
    // screen's resolution would lay the text out otherwise.
    if (picture.logicalDpiX() != logicalDpiX() || picture.logicalDpiY() != logicalDpiY())
        return;
    // Its own background first, as on the screen, so that the glyphs are
    // blended with the same pixels.
    picture.fill(Qt::transparent);
    m_taking = true;
    render(&picture, QPoint(), QRegion(rect()), QWidget::DrawWindowBackground);
    m_taking = false;
    m_look = now;
    m_picture = picture;
}

} // namespace kestrand
