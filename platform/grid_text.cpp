/*
 * Builds tab-separated text from a grid's model, a title line and then the rows asked for, each
 * line closed by a line break. Titles and values go through the same list of columns, which keeps
 * each value under its title.
 */
#include "grid_text.h"

#include "db_grid.h"

#include <QHeaderView>
#include <QStringList>

namespace plat {
namespace {

QString oneLine(QString text)
{
    // One blank for each character, so a carriage return with a line feed becomes two.
    for (QChar &c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

} // namespace

QString GridRowsText(const DbGrid &grid, const QList<int> &rows)
{
    const QAbstractItemModel *model = grid.model();
    const QHeaderView *header = grid.horizontalHeader();
    // Walks the header by visual position but collects logical indexes, which the model calls
    // need.
    QList<int> columns;
    for (int v = 0; v < header->count(); ++v)
        if (!header->isSectionHidden(header->logicalIndex(v)))
            columns << header->logicalIndex(v);
    QStringList lines;
    lines.reserve(rows.size() + 1);
    QStringList cells;
    for (int c : std::as_const(columns))
        cells << oneLine(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    lines << cells.join(QLatin1Char('\t'));
    // These are the model's row numbers, taken as given, repeats included.
    for (int row : rows) {
        cells.clear();
        for (int c : std::as_const(columns))
            cells << GridCellText(model->index(row, c));
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString GridCellText(const QModelIndex &index)
{
    return oneLine(index.data(Qt::DisplayRole).toString());
}

} // namespace plat
