#include "figure_label.h"

#include <QEvent>
#include <QPainter>
#include <QTextLine>

#include <cmath>

namespace kestrand {

namespace {
// As wide as QPainter lets a line be that does not wrap.
constexpr qreal UNWRAPPED = 0x01000000;
} // namespace

FigureLabel::FigureLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
}

void FigureLabel::set_figure(const QString &text)
{
    // With a fixed size QLabel's geometry update does nothing: only a new
    // size hint needs the layouts.
    setText(text);
    setAccessibleName(text);
    hold_size();
}

void FigureLabel::hold_size()
{
    lay_out();
    m_held = true;
    if (minimumSize() != m_hint || maximumSize() != m_hint)
        setFixedSize(m_hint);
}

// One line, left-aligned, as QPainter::drawText lays out a label's plain
// text: its natural width, its ascent and descent.
void FigureLabel::lay_out() const
{
    if (m_valid && m_laid_out == text())
        return;
    m_laid_out = text();
    m_layout.clearLayout();
    m_layout.setText(m_laid_out);
    m_layout.setFont(font());
    m_layout.setCacheEnabled(true);
    QTextOption option(Qt::AlignLeft);
    option.setTextDirection(Qt::LeftToRight);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    m_layout.setTextOption(option);
    m_layout.beginLayout();
    QTextLine line = m_layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(UNWRAPPED);
        line.setPosition(QPointF(0, 0));
    }
    m_layout.endLayout();
    const QRectF bounds(0, 0, line.isValid() ? line.naturalTextWidth() : 0,
                        line.isValid() ? line.ascent() + line.descent()
                                       : qreal(fontMetrics().height()));
    const QSize size = bounds.toAlignedRect().size();
    m_text_width = size.width();
    m_hint = size.grownBy(contentsMargins());
    m_valid = true;
}

int FigureLabel::text_width() const
{
    lay_out();
    return m_text_width;
}

QSize FigureLabel::sizeHint() const
{
    lay_out();
    // Held at the hint, so not grown to the minimum as a QLabel's would.
    return m_held ? m_hint : m_hint.expandedTo(minimumSize());
}

QSize FigureLabel::minimumSizeHint() const
{
    // One line that never wraps: its smallest size is its size.
    return sizeHint();
}

void FigureLabel::paintEvent(QPaintEvent *event)
{
    // Left or centred across, centred down, as the panel sets them; any
    // other alignment is QLabel's to paint.
    const Qt::Alignment across = alignment() & Qt::AlignHorizontal_Mask;
    if ((across != Qt::AlignLeft && across != Qt::AlignHCenter) ||
        (alignment() & Qt::AlignVertical_Mask) != Qt::AlignVCenter) {
        QLabel::paintEvent(event);
        return;
    }
    lay_out();
    if (m_laid_out.isEmpty() || m_layout.lineCount() == 0)
        return;
    // Where QLabel's left, vertically centred text would go.
    const QRect area = contentsRect();
    const QTextLine line = m_layout.lineAt(0);
    const qreal height = line.ascent() + line.descent();
    QPainter painter(this);
    painter.setPen(
        QPen(palette().brush(isEnabled() ? QPalette::Normal : QPalette::Disabled, foregroundRole()),
             painter.pen().widthF()));
    const qreal left =
        across == Qt::AlignHCenter ? (area.width() - line.horizontalAdvance()) / 2 : 0;
    const QPointF at(area.x() + left, area.y() + (area.height() - height) / 2);
    const bool clip = area.width() < line.naturalTextWidth() || area.height() < height;
    if (clip)
        painter.setClipRect(area, Qt::IntersectClip);
    m_layout.draw(&painter, at);
}

void FigureLabel::changeEvent(QEvent *event)
{
    // A new face, style or margins change the layout or the size.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ContentsRectChange ||
        event->type() == QEvent::StyleChange)
        m_valid = false;
    QLabel::changeEvent(event);
    if (!m_valid && m_held)
        hold_size();
}

} // namespace kestrand
