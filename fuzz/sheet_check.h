#pragma once
// What every read of rows promises, whatever the bytes: rows in the order of their lines,
// none empty, cells trimmed, within the limits.
#include "common/sheet_rows.h"
#include "fuzz_check.h"

inline void checkRows(const vorbel::SheetRows &rows, const vorbel::SheetLimits &limits)
{
    check(rows.size() <= limits.maxRows);
    int line = 0;
    for (const vorbel::SheetRow &row : rows) {
        check(row.line > line);
        line = row.line;
        check(!row.cells.isEmpty() && row.cells.size() <= limits.maxColumns);
        bool any = false;
        for (const QString &cell : row.cells) {
            check(cell == cell.trimmed());
            any = any || !cell.isEmpty();
        }
        check(any);
    }
}
