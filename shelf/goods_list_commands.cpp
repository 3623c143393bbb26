/*
 * Takes a goods list from the clipboard or a file to the shelf of the add-goods dialog. Paste()
 * and Import() test the add right, turn their source into rows and hand these to PreviewAndAdd().
 * That tests the shelf code, has the register sort the list, shows the result and writes it once
 * the user accepts. Each step that fails or is cancelled ends the command there, before the write.
 */
#include "goods_list_commands.h"

#include "add_shelf_sp.h"
#include "goods_list_preview.h"
#include "shelf_dialogs.h"
#include "shelf_register.h"

#include "common/failure_report.h"
#include "common/message_boxes.h"
#include "common/sheet_file.h"
#include "common/text_sheet_reader.h"
#include "host_link/system_params.h"
#include "platform/error.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStandardPaths>

namespace vorbel::goods_list {
namespace {

const QString kNothingRead = QStringLiteral("没有读到商品编码或条码！");

bool allowed(const TfrmAddShelfSp &dialog)
{
    if (!dialog.AddRight)
        WarningBox(QStringLiteral("该用户无此权限！"));
    return dialog.AddRight;
}

// One folder for the whole run of the program, shared by all dialogs; it is returned by reference
// so that Import() can replace it.
QString &lastFolder()
{
    static QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder;
}

} // namespace

void Paste(TfrmAddShelfSp &dialog)
{
    if (!allowed(dialog))
        return;
    const QString text = QGuiApplication::clipboard()->text();
    if (text.trimmed().isEmpty()) {
        InfoBox(QStringLiteral("剪贴板中没有可粘贴的商品编码或条码！"));
        return;
    }
    SheetRows rows;
    try {
        // A list that cannot be parsed ends the command here with its reason, before any shelf is
        // looked at.
        rows = TextSheetReader().parse(text);
    } catch (...) {
        ShowFailure(QStringLiteral("粘贴的内容有误！"), std::current_exception());
        return;
    }
    PreviewAndAdd(dialog, rows);
}

void Import(TfrmAddShelfSp &dialog)
{
    if (!allowed(dialog))
        return;
    QFileDialog files(&dialog, QStringLiteral("导入商品清单"), lastFolder());
    files.setObjectName(QStringLiteral("dlgImportFile"));
    files.setAcceptMode(QFileDialog::AcceptOpen);
    files.setFileMode(QFileDialog::ExistingFile);
    files.setNameFilters({QStringLiteral("商品清单 (*.xlsx *.csv *.txt)"), QStringLiteral("Excel 工作簿 (*.xlsx)"),
                          QStringLiteral("CSV 文件 (*.csv *.txt)"), QStringLiteral("所有文件 (*)")});
    if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty())
        return;
    const QString path = files.selectedFiles().constFirst();
    // Kept before the file is read, so the next import opens in this folder even when the reading
    // fails.
    lastFolder() = QFileInfo(path).absolutePath();
    SheetRows rows;
    try {
        rows = ReadSheetFile(path);
    } catch (...) {
        ShowFailure(QStringLiteral("读取文件失败！"), std::current_exception());
        return;
    }
    PreviewAndAdd(dialog, rows);
}

bool PreviewAndAdd(TfrmAddShelfSp &dialog, const SheetRows &rows)
{
    ShelfRegister *shelves = LiveRegister(dialog, dialog.shelfRegister());
    if (!shelves)
        return false;
    // The code is read once, so the shelf test, the preview and TargetShelfCode all concern the
    // same shelf.
    const QString shelfCode = dialog.edtShelfCode->text();
    if (shelfCode.isEmpty()) {
        InfoBox(QStringLiteral("请输入货架编号！"));
        dialog.edtShelfCode->setFocus();
        return false;
    }
    GoodsList list(rows);
    if (list.isEmpty()) {
        InfoBox(kNothingRead);
        return false;
    }
    GoodsListPreview preview;
    // Tells a shelf that does not exist from an operation that failed: a failure returns at once,
    // while an unknown shelf gets its own message and the focus back on its field. The list is
    // moved into the preview call and must not be used after it.
    bool known = false;
    if (!RunOperation(
            [&] {
                known = shelves->shelfExists(shelfCode);
                if (known)
                    preview = shelves->previewGoodsList(shelfCode, std::move(list));
            },
            QStringLiteral("操作失败！")))
        return false;
    if (!known) {
        InfoBox(QStringLiteral("请输入正确的货架编号！"));
        dialog.edtShelfCode->setFocus();
        return false;
    }
    if (preview.toAdd.isEmpty() && preview.onShelf.isEmpty() && preview.notFound.isEmpty() && preview.repeated.isEmpty()) {
        InfoBox(kNothingRead); // a header row alone
        return false;
    }
    TfrmGoodsListPreview check(preview, ShelfRegister::PriceFormat(SystemParams().Rprecision), &dialog);
    if (check.exec() != QDialog::Accepted)
        return false;
    // The box was modal: the window may have gone meanwhile.
    shelves = LiveRegister(dialog, dialog.shelfRegister());
    if (!shelves)
        return false;
    // Set before the write, so it keeps this shelf even when the write fails. The write gets the
    // preview the user accepted; the list is not sorted again here.
    dialog.TargetShelfCode = shelfCode;
    return RunOperation([&] { shelves->addGoodsList(preview); }, QStringLiteral("操作失败！"));
}

} // namespace vorbel::goods_list
