#pragma once
// The user's layout of a grid's columns, kept apart from the columns as designed (as
// QHeaderView::saveState keeps a header's): the order the user put the columns in, the widths
// the user gave them and the columns hidden, each column named by its field (blind to case),
// so that a layout outlives changes of the grid's design, and the column it is sorted by. Its
// text form is what a window
// remembers per user; reading a text takes what it can and ignores the rest.

#include <QList>
#include <QString>

namespace plat {

class GridColumnLayout {
public:
    struct Column {
        QString field;
        int width = 0; // the user's width; 0: the designed one
        bool hidden = false;
        bool operator==(const Column &) const = default;
    };

    // The columns in the user's order; none: the designed layout.
    QList<Column> columns;
    // The column the user sorted by (its field; empty: the list's own order) and the way.
    QString sortField;
    bool sortDescending = false;

    bool isEmpty() const { return columns.isEmpty() && sortField.isEmpty(); }
    // The column of `field`, or null.
    const Column *find(const QString &field) const;
    Column *find(const QString &field);
    bool operator==(const GridColumnLayout &) const = default;

    // A JSON array, one object a column: {"field":"InCode","width":80,"hidden":false}, the
    // sorted one with "sort":"asc" or "sort":"desc".
    QString toText() const;
    // The layout of a text that toText made. A text that is no layout gives an empty one;
    // columns without a field are left out, widths kept within what a screen can show.
    static GridColumnLayout fromText(const QString &text);
};

} // namespace plat
