#pragma once
// A grid's rows as text for the clipboard, ready to paste into a spreadsheet: the titles of the
// columns shown, in the order shown, then a line per row with the values as the grid shows
// them, separated by tabs. Tabs and line breaks inside a value become blanks.

#include <QList>
#include <QString>

class QModelIndex;

namespace plat {

class DbGrid;

// The rows, in the order given, under a line of titles.
QString GridRowsText(const DbGrid &grid, const QList<int> &rows);
// One cell's value alone.
QString GridCellText(const QModelIndex &index);

} // namespace plat
