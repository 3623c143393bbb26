#pragma once
// A grid's footer row: a strip in the footer colour below the rows, with the column lines of
// the columns above it (the frozen ones where they stay).

#include <QWidget>

namespace plat {

class DbGrid;

class GridFooter : public QWidget {
public:
    explicit GridFooter(DbGrid *grid);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DbGrid *m_grid;
};

} // namespace plat
