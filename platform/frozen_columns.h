#pragma once
// The leading columns of a grid that stay in place while the grid scrolls sideways: which of
// them are shown, where each one stays and how wide they are together. The grid paints them
// itself over the columns that scroll under them; its footer row and the strip of their titles
// ask here where they are, so that all of them agree.

#include <QList>

class QHeaderView;

namespace plat {

class FrozenColumns {
public:
    // The columns of `header` (the grid's horizontal header, which outlives this helper).
    explicit FrozenColumns(const QHeaderView *header) : m_header(header) {}

    void setCount(int count) { m_count = count > 0 ? count : 0; }
    // The number of leading columns frozen (hidden ones included).
    int count() const { return m_count; }
    bool isFrozen(int column) const { return column >= 0 && column < m_count; }
    // The frozen columns shown (not hidden), in order.
    QList<int> shown() const;
    // How wide the shown frozen columns are together.
    int width() const;
    // Where a frozen column stays, from the left of the rows' area: where it begins unscrolled
    // (the frozen columns lead the header's order).
    int left(int column) const;
    // The shown frozen column under x (from the left of the rows' area), or -1.
    int columnAt(int x) const;
    // The shown frozen column that the user may size whose right edge lies within `grip`
    // pixels of x, or -1.
    int edgeAt(int x, int grip) const;
    // Whether they stay in place in a rows' area so wide: only while they take at most half
    // of it. In a narrower pane they scroll with the others, or the rest could not be seen.
    bool stayIn(int areaWidth) const { return m_count > 0 && 2 * width() <= areaWidth; }
    // How much of the rows' area, from its left, the frozen columns are painted over: none
    // while the grid is not scrolled sideways (the view draws them in place anyway), runs
    // right to left or is too narrow for them to stay.
    int pinnedWidth(int scrolled, int areaWidth, bool rightToLeft) const;

private:
    const QHeaderView *m_header;
    int m_count = 0;
};

} // namespace plat
