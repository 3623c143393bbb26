#pragma once
// Reads rows of cells from delimited text: what a spreadsheet puts on the clipboard (cells
// separated by tabs, rows by CRLF) and .csv or .txt files.
//
// Bytes are decoded by what they are: a byte-order mark says UTF-8 or UTF-16; otherwise text
// that is valid UTF-8 is read as UTF-8, anything else as GBK (the code page of the chain's
// workstations). Bytes with a zero byte, or that decode to many control characters or
// undecodable pairs, are no text and are refused.
//
// The separator is the tab when the first row holds one, else the comma, else the semicolon;
// a row without any is one cell. A cell in double quotes may hold separators, line breaks and
// doubled quotes (""), as spreadsheets write them. Lines end in CRLF, LF or CR. Cells are
// trimmed of blanks (also the ideographic blank); rows whose cells are all empty are left out.
//
// Failures raise plat::Error with a message for the user and return nothing read. No widget,
// no database; any thread.

#include "sheet_rows.h"

#include <QByteArray>
#include <QString>

namespace vorbel {

class TextSheetReader {
public:
    explicit TextSheetReader(SheetLimits limits = {}) : m_limits(limits) {}

    // Decodes as described above; raises for bytes that are no text.
    QString decode(const QByteArray &bytes) const;
    // Splits decoded text into rows; raises for a quoted cell that never ends and for more
    // rows than the limit.
    SheetRows parse(const QString &text) const;
    SheetRows read(const QByteArray &bytes) const { return parse(decode(bytes)); }

private:
    SheetLimits m_limits;
};

} // namespace vorbel
