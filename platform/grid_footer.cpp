/*
 * Paints a grid's footer strip in layers: the background, the lines of the scrolling columns, the
 * frozen columns over them, and the top edge last. Positions are read from the grid at each paint,
 * so none are kept here that could go stale.
 */
#include "grid_footer.h"

#include "db_grid.h"

#include <QHeaderView>
#include <QPainter>

namespace plat {

// The grid is also the parent widget and so owns the footer.
GridFooter::GridFooter(DbGrid *grid) : QWidget(grid), m_grid(grid)
{
    setAccessibleName(QStringLiteral("表尾"));
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor colour = m_grid->footerColor().isValid() ? m_grid->footerColor() : palette().color(QPalette::Button);
    p.fillRect(rect(), colour);
    p.setPen(palette().color(QPalette::Mid));
    const QHeaderView *header = m_grid->horizontalHeader();
    const FrozenColumns &frozen = m_grid->frozen();
    const int frozenRight = frozen.width();
    for (int c = frozen.count(); c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        // The column's last pixel: at 120 and 80 wide, the line stands at 199. Under frozen
        // columns 200 wide it would be covered and is left out.
        const int x = header->sectionViewportPosition(c) + header->sectionSize(c) - 1;
        if (x >= frozenRight)
            p.drawLine(x, 0, x, height());
    }
    if (frozen.count() > 0) {
        p.fillRect(0, 0, frozenRight, height(), colour);
        for (int c : frozen.shown()) {
            const int x = frozen.left(c) + header->sectionSize(c) - 1;
            p.drawLine(x, 0, x, height());
        }
    }
    p.drawLine(0, 0, width(), 0);
}

} // namespace plat
