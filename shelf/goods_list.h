#pragma once
// A list of goods as shop staff bring it: rows copied from a spreadsheet, or read from a
// workbook or a .csv file, each naming one goods by its goods code or its bar code.
//
// Which column holds the codes: the one a header row names (商品编码, 商品条码, 条码 and their
// like; with both a code and a bar code column, a row's code, or its bar code where the code
// is empty); without such a header, the column in which the greatest share of the values
// name goods (the first of equals). The header row is left out; so is a first row
// without a digit whose text names no goods (a header of other words). The look-up that
// decides is the register's (previewGoodsList): this class only reads the rows.
//
// No widget, no database; any thread.

#include "common/sheet_rows.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace vorbel {

struct GoodsListLine {
    int line = 0; // where the user finds it (line of the text, row of the sheet)
    QString text; // as read, trimmed
};

class GoodsList {
public:
    explicit GoodsList(SheetRows rows);

    // No row holds anything.
    bool isEmpty() const { return m_rows.isEmpty(); }
    // A header row named the codes' column(s).
    bool hasNamedColumn() const { return !m_named.isEmpty(); }

    // The distinct texts (compared by `key`) that the look-up must find to decide: those of
    // the named columns, or of every column. Texts longer than `maxLength` name no goods and
    // are left out.
    QStringList lookupTexts(int maxLength, const std::function<QString(const QString &)> &key) const;
    // Decides the column (unless a header named it) and whether the first row is a header,
    // by which texts name goods.
    void decide(const std::function<bool(const QString &)> &found);
    // One line per row after the header, in order, with the text of the codes' column (rows
    // whose code cell is empty are left out). Call decide() first.
    QVector<GoodsListLine> lines() const;
    // The header row that was left out: its line, 0 when none.
    int headerLine() const { return m_headerLine; }

private:
    QString textOf(const SheetRow &row) const;

    SheetRows m_rows;
    QVector<int> m_named; // the columns a header named, in the order they are tried
    int m_column = -1;    // without a named column: the one decided
    int m_headerLine = 0;
    bool m_skipFirst = false;
};

} // namespace vorbel
