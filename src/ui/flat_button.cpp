#include "flat_button.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace kestrand {

FlatButton::FlatButton(const QString &text, const ButtonLook &look, QWidget *parent)
    : QPushButton(text, parent)
    , m_look(look)
{
    setFlat(true);
    // Repainted as the pointer comes and goes only where that changes it.
    setAttribute(Qt::WA_Hover, look.hover_like_pressed);
}

QSize FlatButton::sizeHint() const
{
    const QSize text_size = fontMetrics().size(Qt::TextShowMnemonic, text());
    return text_size.grownBy(m_look.padding);
}

QSize FlatButton::minimumSizeHint() const
{
    return sizeHint();
}

void FlatButton::paintEvent(QPaintEvent * /*event*/)
{
    const bool lit = isDown() || (m_look.hover_like_pressed && underMouse());
    QPainter painter(this);
    painter.fillRect(rect(), QColor(lit ? m_look.pressed_bg : m_look.bg));
    painter.setPen(QColor(lit ? m_look.pressed_fg : m_look.fg));
    painter.drawText(rect().marginsRemoved(m_look.padding), Qt::AlignCenter | Qt::TextShowMnemonic,
                     text());
}

} // namespace kestrand
