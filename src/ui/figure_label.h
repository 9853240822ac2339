#pragma once

#include "blended_glyphs.h"

#include <QGlyphRun>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QTextLayout>
#include <QVarLengthArray>

namespace kestrand {

class FigureGrid;

// Lays text out in layout as one line that does not wrap, as
// QPainter::drawText lays out a label's plain text; the line's top left is
// at the origin.
QTextLine lay_out_line(QTextLayout &layout, const QString &text, const QFont &font);

// A text of the results panel: a QLabel that lays its text out once per
// text. A QLabel shapes its text again for every size hint (three times for
// the minimum) and for every paint; the figures change with every key, and
// that shaping was most of the panel's repaint. The captions and the danger
// banner are painted again whenever the panel changes colour, and shaping
// the banner's emoji decodes its colour bitmap each time. Same size, same
// pixels, left or centred.
// A figure also holds itself at its size hint (set_figure): a QLabel asks
// every layout above it to recompute on each new text, up through the
// scrolling content to the window, even when nothing moves; held, it asks
// only when its size changes. A new figure of the same size repaints only
// the glyphs that differ ("0.50" to "0.51": the last digit), not the whole
// label. A figure's characters (digits, '.', ',', '$', '-') are placed from
// a table of their glyphs and steps, taken once per face from a layout of
// every pair of them, instead of being shaped again for every figure.
class FigureLabel : public QLabel
{
    Q_OBJECT

public:
    FigureLabel(const QString &text, QWidget *parent);

    // The new figure, shown and read out.
    void set_figure(const QString &text);

    // The width of its text alone, in whole pixels.
    [[nodiscard]] int text_width() const;

    // Placed by a FigureGrid: as wide as the cell the layout gives it, its
    // text where a label of its size centred in that cell would show it.
    // A new width of figure then moves and resizes nothing, and asks the
    // layout again only for the new size hint.
    void set_spanning(FigureGrid *grid);
    // Where a label of its size would be: all of it unless it spans a cell.
    [[nodiscard]] QRect box() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // A face's figure characters as its layout places them: a glyph each
    // and the step from each to the next (its advance and their kerning).
    struct FigureFace
    {
        QFont font;
        bool usable = false;
        QRawFont raw;
        QList<quint32> glyphs;
        QList<qreal> steps;    // by pair, first character major
        QList<qreal> advances; // the last character's
        QList<QRectF> bounds;  // each glyph's, from its origin
        qreal baseline = 0;
        qreal ascent = 0;
        qreal descent = 0;
    };

    // A figure placed from the face's table: each character's place in the
    // table and where its glyph starts, from the line's left.
    struct Placed
    {
        QVarLengthArray<qsizetype, 16> characters;
        QVarLengthArray<qreal, 16> x;
    };

    void lay_out() const;
    // Places a text of figure characters from the face's table; false when
    // the text or the face is one the table does not serve.
    bool place_figure() const;
    void learn_face() const;
    void hold_size();
    // Keeps the glyphs the last paint had to blend, for the next.
    void blend_later();
    void fill_own_background();
    [[nodiscard]] bool paints_itself() const;
    // Laid out with something to paint.
    [[nodiscard]] bool has_text() const;
    // Its box less its margins, as a label's contents rectangle.
    [[nodiscard]] QRect content_box() const;
    // Where the layout's first line is painted, in the label's coordinates.
    [[nodiscard]] QPointF origin() const;
    // The glyphs as painted now, in the label's coordinates.
    [[nodiscard]] const QList<QGlyphRun> &glyphs() const;
    // Those of a placed figure whose line starts at the given point.
    [[nodiscard]] QGlyphRun placed_run(const Placed &placed, QPointF at) const;
    // Where a placed figure's glyphs differ from another's of this face:
    // their character, or their place.
    [[nodiscard]] QRect placed_differing(const Placed &these, QPointF these_at,
                                         const Placed &others, QPointF others_at) const;
    // The pixels a placed glyph may paint.
    [[nodiscard]] QRect placed_reach(qsizetype character, QPointF position) const;

    mutable QTextLayout m_layout;
    mutable QString m_laid_out;
    mutable bool m_valid = false;
    mutable QSize m_hint;
    bool m_held = false;
    QPointer<FigureGrid> m_spanning;
    mutable int m_text_width = 0;
    mutable qreal m_advance = 0;      // its natural width
    mutable qreal m_line_advance = 0; // where centring puts it
    mutable qreal m_ascent = 0;
    mutable qreal m_descent = 0;
    mutable bool m_placed = false; // from the face's table, not m_layout
    mutable Placed m_placed_figure;
    mutable FigureFace m_face;
    mutable int m_face_learnt = 0; // counts the faces learnt
    mutable QList<QGlyphRun> m_glyphs;
    mutable QString m_glyphs_text;
    mutable QPointF m_glyphs_at;
    mutable bool m_glyphs_valid = false;
    BlendedGlyphs m_blended;
    bool m_blend_posted = false;
};

} // namespace kestrand
