#include "flat_button.h"

#include "figure_label.h"

#include <QPainter>
#include <QTextLine>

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
    if (painter_lays_out())
        return fontMetrics().size(Qt::TextShowMnemonic, text()).grownBy(m_look.padding);
    // As QFontMetrics measures a line of plain text.
    const QTextLine line = laid_out().lineAt(0);
    return QRectF(0, 0, line.naturalTextWidth(), line.ascent() + line.descent())
        .toAlignedRect()
        .size()
        .grownBy(m_look.padding);
}

QSize FlatButton::minimumSizeHint() const
{
    return sizeHint();
}

bool FlatButton::painter_lays_out() const
{
    return text().isEmpty() || text().contains(u'&');
}

const QTextLayout &FlatButton::laid_out() const
{
    if (m_layout.lineCount() == 1 && m_laid_out_text == text() && m_laid_out_font == font())
        return m_layout;
    m_laid_out_text = text();
    m_laid_out_font = font();
    lay_out_line(m_layout, m_laid_out_text, m_laid_out_font);
    return m_layout;
}

void FlatButton::paintEvent(QPaintEvent * /*event*/)
{
    const bool lit = isDown() || (m_look.hover_like_pressed && underMouse());
    QPainter painter(this);
    painter.fillRect(rect(), QColor(lit ? m_look.pressed_bg : m_look.bg));
    painter.setPen(QColor(lit ? m_look.pressed_fg : m_look.fg));
    const QRect area = rect().marginsRemoved(m_look.padding);
    // A mnemonic's ampersand is not drawn: such a text is QPainter's to lay out.
    if (painter_lays_out()) {
        painter.drawText(area, Qt::AlignCenter | Qt::TextShowMnemonic, text());
        return;
    }
    // Centred both ways in the padded area, clipped to it only when the text
    // is larger, as QPainter::drawText places it.
    const QTextLine line = laid_out().lineAt(0);
    const qreal height = line.ascent() + line.descent();
    const QPointF at(area.x() + (area.width() - line.horizontalAdvance()) / 2,
                     area.y() + (area.height() - height) / 2);
    if (area.width() < line.naturalTextWidth() || area.height() < height)
        painter.setClipRect(area, Qt::IntersectClip);
    m_layout.draw(&painter, at);
}

} // namespace kestrand
