#include "figure_label.h"

#include "figure_grid.h"

#include <QEvent>
#include <QGlyphRun>
#include <QPainter>
#include <QStyle>
#include <QTextLine>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kestrand {

namespace {
// As wide as QPainter lets a line be that does not wrap.
constexpr qreal UNWRAPPED = 0x01000000;

// The characters of a figure: "$1,000.00", "-0.50", "--".
constexpr QStringView FIGURE_CHARACTERS = u"0123456789.,$-";

// Where a character is among the figure characters; -1 for any other.
constexpr qsizetype figure_index(QChar c) noexcept
{
    for (qsizetype i = 0; i < FIGURE_CHARACTERS.size(); ++i) {
        if (FIGURE_CHARACTERS[i] == c)
            return i;
    }
    return -1;
}

// Every ordered pair of figure characters once, one after the other (a de
// Bruijn sequence): "0", "01", "02", ... "1", "12", ... and the first again.
QString every_pair()
{
    QString pairs;
    const qsizetype count = FIGURE_CHARACTERS.size();
    for (qsizetype a = 0; a < count; ++a) {
        pairs += FIGURE_CHARACTERS[a];
        for (qsizetype b = a + 1; b < count; ++b) {
            pairs += FIGURE_CHARACTERS[a];
            pairs += FIGURE_CHARACTERS[b];
        }
    }
    pairs += FIGURE_CHARACTERS[0];
    return pairs;
}

// QRectF::toAlignedRect() without its calls to floor() and ceil(): the
// figures' comparison and paint make some forty reaches whole pixels a key.
constexpr int floor_int(qreal v) noexcept
{
    const int i = int(v);
    return i - int(qreal(i) > v);
}

constexpr int ceil_int(qreal v) noexcept
{
    const int i = int(v);
    return i + int(qreal(i) < v);
}

constexpr QRect aligned(const QRectF &r) noexcept
{
    const int left = floor_int(r.left());
    const int top = floor_int(r.top());
    return {left, top, ceil_int(r.left() + r.width()) - left, ceil_int(r.top() + r.height()) - top};
}

// The pixels a glyph may paint: hinting and antialiasing may reach a pixel
// past its outline.
QRect reach(const QRawFont &font, quint32 glyph, QPointF at)
{
    return aligned(font.boundingRect(glyph).translated(at)).adjusted(-2, -2, 2, 2);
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

QTextLine lay_out_line(QTextLayout &layout, const QString &text, const QFont &font)
{
    layout.clearLayout();
    layout.setText(text);
    layout.setFont(font);
    layout.setCacheEnabled(true);
    QTextOption option(Qt::AlignLeft);
    option.setTextDirection(Qt::LeftToRight);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(UNWRAPPED);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    return line;
}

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
    const QSize hint_before = m_valid ? m_hint : QSize();
    QList<QGlyphRun> before;
    Placed placed_before;
    QPointF at_before;
    bool was_placed = false;
    const int face_before = m_face_learnt;
    const QSize size_before = size();
    if (in_part) {
        lay_out();
        was_placed = m_placed;
        if (was_placed) {
            placed_before = m_placed_figure;
            at_before = origin();
        } else {
            before = glyphs();
        }
        setAttribute(Qt::WA_UpdatesDisabled, true);
    }
    // With a fixed size QLabel's geometry update does nothing: only a new
    // size hint needs the layouts.
    setText(text);
    if (in_part)
        setAttribute(Qt::WA_UpdatesDisabled, false);
    setAccessibleName(text);
    hold_size();
    if (m_spanning && m_hint != hint_before)
        m_spanning->figure_resized(this, hint_before, m_hint);
    if (!in_part)
        return;
    if (size() != size_before) {
        update();
        return;
    }
    QRect changed;
    if (was_placed && m_placed && m_face_learnt == face_before) {
        // Both from the same table: compared character by character.
        const QPointF at = origin();
        changed = placed_differing(placed_before, at_before, m_placed_figure, at) |
                  placed_differing(m_placed_figure, at, placed_before, at_before);
    } else {
        if (was_placed)
            before = {placed_run(placed_before, at_before)};
        const QList<QGlyphRun> &after = glyphs();
        changed = differing(before, after) | differing(after, before);
    }
    if (!changed.isEmpty())
        update(QRect(changed.left(), 0, changed.width(), height()));
}

QRect FigureLabel::placed_differing(const Placed &these, QPointF these_at, const Placed &others,
                                    QPointF others_at) const
{
    QRect where;
    for (qsizetype i = 0; i < these.characters.size(); ++i) {
        const QPointF position = QPointF(these.x[i], m_face.baseline) + these_at;
        bool same = false;
        for (qsizetype j = 0; j < others.characters.size() && !same; ++j) {
            same = others.characters[j] == these.characters[i] &&
                   QPointF(others.x[j], m_face.baseline) + others_at == position;
        }
        if (!same)
            where |= placed_reach(these.characters[i], position);
    }
    return where;
}

QRect FigureLabel::placed_reach(qsizetype character, QPointF position) const
{
    // As reach() finds it, from the bounds the face keeps.
    return aligned(m_face.bounds[character].translated(position)).adjusted(-2, -2, 2, 2);
}

void FigureLabel::hold_size()
{
    lay_out();
    m_held = true;
    // Spanning, its size is its cell's.
    if (m_spanning)
        return;
    if (minimumSize() != m_hint || maximumSize() != m_hint)
        setFixedSize(m_hint);
}

// Lays out every pair of figure characters in this face and keeps where
// each glyph went; any pair that is not a glyph each (a ligature, a
// fallback face) or whose step differs where it recurs leaves the face to
// the text layout.
void FigureLabel::learn_face() const
{
    ++m_face_learnt;
    m_face = FigureFace{};
    m_face.font = font();
    const QString pairs = every_pair();
    QTextLayout layout;
    const QTextLine line = lay_out_line(layout, pairs, m_face.font);
    if (!line.isValid())
        return;
    const QList<QGlyphRun> runs = line.glyphRuns();
    if (runs.size() != 1)
        return;
    const QList<quint32> glyphs = runs[0].glyphIndexes();
    const QList<QPointF> positions = runs[0].positions();
    if (glyphs.size() != pairs.size() || positions.size() != pairs.size())
        return;
    const qsizetype count = FIGURE_CHARACTERS.size();
    QList<quint32> glyph_of(count, 0);
    QList<bool> glyph_known(count, false);
    QList<qreal> steps(count * count, 0);
    QList<bool> step_known(count * count, false);
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const qsizetype c = figure_index(pairs[i]);
        if (glyph_known[c] && glyph_of[c] != glyphs[i])
            return;
        glyph_of[c] = glyphs[i];
        glyph_known[c] = true;
        if (positions[i].y() != positions[0].y())
            return;
        if (i + 1 == pairs.size())
            break;
        const qsizetype pair = c * count + figure_index(pairs[i + 1]);
        const qreal step = positions[i + 1].x() - positions[i].x();
        if (step_known[pair] && steps[pair] != step)
            return;
        steps[pair] = step;
        step_known[pair] = true;
    }
    if (std::find(step_known.begin(), step_known.end(), false) != step_known.end())
        return;
    const QRawFont raw = runs[0].rawFont();
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyph_of);
    if (advances.size() != count)
        return;
    // A last glyph's advance is its step to a neighbour it does not kern
    // with: advances measured otherwise (design metrics, another hinting)
    // would size the figure otherwise.
    for (qsizetype c = 0; c < count; ++c) {
        const auto from = steps.cbegin() + c * count;
        if (std::find(from, from + count, advances[c].x()) == from + count)
            return;
    }
    // The last glyph ends the line: its advance is the rest of the width.
    if (positions.last().x() + advances[0].x() != line.naturalTextWidth() ||
        positions.first().x() != 0)
        return;
    m_face.raw = raw;
    for (const quint32 glyph : std::as_const(glyph_of))
        m_face.bounds.append(raw.boundingRect(glyph));
    m_face.glyphs = glyph_of;
    m_face.steps = steps;
    for (const QPointF &advance : advances)
        m_face.advances.append(advance.x());
    m_face.baseline = positions[0].y();
    m_face.ascent = line.ascent();
    m_face.descent = line.descent();
    m_face.usable = true;
}

bool FigureLabel::place_figure() const
{
    QVarLengthArray<qsizetype, 16> characters;
    for (const QChar c : std::as_const(m_laid_out)) {
        const qsizetype at = figure_index(c);
        if (at < 0)
            return false;
        characters.append(at);
    }
    if (characters.isEmpty())
        return false;
    if (m_face.font != font() || m_face.font.resolveMask() != font().resolveMask()) {
        // Learnt once shown, not on the way to the window's first frame.
        if (!isVisible())
            return false;
        learn_face();
    }
    if (!m_face.usable)
        return false;
    const qsizetype count = FIGURE_CHARACTERS.size();
    m_placed_figure.x.clear();
    qreal x = 0;
    qsizetype last = -1;
    for (const qsizetype at : std::as_const(characters)) {
        if (last >= 0)
            x += m_face.steps[last * count + at];
        m_placed_figure.x.append(x);
        last = at;
    }
    m_placed_figure.characters = characters;
    m_advance = x + m_face.advances[last];
    m_line_advance = m_advance;
    m_ascent = m_face.ascent;
    m_descent = m_face.descent;
    return true;
}

QGlyphRun FigureLabel::placed_run(const Placed &placed, QPointF at) const
{
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(placed.characters.size());
    positions.reserve(placed.characters.size());
    for (qsizetype i = 0; i < placed.characters.size(); ++i) {
        glyphs.append(m_face.glyphs[placed.characters[i]]);
        positions.append(QPointF(placed.x[i], m_face.baseline) + at);
    }
    QGlyphRun run;
    run.setRawFont(m_face.raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    return run;
}

// One line, left-aligned, as QPainter::drawText lays out a label's plain
// text: its natural width, its ascent and descent.
void FigureLabel::lay_out() const
{
    if (m_valid && m_laid_out == text())
        return;
    m_laid_out = text();
    m_placed = place_figure();
    qreal height = 0;
    if (m_placed) {
        m_layout.clearLayout();
        height = m_ascent + m_descent;
    } else {
        const QTextLine line = lay_out_line(m_layout, m_laid_out, font());
        m_advance = line.isValid() ? line.naturalTextWidth() : 0;
        m_line_advance = line.isValid() ? line.horizontalAdvance() : 0;
        if (line.isValid()) {
            m_ascent = line.ascent();
            m_descent = line.descent();
            height = m_ascent + m_descent;
        } else {
            height = fontMetrics().height();
        }
    }
    const QSize size = QRectF(0, 0, m_advance, height).toAlignedRect().size();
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
    // Held at the hint, or spanning a cell, so not grown to the minimum as
    // a QLabel's would.
    return m_held || m_spanning ? m_hint : m_hint.expandedTo(minimumSize());
}

QSize FigureLabel::minimumSizeHint() const
{
    // One line that never wraps: its smallest size is its size.
    return sizeHint();
}

bool FigureLabel::has_text() const
{
    return m_placed || (!m_laid_out.isEmpty() && m_layout.lineCount() > 0);
}

bool FigureLabel::paints_itself() const
{
    // Left or centred across, centred down, as the panel sets them; any
    // other alignment is QLabel's to paint.
    const Qt::Alignment across = alignment() & Qt::AlignHorizontal_Mask;
    return (across == Qt::AlignLeft || across == Qt::AlignHCenter) &&
           (alignment() & Qt::AlignVertical_Mask) == Qt::AlignVCenter;
}

void FigureLabel::set_spanning(FigureGrid *grid)
{
    m_spanning = grid;
}

QRect FigureLabel::box() const
{
    if (!m_spanning)
        return rect();
    // As QWidgetItem centres a label in its cell: its hint, no wider than
    // the cell, whole pixels to the left of the middle.
    lay_out();
    const int width = std::min(this->width(), m_hint.width());
    return {(this->width() - width) / 2, 0, width, height()};
}

QRect FigureLabel::content_box() const
{
    return box().marginsRemoved(contentsMargins());
}

QPointF FigureLabel::origin() const
{
    // Where QLabel's left or centred, vertically centred text would go.
    const QRect area = content_box();
    const qreal left = (alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignHCenter
                           ? (area.width() - m_line_advance) / 2
                           : 0;
    return {area.x() + left, area.y() + (area.height() - (m_ascent + m_descent)) / 2};
}

const QList<QGlyphRun> &FigureLabel::glyphs() const
{
    lay_out();
    if (!has_text()) {
        m_glyphs.clear();
        return m_glyphs;
    }
    const QPointF at = origin();
    if (m_glyphs_valid && m_glyphs_text == m_laid_out && m_glyphs_at == at)
        return m_glyphs;
    if (m_placed) {
        m_glyphs = {placed_run(m_placed_figure, at)};
    } else {
        m_glyphs = m_layout.lineAt(0).glyphRuns();
        for (QGlyphRun &run : m_glyphs) {
            QList<QPointF> positions = run.positions();
            for (QPointF &position : positions)
                position += at;
            run.setPositions(positions);
        }
    }
    m_glyphs_text = m_laid_out;
    m_glyphs_at = at;
    m_glyphs_valid = true;
    return m_glyphs;
}

void FigureLabel::paintEvent(QPaintEvent *event)
{
    if (!paints_itself()) {
        // Aligned otherwise since it was shown: as QLabel paints a plain
        // text, in its box when it spans a cell.
        if (!m_spanning && !testAttribute(Qt::WA_OpaquePaintEvent)) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        if (testAttribute(Qt::WA_OpaquePaintEvent))
            painter.fillRect(rect(), palette().brush(backgroundRole()));
        if (!m_spanning) {
            painter.end();
            QLabel::paintEvent(event);
            return;
        }
        style()->drawItemText(&painter, content_box(),
                              int(QStyle::visualAlignment(layoutDirection(), alignment())),
                              palette(), isEnabled(), text(), foregroundRole());
        return;
    }
    lay_out();
    QPainter painter(this);
    const QPalette &colours = palette();
    if (testAttribute(Qt::WA_OpaquePaintEvent)) {
        const QBrush &background = colours.brush(backgroundRole());
        for (const QRect &part : event->region())
            painter.fillRect(part, background);
    }
    if (!has_text())
        return;
    const QRect area = content_box();
    const qreal height = m_ascent + m_descent;
    painter.setPen(
        QPen(colours.brush(isEnabled() ? QPalette::Normal : QPalette::Disabled, foregroundRole()),
             painter.pen().widthF()));
    const bool clip = area.width() < m_advance || area.height() < height;
    if (clip)
        painter.setClipRect(area, Qt::IntersectClip);
    const QRect region = event->rect();
    const bool whole = region.contains(rect());
    if (whole && !m_placed) {
        m_layout.draw(&painter, origin());
        return;
    }
    // A new figure of the same size repaints where its glyphs differ: the
    // glyphs around it are clipped away but would still be looked up and
    // blended, glyph by glyph.
    if (m_placed) {
        const QPointF at = origin();
        const Placed &placed = m_placed_figure;
        QList<quint32> shown_indexes;
        QList<QPointF> shown_positions;
        shown_indexes.reserve(placed.characters.size());
        shown_positions.reserve(placed.characters.size());
        for (qsizetype i = 0; i < placed.characters.size(); ++i) {
            const QPointF position = QPointF(placed.x[i], m_face.baseline) + at;
            if (whole || placed_reach(placed.characters[i], position).intersects(region)) {
                shown_indexes.append(m_face.glyphs[placed.characters[i]]);
                shown_positions.append(position);
            }
        }
        if (shown_indexes.isEmpty())
            return;
        if (testAttribute(Qt::WA_OpaquePaintEvent)) {
            const QBrush &background = colours.brush(backgroundRole());
            if (background.style() == Qt::SolidPattern &&
                m_blended.paint(painter, m_face.raw, shown_indexes, shown_positions,
                                background.color().rgba64()))
                return;
            blend_later();
        }
        QGlyphRun shown;
        shown.setRawFont(m_face.raw);
        shown.setGlyphIndexes(shown_indexes);
        shown.setPositions(shown_positions);
        painter.drawGlyphRun(QPointF(0, 0), shown);
        return;
    }
    for (const QGlyphRun &run : glyphs()) {
        if (whole) {
            painter.drawGlyphRun(QPointF(0, 0), run);
            continue;
        }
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

void FigureLabel::blend_later()
{
    // After this paint: the glyphs are blended once more, by themselves.
    if (!m_blended.wants_fill() || m_blend_posted)
        return;
    m_blend_posted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_blend_posted = false;
            m_blended.fill();
        },
        Qt::QueuedConnection);
}

void FigureLabel::fill_own_background()
{
    // Its background filled in the painter that paints its text, not in one
    // of its own first; only the solid colour the panel gives it.
    setAttribute(Qt::WA_OpaquePaintEvent, paints_itself() && autoFillBackground() &&
                                              palette().brush(backgroundRole()).isOpaque());
}

void FigureLabel::showEvent(QShowEvent *event)
{
    fill_own_background();
    QLabel::showEvent(event);
}

void FigureLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        fill_own_background();
    // A new face, style or margins change the layout or the size.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ContentsRectChange ||
        event->type() == QEvent::StyleChange)
        m_valid = false;
    QLabel::changeEvent(event);
    if (!m_valid && m_spanning)
        m_spanning->invalidate();
    else if (!m_valid && m_held)
        hold_size();
}

} // namespace kestrand
