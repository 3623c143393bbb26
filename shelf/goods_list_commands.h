#pragma once
// "粘贴" and "导入…" of the add-goods dialog: a goods list from the clipboard (what a
// spreadsheet copies) or from a workbook or text file is sorted in a preview for the dialog's
// shelf, and on "增加&A" there its goods are added through the register in one transaction.
// Both need the add right. Nothing is written before the preview is accepted; a list that
// cannot be read gives its reason and writes nothing.

#include "common/sheet_rows.h"

namespace vorbel {

class TfrmAddShelfSp;

namespace goods_list {

void Paste(TfrmAddShelfSp &dialog);
void Import(TfrmAddShelfSp &dialog);
// The steps both share once the rows are read: shelf test, preview, add. True when goods were added.
bool PreviewAndAdd(TfrmAddShelfSp &dialog, const SheetRows &rows);

} // namespace goods_list
} // namespace vorbel
