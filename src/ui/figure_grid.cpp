#include "figure_grid.h"

#include "figure_label.h"

#include <QVarLengthArray>
#include <QWidgetItem>

#include <algorithm>
#include <numeric>

namespace kestrand {

namespace {

// A figure in its cell: sized by the figure's text as a centred label, but
// given the cell's whole width. It is held at that size, so a new text asks
// no layout by itself; the figure asks again when its size hint changes.
class FigureItem : public QWidgetItem
{
public:
    FigureItem(FigureLabel *figure, const FigureGrid *grid, int column, int column_span)
        : QWidgetItem(figure)
        , m_grid(grid)
        , m_column(column)
        , m_column_span(column_span)
    {}

    QSize sizeHint() const override { return isEmpty() ? QSize(0, 0) : wid->sizeHint(); }
    QSize minimumSize() const override { return isEmpty() ? QSize(0, 0) : wid->minimumSizeHint(); }
    // As a label centred both ways: the cell may be any size.
    QSize maximumSize() const override
    {
        return isEmpty() ? QSize(0, 0) : QSize(QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX);
    }
    Qt::Orientations expandingDirections() const override { return {}; }

    void setGeometry(const QRect &cell) override
    {
        if (isEmpty())
            return;
        const QRect rect = m_grid->placed_cell(cell, m_column, m_column_span);
        // Down, as a centred label: its height, in the middle. A layout
        // given less than it asks hands out cells of no size or less.
        const int height = std::min(rect.height(), wid->sizeHint().height());
        const QRect spanned(rect.x(), rect.y() + (rect.height() - height) / 2,
                            std::max(0, rect.width()), std::max(0, height));
        if (wid->minimumSize() != spanned.size() || wid->maximumSize() != spanned.size()) {
            // Freed first, so that it moves and resizes in one step: held,
            // growing to its new minimum or shrinking to its new maximum
            // would resize it where it was, and then move it.
            wid->setMinimumSize(0, 0);
            wid->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            wid->setGeometry(spanned);
            wid->setFixedSize(spanned.size());
            return;
        }
        wid->setGeometry(spanned);
    }

private:
    const FigureGrid *m_grid;
    int m_column;
    int m_column_span;
};

// Any other widget, placed in its cell as the grid shares the columns.
class CellItem : public QWidgetItem
{
public:
    CellItem(QWidget *widget, const FigureGrid *grid, int column, int column_span)
        : QWidgetItem(widget)
        , m_grid(grid)
        , m_column(column)
        , m_column_span(column_span)
    {}

    void setGeometry(const QRect &cell) override
    {
        QWidgetItem::setGeometry(m_grid->placed_cell(cell, m_column, m_column_span));
    }

private:
    const FigureGrid *m_grid;
    int m_column;
    int m_column_span;
};

} // namespace

FigureGrid::FigureGrid(QWidget *parent)
    : QGridLayout(parent)
{}

void FigureGrid::add_figure(FigureLabel *figure, int row, int column, int row_span, int column_span)
{
    figure->set_spanning(this);
    addItem(new FigureItem(figure, this, column, column_span), row, column, row_span, column_span,
            Qt::AlignCenter);
}

void FigureGrid::add_cell(QWidget *widget, int row, int column, Qt::Alignment alignment)
{
    add_cell(widget, row, column, 1, 1, alignment);
}

void FigureGrid::add_cell(QWidget *widget, int row, int column, int row_span, int column_span,
                          Qt::Alignment alignment)
{
    addChildWidget(widget);
    addItem(new CellItem(widget, this, column, column_span), row, column, row_span, column_span,
            alignment);
}

void FigureGrid::share_leftover_width()
{
    m_share_leftover = true;
    invalidate();
}

QRect FigureGrid::placed_cell(QRect cell, int column, int column_span) const
{
    if (!m_shared || column < 0 || column > 1 || column + column_span > 2)
        return cell;
    const int last = column + column_span - 1;
    const int left = m_column_x[column];
    return {left, cell.y(), m_column_x[last] + m_column_width[last] - left, cell.height()};
}

void FigureGrid::share_columns(QRect rect)
{
    m_shared = false;
    if (!m_share_leftover || columnCount() != 2)
        return;
    // What each column asks: its widest item of one column; an item across
    // both that asks more than the two adds half the difference to each.
    int asked[2] = {};
    int across = 0;
    for_each_item([&](int, const QLayoutItem *item, int column, int column_span) {
        const int width = item->sizeHint().width();
        if (column_span == 1)
            asked[column] = std::max(asked[column], width);
        else
            across = std::max(across, width);
    });
    const int spacing = std::max(0, horizontalSpacing());
    if (const int more = across - spacing - asked[0] - asked[1]; more > 0) {
        asked[0] += more / 2;
        asked[1] += more - more / 2;
    }
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    const QRect inner = rect.adjusted(left, top, -right, -bottom);
    const int left_over = inner.width() - spacing - asked[0] - asked[1];
    // Squeezed below what the columns ask, the grid shares as it would.
    if (left_over < 0)
        return;
    // Half to each, the odd pixel to the second, as a column of weight 1
    // beside another.
    m_column_width[0] = asked[0] + left_over / 2;
    m_column_width[1] = inner.width() - spacing - m_column_width[0];
    m_column_x[0] = inner.x();
    m_column_x[1] = inner.x() + m_column_width[0] + spacing;
    m_shared = true;
}

void FigureGrid::figure_resized(const FigureLabel *figure, QSize before, QSize after)
{
    if (!sized_alike(figure, before, after))
        invalidate();
}

bool FigureGrid::sized_alike(const FigureLabel *figure, QSize before, QSize after) const
{
    const int index = indexOf(figure);
    if (index < 0 || !before.isValid() || before.height() != after.height())
        return false;
    int row = 0;
    int column = 0;
    int row_span = 0;
    int column_span = 0;
    getItemPosition(index, &row, &column, &row_span, &column_span);
    // A column's minimum and hint are the largest its items ask; an item
    // across several columns widens them only past their sum. So a figure
    // that fits in what the items of a single column ask there, at its old
    // size and its new, changes no column; at the same height, no row.
    QVarLengthArray<int, 4> least(column_span, 0);
    QVarLengthArray<int, 4> wanted(column_span, 0);
    for_each_item([&](int i, const QLayoutItem *item, int c, int cs) {
        if (i == index || cs != 1 || c < column || c >= column + column_span)
            return;
        least[c - column] = std::max(least[c - column], item->minimumSize().width());
        wanted[c - column] = std::max(wanted[c - column], item->sizeHint().width());
    });
    const int spacing = std::max(0, horizontalSpacing()) * (column_span - 1);
    const int room = std::min(std::accumulate(least.begin(), least.end(), spacing),
                              std::accumulate(wanted.begin(), wanted.end(), spacing));
    return std::max(before.width(), after.width()) <= room;
}

void FigureGrid::setGeometry(const QRect &rect)
{
    m_placing = true;
    share_columns(rect);
    QGridLayout::setGeometry(rect);
    m_placing = false;
}

void FigureGrid::invalidate()
{
    if (!m_placing)
        QGridLayout::invalidate();
}

} // namespace kestrand
