/*
 * Paints the rows of a table view that a region touches, one rectangle of the region at a time.
 * The columns are measured once, each rectangle is cut down to what the rows and columns cover,
 * and its cells are drawn row by row from a single style option whose rect, features, state and,
 * where needed, palette group are set anew for each cell. The grid lines of a rectangle follow its
 * cells, so that no background drawn for them covers the lines. Positions are in viewport
 * coordinates throughout.
 */
#include "grid_cells.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QPainter>
#include <QSet>
#include <QStyle>
#include <QTableView>
#include <climits>

namespace plat {
namespace {

// A column to paint with its width, read once so that the loops need not ask the view for it at
// each cell.
struct Placed {
    int column;
    int left;
    int width;
};

// The grid lines of one area, in the grid's colour and line style.
class GridLines {
public:
    // Pen width 0 is Qt's cosmetic pen, one pixel wide whatever the painter's scale. The painter
    // is kept by reference and must outlive this object.
    GridLines(QPainter &painter, const QColor &colour, Qt::PenStyle style)
        : m_painter(painter), m_colour(colour), m_solid(style == Qt::SolidLine), m_pen(colour, 0, style)
    {
    }
    void across(int left, int right, int y)
    {
        // Both ends are included: from 10 to 19 the rectangle is 10 pixels wide.
        if (m_solid)
            m_painter.fillRect(QRect(left, y, right - left + 1, 1), m_colour);
        else
            line(left, y, right, y);
    }
    void down(int x, int top, int bottom)
    {
        if (m_solid)
            m_painter.fillRect(QRect(x, top, 1, bottom - top + 1), m_colour);
        else
            line(x, top, x, bottom);
    }

private:
    void line(int x1, int y1, int x2, int y2)
    {
        // The pen is put back because the same painter goes on to the delegates for the next
        // rectangle's cells.
        const QPen old = m_painter.pen();
        m_painter.setPen(m_pen);
        m_painter.drawLine(x1, y1, x2, y2);
        m_painter.setPen(old);
    }

    QPainter &m_painter;
    QColor m_colour;
    bool m_solid;
    QPen m_pen;
};

} // namespace

void paintGridCells(const QTableView &view, QPainter &painter, const QRegion &region,
                    const QList<GridCellColumn> &columns, QStyleOptionViewItem option, const QModelIndex &hover)
{
    const QHeaderView *rows = view.verticalHeader();
    const QAbstractItemModel *model = view.model();
    // Past this check there is at least one row, so the last row's index below is valid, and at
    // least one column, so the extents get real values.
    if (!model || rows->count() == 0 || columns.isEmpty() || region.isEmpty())
        return;
    const bool showGrid = view.showGrid();
    const int gridSize = showGrid ? 1 : 0;
    const bool rightToLeft = view.isRightToLeft();
    const bool alternate = view.alternatingRowColors();
    const QItemSelectionModel *selection = view.selectionModel();
    const QModelIndex current = view.currentIndex();
    const bool focus = (view.hasFocus() || view.viewport()->hasFocus()) && current.isValid();
    const QStyle *style = view.style();
    const QModelIndex root = view.rootIndex();
    // A style sheet may give any cell a row panel; the common styles draw one only for these.
    const bool panelsOnlyMarked = !style->inherits("QStyleSheetStyle");
    GridLines lines(painter, QColor::fromRgba(static_cast<QRgb>(style->styleHint(QStyle::SH_Table_GridLineColor, &option, &view))),
                    view.gridStyle());

    const bool closesRows = showGrid && style->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, &view);
    QList<Placed> placed;
    placed.reserve(columns.size());
    int extentLeft = INT_MAX, extentRight = INT_MIN;
    for (const GridCellColumn &c : columns) {
        const int width = view.columnWidth(c.column);
        placed.append({c.column, c.left, width});
        extentLeft = qMin(extentLeft, c.left);
        extentRight = qMax(extentRight, c.left + width - 1);
    }
    // The last pixel the rows fill: rows 400 pixels long in all, scrolled by 100, end at 299.
    const int rowsBottom = rows->length() - rows->offset() - 1;
    // Each cell starts from this state, so that one cell's selection or focus does not carry over
    // to the next.
    const QStyle::State baseState = option.state;
    // The group the palette is on now, tracked so that the palette is changed only where a cell
    // needs another group.
    QPalette::ColorGroup group = option.palette.currentColorGroup();

    // A cell that lies in more than one rectangle of the region is drawn once: its text drawn
    // twice would look bolder.
    const bool several = region.rectCount() > 1;
    QSet<quint64> drawn;
    for (QRect area : region) {
        // Beyond the last row and the outer columns there are neither cells nor lines; a rectangle
        // wholly out there becomes empty and is skipped.
        area.setBottom(qMin(area.bottom(), rowsBottom));
        area.setLeft(qMax(area.left(), extentLeft));
        area.setRight(qMin(area.right(), extentRight));
        if (area.isEmpty())
            continue;
        const int top = rows->visualIndexAt(area.top());
        int bottom = rows->visualIndexAt(area.bottom());
        if (bottom < 0)
            bottom = rows->count() - 1;
        if (top < 0 || top > bottom)
            continue;
        // Alternate rows count the rows shown above.
        bool alternateBase = false;
        if (alternate) {
            // Hidden rows must not count, or two neighbouring shown rows could get the same
            // colour. With row 1 hidden and `top` at 5, rows 0, 2, 3 and 4 flip the flag four
            // times and row 5 is plain; with none hidden, 5 is odd and gets the alternate colour.
            if (rows->sectionsHidden()) {
                for (int visual = 0; visual < top; ++visual)
                    if (!rows->isSectionHidden(rows->logicalIndex(visual)))
                        alternateBase = !alternateBase;
            } else {
                alternateBase = (top & 1) != 0;
            }
        }
        for (int visual = top; visual <= bottom; ++visual) {
            const int row = rows->logicalIndex(visual);
            if (rows->isSectionHidden(row))
                continue;
            const int y = view.rowViewportPosition(row);
            const int height = view.rowHeight(row) - gridSize;
            for (const Placed &p : std::as_const(placed)) {
                // Passes over columns beside this rectangle; the first test compares with the
                // pixel after the column's last one.
                if (p.left + p.width <= area.left() || p.left > area.right())
                    continue;
                if (several) {
                    // Row in the upper half, column in the lower, so that no two cells share a
                    // key: row 2, column 3 gives 0x200000003.
                    const quint64 key = (quint64(quint32(row)) << 32) | quint32(p.column);
                    if (drawn.contains(key))
                        continue;
                    drawn.insert(key);
                }
                const QModelIndex index = model->index(row, p.column, root);
                if (!index.isValid())
                    continue;
                // With a grid the cell gives up its bottom pixel row and one pixel at its closing
                // side to the lines. A column at 100, 80 wide, paints 100 to 178 and its line
                // stands at 179; right to left it paints 101 to 179 and the line stands at 100.
                option.rect = QRect(p.left + (showGrid && rightToLeft ? 1 : 0), y, p.width - gridSize, height);
                if (alternateBase)
                    option.features |= QStyleOptionViewItem::Alternate;
                else
                    option.features &= ~QStyleOptionViewItem::Alternate;
                QStyle::State state = baseState;
                if (selection && selection->isSelected(index))
                    state |= QStyle::State_Selected;
                // An invalid `hover` matches nothing, as `index` is valid here.
                if (index == hover)
                    state |= QStyle::State_MouseOver;
                // In an enabled view the cell's own flag decides between the normal and the
                // disabled colours; in a disabled view the palette stays as it came.
                if (state & QStyle::State_Enabled) {
                    QPalette::ColorGroup wanted = QPalette::Normal;
                    if (!(model->flags(index) & Qt::ItemIsEnabled)) {
                        state &= ~QStyle::State_Enabled;
                        wanted = QPalette::Disabled;
                    }
                    if (wanted != group) {
                        option.palette.setCurrentColorGroup(wanted);
                        group = wanted;
                    }
                }
                if (focus && index == current)
                    state |= QStyle::State_HasFocus;
                option.state = state;
                // The row's panel is the selection's, the mouse's or the alternate colour:
                // a plain cell has none.
                if (!panelsOnlyMarked || (state & (QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus))
                    || (option.features & QStyleOptionViewItem::Alternate))
                    style->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, &view);
                view.itemDelegateForIndex(index)->paint(&painter, option, index);
            }
            // Reached only for shown rows, as hidden ones go to the next turn before it. Without
            // alternate colours the flag stays false.
            alternateBase = !alternateBase && alternate;
        }
        if (!showGrid)
            continue;
        // The last rows may be hidden.
        while (bottom > top && rows->isSectionHidden(rows->logicalIndex(bottom)))
            --bottom;
        for (int visual = top; visual <= bottom; ++visual) {
            const int row = rows->logicalIndex(visual);
            // The line takes the row's last pixel: a row at 40, 20 high, has its cells on 40 to 58
            // and its line at 59.
            if (!rows->isSectionHidden(row))
                lines.across(area.left(), area.right(), view.rowViewportPosition(row) + view.rowHeight(row) - gridSize);
        }
        for (const Placed &p : std::as_const(placed)) {
            if (p.left + p.width <= area.left() || p.left > area.right())
                continue;
            // The rectangle's bottom was cut to the last row above, so the line does not run on
            // into the empty space below the rows.
            lines.down(rightToLeft ? p.left : p.left + p.width - gridSize, area.top(), area.bottom());
        }
        // Without titles above or row numbers beside, a style may close the rows with a first
        // line, where the first row or column begins at the area's edge.
        if (!closesRows)
            continue;
        if (view.horizontalHeader()->isHidden()) {
            const int row = rows->logicalIndex(top);
            const int y = view.rowViewportPosition(row);
            // Only a row that begins exactly at the rectangle's top gets the line; the top edge of
            // a row that begins higher lies outside.
            if (!rows->isSectionHidden(row) && y == area.top())
                lines.across(area.left(), area.right(), y);
        }
        if (view.verticalHeader()->isHidden()) {
            for (const Placed &p : std::as_const(placed)) {
                if (p.left + p.width <= area.left() || p.left > area.right())
                    continue;
                const int x = rightToLeft ? p.left + p.width - 1 : p.left;
                if (x == (rightToLeft ? area.right() : area.left()))
                    lines.down(x, area.top(), area.bottom());
                break;
            }
        }
    }
}

} // namespace plat
