/*
 * Paints the frozen titles through the grid's header and turns mouse events into resizing, sorting
 * and fitting of its columns. A press decides between an edge drag and a title click, and the move
 * and release handlers act on that choice. Positions come from the grid's FrozenColumns, so
 * painting and hit tests agree.
 */
#include "frozen_header.h"

#include "db_grid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace plat {
namespace {

// paintSection is the header's own drawing of a section, so these look as its others do.
struct HeaderAccess : QHeaderView {
    using QHeaderView::paintSection;
};

} // namespace

FrozenHeader::FrozenHeader(DbGrid *grid) : QWidget(grid), m_grid(grid)
{
    // Without tracking, moves would arrive only while a button is held, and the cursor could not
    // change over an edge.
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("固定列"));
}

void FrozenHeader::paintEvent(QPaintEvent *)
{
    QHeaderView *header = m_grid->horizontalHeader();
    QPainter p(this);
    p.setFont(header->font());
    using Paint = void (QHeaderView::*)(QPainter *, const QRect &, int) const;
    // paintSection is protected in QHeaderView; the using-declaration makes it nameable, and the
    // pointer still belongs to QHeaderView, so it can be called on the grid's header.
    const Paint paintSection = &HeaderAccess::paintSection;
    const FrozenColumns &frozen = m_grid->frozen();
    for (int c : frozen.shown()) {
        const QRect rect(frozen.left(c), 0, header->sectionSize(c), height());
        p.save();
        (header->*paintSection)(&p, rect, c);
        p.restore();
    }
}

int FrozenHeader::edgeAt(int x) const
{
    const QHeaderView *header = m_grid->horizontalHeader();
    return m_grid->frozen().edgeAt(x, header->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, header));
}

void FrozenHeader::mousePressEvent(QMouseEvent *event)
{
    const int x = event->position().toPoint().x();
    m_resizing = event->button() == Qt::LeftButton ? edgeAt(x) : -1;
    // The edge comes first: at most one of m_resizing and m_pressed is set, so a drag does not
    // also sort on release.
    m_pressed = event->button() == Qt::LeftButton && m_resizing < 0 ? m_grid->frozen().columnAt(x) : -1;
    if (m_resizing >= 0) {
        m_from = x;
        m_width = m_grid->columnWidth(m_resizing);
    }
}

void FrozenHeader::mouseMoveEvent(QMouseEvent *event)
{
    const int x = event->position().toPoint().x();
    if (m_resizing >= 0 && (event->buttons() & Qt::LeftButton)) {
        QHeaderView *header = m_grid->horizontalHeader();
        // Measured from the press, not from the last move, so steps held at the minimum do not add
        // up. A column 120 wide, pressed at 118 and dragged to 138, becomes 140.
        header->resizeSection(m_resizing, qMax(header->minimumSectionSize(), m_width + x - m_from));
        return;
    }
    if (edgeAt(x) >= 0)
        setCursor(Qt::SplitHCursor);
    else
        unsetCursor();
}

void FrozenHeader::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = m_pressed;
    m_resizing = m_pressed = -1;
    // Releasing over another title, or beside them all, cancels the click.
    if (pressed >= 0 && m_grid->frozen().columnAt(event->position().toPoint().x()) == pressed)
        m_grid->sortByColumn(pressed);
}

void FrozenHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    // As on the header: a double click on an edge fits the column to its contents.
    const int column = event->button() == Qt::LeftButton ? edgeAt(event->position().toPoint().x()) : -1;
    if (column >= 0)
        m_grid->resizeColumnToContents(column);
}

} // namespace plat
