#pragma once
// The user's command "输出EXCEL文件" for one grid, wherever the grid stands: asks where to
// write in the platform's file dialog (the file type chosen there, an Excel workbook or a
// UTF-8 .csv file, decides the format), writes what the grid shows (table_export.h) with a
// progress dialog that can cancel, and tells how it ended: the reason of a failure in an error
// box, a note when cancelled. User-interface thread.

#include "table_export.h"

#include <QString>

class QWidget;

namespace plat {
class DbGrid;
}

namespace vorbel {

struct GridExported {
    int rows = -1; // rows written; -1 when nothing was written (cancelled, failed, no file chosen)
    QString path;
};

// `sheetName` names the workbook's sheet and the file first proposed.
GridExported ExportGrid(plat::DbGrid *grid, const QString &sheetName, QWidget *parent);
// The steps after the file dialog: writes the grid to `path` in `format` with the progress
// dialog, and shows a failure or a cancel.
GridExported WriteGridExport(plat::DbGrid *grid, const QString &path, ExportFormat format, const QString &sheetName,
                             QWidget *parent);
// The same for rows that no grid shows (a result made for the export), with the same dialogs.
GridExported ExportRows(const ExportSource &source, const QString &sheetName, QWidget *parent);
GridExported WriteExport(const ExportSource &source, const QString &path, ExportFormat format, const QString &sheetName,
                         QWidget *parent);

} // namespace vorbel
