#pragma once
// Writes a table as an Excel workbook (.xlsx) with libxlsxwriter: one sheet, the titles as a
// bold header row that stays in place while the rows scroll, numbers in their display format's
// decimals as the cells' number format, texts as texts, each column as wide as its widest value
// (within reason). Rows go to the file as they come (the library's constant-memory mode), so a
// large table costs no memory of its own.

#include "table_writer.h"

#include <QVector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace vorbel {

class XlsxTableWriter : public TableWriter {
public:
    // The most rows a sheet holds, the title row included.
    static constexpr int kMaxSheetRows = 1048576;

    XlsxTableWriter() = default;
    ~XlsxTableWriter() override;
    XlsxTableWriter(const XlsxTableWriter &) = delete;
    XlsxTableWriter &operator=(const XlsxTableWriter &) = delete;

    void begin(const QString &path, const QString &sheetName, const QVector<TableColumn> &columns) override;
    void writeRow(const QVector<QVariant> &values) override;
    void finish() override;

    // A sheet name a workbook takes: at most 31 characters, none of []:*?/\, not empty.
    static QString sheetNameOf(const QString &name);

private:
    void check(int error) const;

    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    QVector<lxw_format *> m_formats; // per column: a number format, or null
    QVector<TableColumn> m_columns;
    QVector<int> m_widths;
    int m_row = 0;
};

} // namespace vorbel
