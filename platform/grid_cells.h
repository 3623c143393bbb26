#pragma once
// How a grid paints its rows: each cell of a region through the view's delegate, in the states
// the table view gives it (selected, current with the focus, under the mouse, disabled,
// alternate rows), and the grid lines after, as the table view draws them. The grid paints the
// columns that scroll and, over them, the frozen ones where they stay, with this one routine.
//
// Unlike the table view's own painting, a plain cell (not selected, current or under the mouse,
// no alternate colour) is not given the style's row panel, which draws nothing for it (unless a
// style sheet styles the cells); solid grid lines are filled as one-pixel rectangles instead of
// stroked; and a cell that lies in several rectangles of the region is drawn once. Grids have
// no spans and no drag and drop.

#include <QList>
#include <QModelIndex>
#include <QStyleOptionViewItem>

class QPainter;
class QRegion;
class QTableView;

namespace plat {

struct GridCellColumn {
    int column = -1; // the model's column
    int left = 0;    // where the column begins in the view's viewport
};

// Paints the rows of `view` that `region` (in the viewport) touches, in `columns` (left to
// right as shown); `option` is the view's item option, `hover` the cell under the mouse.
void paintGridCells(const QTableView &view, QPainter &painter, const QRegion &region,
                    const QList<GridCellColumn> &columns, QStyleOptionViewItem option, const QModelIndex &hover);

} // namespace plat
