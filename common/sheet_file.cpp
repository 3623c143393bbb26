/*
 * Loads a whole file into memory and hands its bytes to one of two readers. A known suffix decides
 * alone; the leading bytes count just for the others. The caller's limits go on to the chosen
 * reader.
 */
#include "sheet_file.h"

#include "text_sheet_reader.h"
#include "xlsx_sheet_reader.h"

#include "platform/error.h"

#include <QFile>
#include <QFileInfo>

namespace vorbel {

SheetRows ReadSheetFile(const QString &path, const SheetLimits &limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw plat::Error(QStringLiteral("无法打开文件%1：%2").arg(QFileInfo(path).fileName(), file.errorString()));
    // Checked before reading: a file too large is never taken into memory.
    if (file.size() > limits.maxFileBytes)
        throw plat::Error(QStringLiteral("文件超过%1MB，不是一份商品清单").arg(limits.maxFileBytes / (1024 * 1024)));
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even after a failure, so the error state tells a short read
    // from a complete one.
    if (file.error() != QFileDevice::NoError)
        throw plat::Error(QStringLiteral("无法读取文件%1：%2").arg(QFileInfo(path).fileName(), file.errorString()));
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool workbook = suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm");
    const bool text = suffix == QLatin1String("csv") || suffix == QLatin1String("txt") || suffix == QLatin1String("tsv");
    // Text named .xlsx therefore reaches the workbook reader, which refuses it.
    if (workbook || (!text && XlsxSheetReader::looksLikeZip(bytes)))
        return XlsxSheetReader(limits).read(bytes);
    return TextSheetReader(limits).read(bytes);
}

} // namespace vorbel
