// The workbook reader: any bytes (a zip container or not, parts of any content) either give
// rows that keep the reader's promises or a message; a part that unpacks past the limit is
// refused rather than read. An input whose first byte is even is taken as the container
// itself; otherwise the rest is cut at each "\0\0" into the parts of a workbook (workbook,
// relationships, shared texts, sheet), packed here, so that the XML of the parts is what
// varies rather than compressed bytes whose checksums never match.
#include "common/xlsx_sheet_reader.h"
#include "platform/error.h"
#include "sheet_check.h"

#include "tests/data/zip_parts.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    vorbel::SheetLimits limits;
    limits.maxRows = 2000;
    limits.maxColumns = 40;
    limits.maxInflatedBytes = 4 * 1024 * 1024;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QByteArray bytes = rest;
    if (data[0] % 2 == 1) {
        QList<QByteArray> parts;
        qsizetype from = 0;
        for (qsizetype at; (at = rest.indexOf(QByteArrayView("\0\0", 2), from)) >= 0; from = at + 2)
            parts << rest.mid(from, at - from);
        parts << rest.mid(from);
        static const QString names[] = {QStringLiteral("xl/workbook.xml"), QStringLiteral("xl/_rels/workbook.xml.rels"),
                                        QStringLiteral("xl/sharedStrings.xml"), QStringLiteral("xl/worksheets/sheet1.xml")};
        QList<QPair<QString, QByteArray>> named;
        for (int i = 0; i < parts.size() && i < 4; ++i)
            named.append({names[i], parts.at(i)});
        bytes = testing_support::zipOf(named);
    }
    try {
        checkRows(vorbel::XlsxSheetReader(limits).read(bytes), limits);
    } catch (const plat::Error &e) {
        check(!e.message().isEmpty());
    }
    return 0;
}
