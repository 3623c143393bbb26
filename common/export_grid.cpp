/*
 * Carries rows to a file in two stages: the save dialog settles path and format, then the writer
 * runs under a progress dialog. The grid entry points wrap their grid in an ExportSource, so grids
 * and ready-made rows share the same code. An early exit hands back a GridExported with negative
 * rows and an empty path; the path is filled in only once ExportTable has returned a count of zero
 * or more. The folder last chosen is shared between calls through lastFolder().
 */
#include "export_grid.h"

#include "failure_report.h"
#include "message_boxes.h"
#include "table_export.h"
#include "xlsx_table_writer.h"

#include "platform/data_list.h"
#include "platform/db_grid.h"
#include "platform/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStandardPaths>

namespace vorbel {
namespace {

const QString kXlsxFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");
const QString kCsvFilter = QStringLiteral("CSV 文件，UTF-8 (*.csv)");
const QString kCaption = QStringLiteral("输出EXCEL文件");

// Where the user saved last, for the next export of this session.
QString &lastFolder()
{
    // Set on the first call and kept in memory only; ExportRows assigns through the returned
    // reference.
    static QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder;
}

QString suffixOf(ExportFormat format)
{
    return format == ExportFormat::Xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv");
}

// A file name from the sheet's name: without the characters file systems refuse.
QString fileNameOf(const QString &sheetName)
{
    QString name = XlsxTableWriter::sheetNameOf(sheetName);
    // Underscores still in the name become spaces, so a name made only of them trims to nothing
    // and takes the fixed name below.
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    return name.trimmed().isEmpty() ? QStringLiteral("输出") : name.trimmed();
}

} // namespace

GridExported ExportGrid(plat::DbGrid *grid, const QString &sheetName, QWidget *parent)
{
    if (!grid)
        return {};
    if (!grid->dataList() || !grid->dataList()->isOpen()) {
        InfoBox(QStringLiteral("没有可输出的数据！"));
        return {};
    }
    return ExportRows(ExportSource::ofGrid(*grid), sheetName, parent);
}

GridExported ExportRows(const ExportSource &source, const QString &sheetName, QWidget *parent)
{
    GridExported result;
    QFileDialog dialog(parent, kCaption, lastFolder());
    dialog.setObjectName(QStringLiteral("dlgExportFile"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({kXlsxFilter, kCsvFilter});
    dialog.selectNameFilter(kXlsxFilter);
    dialog.selectFile(fileNameOf(sheetName) + QStringLiteral(".xlsx"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return result;
    QString path = dialog.selectedFiles().constFirst();
    // A suffix typed says the format; a name without one takes the file type chosen (the
    // dialog's own default suffix would not follow a change of the type on every platform).
    const ExportFormat chosen = dialog.selectedNameFilter() == kCsvFilter ? ExportFormat::Csv : ExportFormat::Xlsx;
    const ExportFormat format = ExportFormatOf(path, chosen);
    // suffix() is what follows the last dot: "库存" with the CSV type becomes "库存.csv", while "库存.1"
    // counts as having a suffix and stays as typed.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QLatin1Char('.') + suffixOf(format);
        // The dialog asked about the name as typed only.
        if (QFileInfo::exists(path)
            && !ConfirmBox(QStringLiteral("文件%1已存在，要替换它吗？").arg(QFileInfo(path).fileName())))
            return result;
    }
    // Remembered before the writing, so a failed or cancelled export moves the folder too; a
    // declined replacement does not.
    lastFolder() = QFileInfo(path).absolutePath();
    return WriteExport(source, path, format, sheetName, parent);
}

GridExported WriteGridExport(plat::DbGrid *grid, const QString &path, ExportFormat format, const QString &sheetName,
                             QWidget *parent)
{
    // The grid must not be null here: the checks for that and for open data are in ExportGrid.
    return WriteExport(ExportSource::ofGrid(*grid), path, format, sheetName, parent);
}

GridExported WriteExport(const ExportSource &source, const QString &path, ExportFormat format, const QString &sheetName,
                         QWidget *parent)
{
    GridExported result;
    QProgressDialog progress(parent);
    progress.setObjectName(QStringLiteral("dlgExportProgress"));
    progress.setWindowTitle(kCaption);
    progress.setLabelText(QStringLiteral("正在输出到%1…").arg(QFileInfo(path).fileName()));
    progress.setCancelButtonText(QStringLiteral("取消"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(500); // a short export shows no dialog
    // With these on, the dialog would reset and hide itself at the maximum, even if ExportTable
    // had not returned yet.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    try {
        result.rows = ExportTable(source, path, format, sheetName, [&progress](int done, int total) {
            // A range of 0 to 0 would show a busy bar, hence at least 1. As the dialog is modal,
            // setValue processes events, which lets a press on the cancel button reach
            // wasCanceled().
            progress.setMaximum(qMax(1, total));
            progress.setValue(done);
            return !progress.wasCanceled();
        });
    } catch (...) {
        progress.close();
        ShowFailure(QStringLiteral("输出失败！"), std::current_exception());
        return result;
    }
    progress.close();
    if (result.rows < 0) {
        InfoBox(QStringLiteral("输出已取消，没有写入文件。"));
        return result;
    }
    result.path = path;
    return result;
}

} // namespace vorbel
