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
    explicit FigureItem(FigureLabel *figure)
        : QWidgetItem(figure)
    {}

    QSize sizeHint() const override { return isEmpty() ? QSize(0, 0) : wid->sizeHint(); }
    QSize minimumSize() const override { return isEmpty() ? QSize(0, 0) : wid->minimumSizeHint(); }
    // As a label centred both ways: the cell may be any size.
    QSize maximumSize() const override
    {
        return isEmpty() ? QSize(0, 0) : QSize(QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX);
    }
    Qt::Orientations expandingDirections() const override { return {}; }

    void setGeometry(const QRect &rect) override
    {
        if (isEmpty())
            return;
        // Down, as a centred label: its height, in the middle. A layout
        // given less than it asks hands out cells of no size or less.
        const int height = std::min(rect.height(), wid->sizeHint().height());
        const QRect spanned(rect.x(), rect.y() + (rect.height() - height) / 2,
                            std::max(0, rect.width()), std::max(0, height));
        if (wid->minimumSize() != spanned.size() || wid->maximumSize() != spanned.size())
            wid->setFixedSize(spanned.size());
        wid->setGeometry(spanned);
    }
};

} // namespace

FigureGrid::FigureGrid(QWidget *parent)
    : QGridLayout(parent)
{}

void FigureGrid::add_figure(FigureLabel *figure, int row, int column, int row_span, int column_span)
{
    figure->set_spanning(this);
    addItem(new FigureItem(figure), row, column, row_span, column_span, Qt::AlignCenter);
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
    for (int i = 0; i < count(); ++i) {
        const QLayoutItem *item = itemAt(i);
        if (i == index || item->isEmpty())
            continue;
        int r = 0;
        int c = 0;
        int rs = 0;
        int cs = 0;
        getItemPosition(i, &r, &c, &rs, &cs);
        if (cs != 1 || c < column || c >= column + column_span)
            continue;
        least[c - column] = std::max(least[c - column], item->minimumSize().width());
        wanted[c - column] = std::max(wanted[c - column], item->sizeHint().width());
    }
    const int spacing = std::max(0, horizontalSpacing()) * (column_span - 1);
    const int room = std::min(std::accumulate(least.begin(), least.end(), spacing),
                              std::accumulate(wanted.begin(), wanted.end(), spacing));
    return std::max(before.width(), after.width()) <= room;
}

void FigureGrid::setGeometry(const QRect &rect)
{
    m_placing = true;
    QGridLayout::setGeometry(rect);
    m_placing = false;
}

void FigureGrid::invalidate()
{
    if (!m_placing)
        QGridLayout::invalidate();
}

} // namespace kestrand
