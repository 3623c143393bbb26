#pragma once
// Writing a table to a file: the columns' titles as the first row, then the rows in order.
// Texts are written as texts (codes keep their leading zeros), numbers as numbers, a null
// value as an empty cell. The writers know nothing of grids or lists; export_table.h feeds
// them from a grid.

#include <QString>
#include <QVariant>
#include <QVector>

namespace vorbel {

struct TableColumn {
    QString title;
    bool number = false;
    // Numbers: the display format they are shown in (",0.00", see plat::formatNumber); it
    // gives the decimals and whether thousands are separated. Empty: as the number is.
    QString displayFormat;
};

class TableWriter {
public:
    virtual ~TableWriter() = default;
    // Creates the file at `path` (overwriting it). `sheetName` names the sheet where the format
    // has sheets.
    virtual void begin(const QString &path, const QString &sheetName, const QVector<TableColumn> &columns) = 0;
    // One value a column, in the columns' order.
    virtual void writeRow(const QVector<QVariant> &values) = 0;
    // Completes and closes the file. Every step raises plat::Error when the file cannot be written.
    virtual void finish() = 0;
};

// The decimals a display format shows (",0.00" -> 2; ",0" and ",0." -> 0; "" -> -1: as the
// number is).
int FormatDecimals(const QString &displayFormat);
// The same format as a spreadsheet's number format (",0.00" -> "#,##0.00"); empty for "".
QString SpreadsheetNumberFormat(const QString &displayFormat);
// How many character widths a text takes in a spreadsheet column: wide (CJK, full-width)
// characters count two.
int DisplayWidth(const QString &text);

} // namespace vorbel
