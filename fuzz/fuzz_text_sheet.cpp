// The reader of pasted and delimited text: any bytes either give rows that keep the reader's
// promises or a message; nothing else (no crash, no hang, no row out of order).
#include "common/text_sheet_reader.h"
#include "platform/error.h"
#include "sheet_check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    vorbel::SheetLimits limits;
    limits.maxRows = 2000;
    limits.maxColumns = 40;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        checkRows(vorbel::TextSheetReader(limits).read(bytes), limits);
    } catch (const plat::Error &e) {
        check(!e.message().isEmpty());
    }
    return 0;
}
