#pragma once

#include <QGridLayout>

namespace kestrand {

class FigureLabel;

// The results panel's grid. A figure added with add_figure spans its cell's
// width and shows its text centred in it, where a label of its size added
// with Qt::AlignCenter would be. The layout still sizes the cell by the
// figure's size hint, but a figure whose width changes ("5.00" to "10.00")
// no longer moves or resizes: it repaints where its glyphs were and are,
// and a relayout that changes nothing moves nothing.
class FigureGrid : public QGridLayout
{
    Q_OBJECT

public:
    explicit FigureGrid(QWidget *parent);

    void add_figure(FigureLabel *figure, int row, int column, int row_span = 1,
                    int column_span = 1);
    // Any other widget, in a cell as QGridLayout::addWidget puts it.
    void add_cell(QWidget *widget, int row, int column, Qt::Alignment alignment = {});
    void add_cell(QWidget *widget, int row, int column, int row_span, int column_span,
                  Qt::Alignment alignment = {});

    // Two columns, each as wide as its widest item and then half of what
    // width is left over, rather than the equal halves QGridLayout gives
    // columns of equal stretch: a wider first column pushes the second
    // along. Only where the grid has two columns and the room for them.
    void share_leftover_width();
    // Where an item of the given column and span is placed in the cell the
    // grid gives it.
    [[nodiscard]] QRect placed_cell(QRect cell, int column, int column_span) const;
    // A figure's size hint changed from before to after: lays the grid out
    // again, and the layouts above it, unless the grid would come out the
    // same.
    void figure_resized(const FigureLabel *figure, QSize before, QSize after);

    // Calls visit(index, item, column, column_span) for each item that is
    // not empty, in the order added.
    template<typename Visit> void for_each_item(Visit &&visit) const
    {
        for (int i = 0; i < count(); ++i) {
            const QLayoutItem *item = itemAt(i);
            if (item->isEmpty())
                continue;
            int row = 0;
            int column = 0;
            int row_span = 0;
            int column_span = 0;
            getItemPosition(i, &row, &column, &row_span, &column_span);
            visit(i, item, column, column_span);
        }
    }

    void setGeometry(const QRect &rect) override;
    void invalidate() override;

private:
    // Whether the grid's columns and rows are the same with the figure at
    // either size: it is no wider than what the other items ask of its
    // columns, and as high.
    [[nodiscard]] bool sized_alike(const FigureLabel *figure, QSize before, QSize after) const;

    // The columns' left edges and widths, as shared; none when not.
    void share_columns(QRect rect);

    // Giving a figure its cell's size changes the widget's fixed size, which
    // asks this layout again, though no size hint changed.
    bool m_placing = false;
    bool m_share_leftover = false;
    bool m_shared = false;
    int m_column_x[2] = {};
    int m_column_width[2] = {};
};

} // namespace kestrand
