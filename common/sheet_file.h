#pragma once
// Reads a file of rows: a workbook (.xlsx) through XlsxSheetReader, text (.csv, .txt, .tsv)
// through TextSheetReader; a file of any other name by what its first bytes are. Failures
// raise plat::Error with a message for the user. No widget; any thread.

#include "sheet_rows.h"

#include <QString>

namespace vorbel {

SheetRows ReadSheetFile(const QString &path, const SheetLimits &limits = {});

} // namespace vorbel
