/*
 * Works out the geometry of the leading columns from the header's live section sizes and hidden
 * flags. Nothing is cached but the count, so a resized or hidden column shows in the next answer.
 */
#include "frozen_columns.h"

#include <QHeaderView>

namespace plat {

QList<int> FrozenColumns::shown() const
{
    QList<int> columns;
    for (int c = 0; c < m_count && c < m_header->count(); ++c)
        if (!m_header->isSectionHidden(c))
            columns << c;
    return columns;
}

int FrozenColumns::width() const
{
    int width = 0;
    for (int c : shown())
        width += m_header->sectionSize(c);
    return width;
}

int FrozenColumns::left(int column) const
{
    return m_header->sectionPosition(column);
}

int FrozenColumns::columnAt(int x) const
{
    for (int c : shown()) {
        const int from = left(c);
        if (x >= from && x < from + m_header->sectionSize(c))
            return c;
    }
    return -1;
}

int FrozenColumns::edgeAt(int x, int grip) const
{
    for (int c : shown()) {
        if (m_header->sectionResizeMode(c) != QHeaderView::Interactive)
            continue;
        const int right = left(c) + m_header->sectionSize(c);
        // A column from 0 to 100 with a grip of 4 is hit from 96 to 104. Where two edges are in
        // reach, the left column wins.
        if (x >= right - grip && x <= right + grip)
            return c;
    }
    return -1;
}

int FrozenColumns::pinnedWidth(int scrolled, int areaWidth, bool rightToLeft) const
{
    // Frozen columns 200 wide stay in an area of 400 but not in one of 399.
    if (scrolled == 0 || rightToLeft || !stayIn(areaWidth))
        return 0;
    return width();
}

} // namespace plat
