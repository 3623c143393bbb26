/*
 * Turns a grid's layout into a column list and streams the list's rows through a TableWriter into
 * a temporary file that finally takes the target's name. ofGrid prepares the source, with titles
 * and field numbers in parallel vectors; ExportTable then looks up each row's values by those
 * numbers. Both the early exits and the exceptions rely on the temporary file deleting itself.
 */
#include "table_export.h"

#include "csv_table_writer.h"
#include "xlsx_table_writer.h"

#include "platform/data_list.h"
#include "platform/db_grid.h"
#include "platform/error.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace vorbel {
namespace {
// Rows between two progress calls: 1200 rows report 0, 500 and 1000, then 1200 from the closing
// call.
constexpr int kProgressStep = 500;
}

ExportSource ExportSource::ofGrid(const plat::DbGrid &grid)
{
    ExportSource source;
    source.list = grid.dataList();
    const plat::DataListModel *model = grid.listModel();
    if (!source.list || !model)
        return source;
    const QHeaderView *header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        // The header counts positions as displayed, while the model and the hidden flag go by
        // logical column, which stays the same when the user drags a column.
        const int logical = header->logicalIndex(visual);
        if (grid.isColumnHidden(logical))
            continue;
        // A column whose field the list does not have is left out. Title and field are appended
        // together below, so both vectors keep the same length and order.
        const int field = source.list->fieldIndex(model->fieldAt(logical));
        if (field < 0)
            continue;
        const plat::FieldDef &def = source.list->fieldDef(field);
        TableColumn column;
        column.title = model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        column.number = def.kind == plat::FieldKind::Number;
        column.displayFormat = def.displayFormat;
        source.columns << column;
        source.fields << field;
    }
    return source;
}

ExportFormat ExportFormatOf(const QString &path, ExportFormat fallback)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return ExportFormat::Xlsx;
    if (suffix == QLatin1String("csv"))
        return ExportFormat::Csv;
    return fallback;
}

int ExportTable(const ExportSource &source, const QString &path, ExportFormat format, const QString &sheetName,
                const std::function<bool(int, int)> &progress)
{
    if (!source.list || !source.list->isOpen())
        throw plat::Error(QStringLiteral("没有可输出的数据"));
    // The whole result, not the pages read so far.
    source.list->fetchAll();
    // Must follow fetchAll(): the count taken here bounds the row loop and is the total reported
    // to `progress`.
    const int total = source.list->recordCount();

    const QFileInfo target(path);
    // Placed in the target's own folder because a rename cannot cross file systems.
    QTemporaryFile part(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
    if (!part.open())
        throw plat::Error(QStringLiteral("无法在%1中写入文件：%2").arg(QDir::toNativeSeparators(target.absolutePath()), part.errorString()));
    part.close(); // the writer opens it by name; it goes with `part` unless renamed

    std::unique_ptr<TableWriter> writer;
    if (format == ExportFormat::Xlsx)
        writer = std::make_unique<XlsxTableWriter>();
    else
        writer = std::make_unique<CsvTableWriter>();
    writer->begin(part.fileName(), sheetName, source.columns);
    // One buffer serves all rows; each slot is overwritten before the row is written.
    QVector<QVariant> values(source.fields.size());
    for (int row = 0; row < total; ++row) {
        // On cancelling, the writer is destroyed before `part`, being declared after it, and
        // `part` then deletes the file.
        if (row % kProgressStep == 0 && progress && !progress(row, total))
            return -1;
        for (int c = 0; c < source.fields.size(); ++c)
            values[c] = source.list->fieldValue(row, source.fields.at(c));
        writer->writeRow(values);
    }
    writer->finish();
    // Lets go of whatever the writer still holds before the file's permissions and name change.
    writer.reset();
    // The last chance to cancel: the file is complete, but the target is still untouched.
    if (progress && !progress(total, total))
        return -1;

    // Readable as a file the user saved: the temporary file is the user's alone.
    const QFileDevice::Permissions permissions = target.exists()
        ? QFile::permissions(path)
        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile::setPermissions(part.fileName(), permissions);
    // rename() replaces the target in one step: a reader sees the old file or the new one.
    if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        throw plat::Error(QStringLiteral("无法写入文件%1：%2").arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno))));
    // The temporary name is gone after the rename, so `part` has nothing left to delete.
    part.setAutoRemove(false);
    return total;
}

} // namespace vorbel
