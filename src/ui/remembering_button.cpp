#include "remembering_button.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace kestrand {

bool RememberingButton::Look::operator==(const Look &other) const
{
    return std::tie(size, ratio, state, features, palette, font, text, sheet) ==
           std::tie(other.size, other.ratio, other.state, other.features, other.palette, other.font,
                    other.text, other.sheet);
}

void RememberingButton::paintEvent(QPaintEvent *event)
{
    // A pixmap is drawn at whole device pixels, the button's own painting
    // where the window puts it: where that is between two pixels (at some
    // scales), it paints itself.
    const qreal ratio = devicePixelRatio();
    const QPointF at = QPointF(mapTo(window(), QPoint(0, 0))) * ratio;
    if (at.x() != std::round(at.x()) || at.y() != std::round(at.y())) {
        QPushButton::paintEvent(event);
        return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    const Look look{
        size(), ratio,       int(option.state), int(option.features), palette().cacheKey(),
        font(), option.text, styleSheet()};
    auto known = std::find_if(m_looks.begin(), m_looks.end(),
                              [&look](const Painted &painted) { return painted.look == look; });
    if (known == m_looks.end()) {
        QPixmap pixmap(size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        // The face is measured for the device painted on: a pixmap for
        // another screen's resolution would lay the text out otherwise.
        if (pixmap.logicalDpiX() != logicalDpiX() || pixmap.logicalDpiY() != logicalDpiY()) {
            QPushButton::paintEvent(event);
            return;
        }
        pixmap.fill(Qt::transparent);
        // As QPushButton paints itself, with the pen, brush and face a
        // painter on the button starts with.
        QStylePainter painter(&pixmap, this);
        painter.setPen(palette().color(foregroundRole()));
        painter.setBrush(palette().brush(backgroundRole()));
        painter.setFont(font());
        painter.setLayoutDirection(layoutDirection());
        painter.drawControl(QStyle::CE_PushButton, option);
        painter.end();
        if (m_looks.size() == KEPT)
            m_looks.removeFirst();
        m_looks.append({look, pixmap});
        known = m_looks.end() - 1;
    }
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawPixmap(0, 0, known->pixmap);
}

} // namespace kestrand
