#pragma once
// The titles of a grid's frozen columns while the grid is scrolled sideways: the header's own
// copies of them have scrolled away, so they are drawn again in place, and their right edges
// widen and narrow them and a click on them sorts, as the header's would. A plain widget over the left of the header: a
// second view for a few columns costs more than all the rest of a grid when a window opens.

#include <QWidget>

namespace plat {

class DbGrid;

class FrozenHeader : public QWidget {
public:
    explicit FrozenHeader(DbGrid *grid);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // The frozen column whose right edge is under x, or -1.
    int edgeAt(int x) const;

    DbGrid *m_grid;
    int m_resizing = -1;
    int m_pressed = -1; // the title pressed (not on its edge): a click on it sorts
    int m_from = 0;
    int m_width = 0;
};

} // namespace plat
