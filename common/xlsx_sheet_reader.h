#pragma once
// Reads the rows of the first sheet of an Excel workbook (.xlsx): the workbook's parts are
// taken from the zip container with libzip and read with Qt's XML stream reader (the
// workbook, its relationships, the shared texts and the sheet). Texts come as written, shared
// or inline; numbers as their plain digits when they are whole (6901234567890, never
// 6.90123456789E+12), else as the shortest text that reads back the same; TRUE and FALSE for
// truth values; a formula's last value. Cells are trimmed of blanks; empty rows are left out.
// Each row keeps its row number in the sheet.
//
// Refused with a message for the user (plat::Error): bytes that are no zip container, a
// container without a workbook or whose workbook lists no sheet, a part that unpacks to more
// than the limit (a zip bomb: its declared size is not trusted, the bytes unpacked are
// counted), malformed XML, more rows or columns than the limits. No widget, no database; any
// thread.

#include "sheet_rows.h"

#include <QByteArray>

namespace vorbel {

class XlsxSheetReader {
public:
    explicit XlsxSheetReader(SheetLimits limits = {}) : m_limits(limits) {}

    SheetRows read(const QByteArray &bytes) const;

    // True when the bytes begin as a zip container does.
    static bool looksLikeZip(const QByteArray &bytes) { return bytes.startsWith("PK\x03\x04"); }

private:
    SheetLimits m_limits;
};

} // namespace vorbel
