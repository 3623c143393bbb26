#pragma once
// Rows of cells as read from a spreadsheet, a text file or the clipboard, before anything
// knows what the cells mean; and the limits that keep a reader from taking in a file that is
// no list a person made (a file that would fill the memory, a zip bomb).

#include <QString>
#include <QStringList>
#include <QVector>

namespace vorbel {

struct SheetRow {
    int line = 0;      // where the row stands for the user: the line of the text (from 1) or the sheet's row number
    QStringList cells; // trimmed of blanks; a row is never all empty
};
using SheetRows = QVector<SheetRow>;

struct SheetLimits {
    qsizetype maxFileBytes = 64 * 1024 * 1024; // a file read whole into memory
    qsizetype maxInflatedBytes = 256 * 1024 * 1024; // one part of a workbook, unpacked
    int maxRows = 100000;   // rows that hold a value
    int maxColumns = 256;   // a list of goods needs a handful
};

} // namespace vorbel
