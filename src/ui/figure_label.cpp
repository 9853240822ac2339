#include "figure_label.h"

#include <QEvent>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLine>

#include <algorithm>
#include <cmath>

namespace kestrand {

namespace {
// As wide as QPainter lets a line be that does not wrap.
constexpr qreal UNWRAPPED = 0x01000000;

// The pixels a glyph may paint: hinting and antialiasing may reach a pixel
// past its outline.
QRect reach(const QRawFont &font, quint32 glyph, QPointF at)
{
    return font.boundingRect(glyph).translated(at).toAlignedRect().adjusted(-2, -2, 2, 2);
}

// Where the glyphs of one set are that the other has not at the same place,
// with the same face.
QRect differing(const QList<QGlyphRun> &these, const QList<QGlyphRun> &others)
{
    QRect where;
    for (const QGlyphRun &run : these) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const auto same = [&](const QGlyphRun &other) {
                if (other.rawFont() != font)
                    return false;
                const QList<quint32> other_glyphs = other.glyphIndexes();
                const QList<QPointF> other_positions = other.positions();
                for (qsizetype j = 0; j < other_glyphs.size() && j < other_positions.size(); ++j) {
                    if (other_glyphs[j] == glyphs[i] && other_positions[j] == positions[i])
                        return true;
                }
                return false;
            };
            if (std::none_of(others.begin(), others.end(), same))
                where |= reach(font, glyphs[i], positions[i]);
        }
    }
    return where;
}
} // namespace

FigureLabel::FigureLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
}

void FigureLabel::set_figure(const QString &text)
{
    // QLabel repaints all of its contents on a new text; a figure of the
    // same size repaints only where its glyphs differ. Not while its
    // updates are held back (its own or its parent's), nor when QLabel
    // paints it.
    const bool in_part = text != this->text() && isVisible() && updatesEnabled() && paints_itself();
    QList<QGlyphRun> before;
    const QSize size_before = size();
    if (in_part) {
        before = glyphs();
        setAttribute(Qt::WA_UpdatesDisabled, true);
    }
    // With a fixed size QLabel's geometry update does nothing: only a new
    // size hint needs the layouts.
    setText(text);
    if (in_part)
        setAttribute(Qt::WA_UpdatesDisabled, false);
    setAccessibleName(text);
    hold_size();
    if (!in_part)
        return;
    if (size() != size_before) {
        update();
        return;
    }
    const QList<QGlyphRun> &after = glyphs();
    const QRect changed = differing(before, after) | differing(after, before);
    if (!changed.isEmpty())
        update(QRect(changed.left(), 0, changed.width(), height()));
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

bool FigureLabel::paints_itself() const
{
    // Left or centred across, centred down, as the panel sets them; any
    // other alignment is QLabel's to paint.
    const Qt::Alignment across = alignment() & Qt::AlignHorizontal_Mask;
    return (across == Qt::AlignLeft || across == Qt::AlignHCenter) &&
           (alignment() & Qt::AlignVertical_Mask) == Qt::AlignVCenter;
}

QPointF FigureLabel::origin() const
{
    // Where QLabel's left or centred, vertically centred text would go.
    const QRect area = contentsRect();
    const QTextLine line = m_layout.lineAt(0);
    const qreal height = line.ascent() + line.descent();
    const qreal left = (alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignHCenter
                           ? (area.width() - line.horizontalAdvance()) / 2
                           : 0;
    return {area.x() + left, area.y() + (area.height() - height) / 2};
}

const QList<QGlyphRun> &FigureLabel::glyphs() const
{
    lay_out();
    if (m_laid_out.isEmpty() || m_layout.lineCount() == 0) {
        m_glyphs.clear();
        return m_glyphs;
    }
    const QPointF at = origin();
    if (m_glyphs_valid && m_glyphs_text == m_laid_out && m_glyphs_at == at)
        return m_glyphs;
    m_glyphs = m_layout.lineAt(0).glyphRuns();
    for (QGlyphRun &run : m_glyphs) {
        QList<QPointF> positions = run.positions();
        for (QPointF &position : positions)
            position += at;
        run.setPositions(positions);
    }
    m_glyphs_text = m_laid_out;
    m_glyphs_at = at;
    m_glyphs_valid = true;
    return m_glyphs;
}

void FigureLabel::paintEvent(QPaintEvent *event)
{
    if (!paints_itself()) {
        QLabel::paintEvent(event);
        return;
    }
    lay_out();
    if (m_laid_out.isEmpty() || m_layout.lineCount() == 0)
        return;
    const QRect area = contentsRect();
    const QTextLine line = m_layout.lineAt(0);
    const qreal height = line.ascent() + line.descent();
    QPainter painter(this);
    painter.setPen(
        QPen(palette().brush(isEnabled() ? QPalette::Normal : QPalette::Disabled, foregroundRole()),
             painter.pen().widthF()));
    const bool clip = area.width() < line.naturalTextWidth() || area.height() < height;
    if (clip)
        painter.setClipRect(area, Qt::IntersectClip);
    const QRect region = event->rect();
    if (region.contains(rect())) {
        m_layout.draw(&painter, origin());
        return;
    }
    // A new figure of the same size repaints where its glyphs differ: the
    // glyphs around it are clipped away but would still be looked up and
    // blended, glyph by glyph.
    for (const QGlyphRun &run : glyphs()) {
        const QRawFont font = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        QList<quint32> shown_indexes;
        QList<QPointF> shown_positions;
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
            if (reach(font, indexes[i], positions[i]).intersects(region)) {
                shown_indexes.append(indexes[i]);
                shown_positions.append(positions[i]);
            }
        }
        if (shown_indexes.isEmpty())
            continue;
        QGlyphRun shown = run;
        shown.setGlyphIndexes(shown_indexes);
        shown.setPositions(shown_positions);
        painter.drawGlyphRun(QPointF(0, 0), shown);
    }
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
