// The workbook reader: any bytes (a zip container or not, parts of any content) either give
// rows that keep the reader's promises or a message; a part that unpacks past the limit is
// refused rather than read. An input whose first byte is even is taken as the container
// itself; otherwise the rest is cut at each "\0\0" into the parts of a workbook (workbook,
// relationships, shared texts, sheet), packed here, so that the XML of the parts is what
// varies rather than compressed bytes whose checksums never match.
#include "common/xlsx_sheet_reader.h"
#include "platform/error.h"
#include "sheet_check.h"

#include <zip.h>

#include <cstddef>
#include <cstdint>

namespace {

QByteArray packed(const QList<QByteArray> &parts)
{
    static const char *names[] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
                                  "xl/worksheets/sheet1.xml"};
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, nullptr);
    zip_source_keep(buffer);
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
    for (int i = 0; i < parts.size() && i < 4; ++i) {
        zip_source_t *data = zip_source_buffer_create(parts.at(i).constData(), zip_uint64_t(parts.at(i).size()), 0, nullptr);
        const zip_int64_t index = zip_file_add(archive, names[i], data, 0);
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    zip_close(archive);
    QByteArray bytes;
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    bytes.resize(qsizetype(zip_source_tell(buffer)));
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, bytes.data(), zip_uint64_t(bytes.size()));
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

} // namespace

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
        bytes = packed(parts);
    }
    try {
        checkRows(vorbel::XlsxSheetReader(limits).read(bytes), limits);
    } catch (const plat::Error &e) {
        check(!e.message().isEmpty());
    }
    return 0;
}
