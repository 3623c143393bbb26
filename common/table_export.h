#pragma once
// Exporting what a grid shows to a file: the grid's visible columns in the order shown, under
// their captions, and every row its list shows (a list read in pages is read to its end first;
// rows a filter hides stay out). The file is written beside the target under a temporary name
// and renamed over the target only when complete: an export cancelled or failed leaves the
// target as it was and no part of a file behind. No dialog and no message box: the caller
// asks for the file and reports (export_grid.h).

#include "table_writer.h"

#include <QString>
#include <QVector>
#include <functional>

namespace plat {
class DataList;
class DbGrid;
} // namespace plat

namespace vorbel {

enum class ExportFormat { Xlsx, Csv };

struct ExportSource {
    plat::DataList *list = nullptr;
    QVector<TableColumn> columns;
    QVector<int> fields; // per column: its field's number in the list

    // The grid's visible columns as the user has laid them out (order, hidden columns), with
    // the titles its header shows; numbers in the list's display format.
    static ExportSource ofGrid(const plat::DbGrid &grid);
};

// The format a file name asks for by its suffix (.xlsx or .csv), else `fallback`.
ExportFormat ExportFormatOf(const QString &path, ExportFormat fallback);

// Writes the source's rows to `path`. `progress(done, total)` is called every few hundred rows
// and at the end; when it returns false the export stops. Returns the rows written, or -1 when
// cancelled. Raises plat::Error (with the reason) when the file cannot be written.
int ExportTable(const ExportSource &source, const QString &path, ExportFormat format, const QString &sheetName,
                const std::function<bool(int done, int total)> &progress = {});

} // namespace vorbel
