/*
 * Carries out the commands of the shelf and goods window. Those that change data test the user's
 * right first; the deletions then bring the current row into view, ask, and call the register
 * inside RunOperation, which reports success as a bool. Printing and designing share one report
 * call that differs only in its kind. Locating, filtering and choosing columns work on the grid
 * with the focus, labels on the grid last used.
 */
#include "shelf_commands.h"

#include "add_shelf.h"
#include "add_shelf_sp.h"
#include "common/bridges.h"
#include "common/message_boxes.h"
#include "host_link/system_params.h"
#include "platform/data_list.h"
#include "platform/application.h"
#include "platform/db_grid.h"
#include "shelf_dialogs.h"
#include "shelf_labels.h"
#include "shelf_register.h"
#include "sp_shelf_assign.h"

#include "platform/application.h"

#include <QApplication>
#include <algorithm>

namespace vorbel::commands {
namespace {

const QString kReportBaseName = QStringLiteral("货架商品对照");

// The rights test comes before anything else a command tests.
bool granted(bool right)
{
    // The refusal is shown here, so callers simply return. They put this test left of the test for
    // an empty list: a user without the right is told so even when there is no row, while with the
    // right an empty list ends the command silently.
    if (!right)
        WarningBox(QStringLiteral("该用户无此权限！"));
    return right;
}

const QString kFailed = QStringLiteral("操作失败！");

// The grid that the user last worked in: the tool buttons never take the focus.
plat::DbGrid *focusedGrid(TfrmSpShelfAssign &window)
{
    QWidget *focus = QApplication::focusWidget();
    // The focus may sit on a child widget of the grid, hence the ancestor test. With the focus
    // elsewhere the result is null and the calling command does nothing.
    for (plat::DbGrid *grid : {window.DBGrid1, window.DBGrid2})
        if (focus && (focus == grid || grid->isAncestorOf(focus)))
            return grid;
    return nullptr;
}

// The row a command acts on is the one the user sees as current: scrolled into view first.
void showCurrent(plat::DbGrid *grid)
{
    grid->scrollTo(grid->currentIndex());
}

// The shelf–goods report until a template of it is designed: the current shelf above the
// table, its goods below, each code wide enough to print whole.
ReportDefaults shelfReportDefaults()
{
    ReportDefaults d;
    d.title = kReportBaseName;
    d.header = {{QStringLiteral("ShelfCode"), QStringLiteral("货架编号")},
                {QStringLiteral("ShelfName"), QStringLiteral("货架名称")},
                {QStringLiteral("ShelfType"), QStringLiteral("货架类型")},
                {QStringLiteral("GrpNo"), QStringLiteral("所属部门")},
                {QStringLiteral("FzPep"), QStringLiteral("负责人")}};
    d.columns = {{QStringLiteral("InCode"), QStringLiteral("商品编码"), 30},
                 {QStringLiteral("fname"), QStringLiteral("商品名称"), 55},
                 {QStringLiteral("barcode"), QStringLiteral("商品条码"), 36},
                 {QStringLiteral("specs"), QStringLiteral("规格"), 24},
                 {QStringLiteral("snprc"), QStringLiteral("零售价"), 24, true}};
    return d;
}

// `kind` goes straight to RunReport: Design passes 0, Print passes 1 to 3.
void runReport(TfrmSpShelfAssign &window, int kind)
{
    // The report covers the whole lists, not the pages the grids have read so far.
    window.QueryShelf->fetchAll();
    window.QueryBody->fetchAll();
    RunReport(kind, QStringLiteral("0"), kReportBaseName, 0, window.QueryShelf, window.QueryBody, {},
              shelfReportDefaults());
}

} // namespace

void AddShelf(TfrmSpShelfAssign &window)
{
    if (!granted(window.grant().addRight()))
        return;
    TfrmAddShelf dialog(window.shelfRegister());
    // Mode 1 adds a shelf, mode 2 in EditShelf edits the current one. It is set before exec(),
    // which returns only when the dialog has closed.
    dialog.ShelfEditorMode = 1;
    dialog.exec();
}

void EditShelf(TfrmSpShelfAssign &window)
{
    if (!granted(window.grant().editRight()) || window.QueryShelf->isEmpty())
        return;
    showCurrent(window.DBGrid1);
    TfrmAddShelf dialog(window.shelfRegister());
    dialog.ShelfEditorMode = 2;
    dialog.exec();
}

void DeleteShelf(TfrmSpShelfAssign &window)
{
    if (!granted(window.grant().deleteRight()) || window.QueryShelf->isEmpty())
        return;
    showCurrent(window.DBGrid1);
    ShelfRegister *shelves = window.shelfRegister();
    // The code serves the count and the question only. deleteShelf() takes no argument, so the
    // current shelf must not change between here and that call.
    const QString code = shelves->currentShelfCode();
    // The question says what else goes with the shelf; "否" is the default of a mass delete.
    int goods = 0;
    // If the count fails, the command ends before the question, since the user could not be told
    // what the deletion takes along.
    if (!RunOperation([&] { goods = shelves->goodsCount(code); }, kFailed))
        return;
    // Shelf A01 with 12 goods gives "货架A01上的12种商品也将一并删除。"; a shelf without goods gets the bare
    // question.
    const QString consequence =
        goods > 0 ? QStringLiteral("货架%1上的%2种商品也将一并删除。").arg(code).arg(goods) : QString();
    if (!ConfirmBox(QStringLiteral("确定删除货架") + code + QStringLiteral("吗？"), plat::MB_DEFBUTTON2, consequence))
        return;
    RunOperation([shelves] { shelves->deleteShelf(); }, kFailed);
}

void RemoveAllGoods(TfrmSpShelfAssign &window)
{
    if (!granted(window.grant().deleteRight()) || window.QueryShelf->isEmpty())
        return;
    showCurrent(window.DBGrid1);
    ShelfRegister *shelves = window.shelfRegister();
    const QString code = shelves->currentShelfCode();
    int goods = 0;
    if (!RunOperation([&] { goods = shelves->goodsCount(code); }, kFailed))
        return;
    // Unlike DeleteShelf, an empty shelf gets a line too, saying that there is nothing on it; the
    // question is still asked.
    const QString consequence =
        goods > 0 ? QStringLiteral("将删除%1种商品。").arg(goods) : QStringLiteral("货架%1上没有商品。").arg(code);
    if (!ConfirmBox(QStringLiteral("确定删除货架") + code + QStringLiteral("的所有商品吗？"), plat::MB_DEFBUTTON2,
                    consequence))
        return;
    RunOperation([shelves] { shelves->removeAllGoods(); }, kFailed);
}

void AddGoods(TfrmSpShelfAssign &window)
{
    if (!granted(window.grant().addRight()))
        return;
    TfrmAddShelfSp dialog(window.shelfRegister());
    dialog.TargetShelfCode = window.shelfRegister()->currentShelfCode();
    dialog.AddRight = window.grant().addRight();
    dialog.exec();
}

void RemoveGoods(TfrmSpShelfAssign &window)
{
    if (!granted(window.grant().deleteRight()) || window.QueryBody->isEmpty())
        return;
    ShelfRegister *shelves = window.shelfRegister();
    plat::DataList *goods = window.QueryBody;
    plat::DbGrid *grid = window.DBGrid2;
    // The goods the user marked; a whole selection is the shelf's every goods, read to the end.
    if (grid->isWholeResultSelected())
        goods->fetchAll();
    QList<int> rows = grid->selectedRowsInOrder();
    // Ascending list order, whatever order the grid returns: rows 7, 2, 5 become 2, 5, 7, so the
    // goods named in the question are the topmost ones marked.
    std::sort(rows.begin(), rows.end());
    // removeGoods() without rows works on the current goods, so a single marked row is made
    // current first. With none marked, the current row stands as it is.
    if (rows.size() <= 1) {
        // One goods: the row marked (or, with none marked, the current one), shown as current.
        if (rows.size() == 1 && rows.first() != goods->currentRow())
            goods->moveTo(rows.first());
        showCurrent(grid);
        if (!ConfirmBox(QStringLiteral("确定从该货架删除商品") + shelves->currentGoodsCode() + QStringLiteral("吗？"), 0,
                        goods->fieldValue(QStringLiteral("fname")).toString()))
            return;
        RunOperation([shelves] { shelves->removeGoods(); }, kFailed);
        return;
    }
    // The first of them named under the question.
    QList<QPair<QString, QString>> named;
    for (int i = 0; i < rows.size() && i < kGoodsListed; ++i)
        named.append({goods->fieldValue(rows.at(i), QStringLiteral("InCode")).toString(),
                      goods->fieldValue(rows.at(i), QStringLiteral("fname")).toString()});
    if (!ConfirmBox(QStringLiteral("确定从该货架删除选中的%1种商品吗？").arg(rows.size()), plat::MB_DEFBUTTON2,
                    GoodsListText(named, int(rows.size()))))
        return;
    // The rows are positions in the list, so the list must keep its order from the selection up to
    // this call.
    RunOperation([&] { shelves->removeGoods(rows); }, kFailed);
}

void Undo(TfrmSpShelfAssign &window, int count)
{
    ShelfRegister *shelves = window.shelfRegister();
    const UndoHistory &history = shelves->undoHistory();
    // Asking for 5 steps with 3 in the history undoes 3; an empty history or a count below 1 ends
    // the command.
    count = qMin(count, history.size());
    if (count <= 0)
        return;
    QStringList changes;
    for (int i = 0; i < count; ++i) {
        const UndoEntry &entry = history.at(i);
        // The rights of each chosen change are tested before the question and before the first
        // undo, so a missing right for the third change leaves the first two untouched. A right
        // other than Add is tested as the delete right.
        for (const UndoEntry::Right right : entry.rights())
            if (!granted(right == UndoEntry::Right::Add ? window.grant().addRight() : window.grant().deleteRight()))
                return;
        changes << entry.description();
    }
    const bool yes = count == 1
        ? ConfirmBox(QStringLiteral("确定撤销“%1”吗？").arg(changes.constFirst()))
        : ConfirmBox(QStringLiteral("确定撤销最近的%1项操作吗？").arg(count), 0, changes.join(QLatin1Char('\n')));
    if (!yes)
        return;
    // Each step is an operation of its own. A failure ends the loop, and the steps already undone
    // stay undone.
    for (int i = 0; i < count; ++i)
        if (!RunOperation([shelves] { shelves->undoLast(); }, kFailed))
            return;
}

void Print(TfrmSpShelfAssign &window)
{
    // Nothing is printed in these cases; the hint panel says why, rather than nothing at all.
    if (window.QueryBody->isEmpty()) {
        const QString shelf = window.shelfRegister()->currentShelfCode();
        // The filter is blamed only when it is on and has a text; otherwise the hint says that the
        // shelf has no goods.
        const bool filtered = window.QueryBody->isFiltered() && !window.QueryBody->filter().isEmpty();
        window.setHint(shelf.isEmpty() ? QStringLiteral("没有货架，无可打印的内容")
                           : filtered  ? QStringLiteral("货架%1的商品经过滤后一种也不剩，无可打印的内容").arg(shelf)
                                       : QStringLiteral("货架%1上没有商品，无可打印的内容").arg(shelf));
        return;
    }
    if (SystemParams().PrintRpt != 1) {
        window.setHint(QStringLiteral("打印功能已关闭，请与系统管理员联系"));
        return;
    }
    // The setting counts from 0 but the report kinds for printing from 1, because kind 0 is the
    // designer: setting 2 runs kind 3. Other values give a hint and no report.
    switch (SystemParams().PrtRptMode) {
    case 0: runReport(window, 1); break;
    case 1: runReport(window, 2); break;
    case 2: runReport(window, 3); break;
    default: window.setHint(QStringLiteral("打印方式设置有误，请与系统管理员联系")); break;
    }
}

void Design(TfrmSpShelfAssign &window)
{
    // Neither the goods list nor PrintRpt is tested here, so a template can be designed for an
    // empty shelf or with printing switched off.
    runReport(window, 0);
}

void Locate(TfrmSpShelfAssign &window)
{
    if (plat::DbGrid *grid = focusedGrid(window))
        GridLocate(grid);
}

void Filter(TfrmSpShelfAssign &window)
{
    if (plat::DbGrid *grid = focusedGrid(window))
        GridFilter(grid);
}

void ChooseColumns(TfrmSpShelfAssign &window)
{
    if (plat::DbGrid *grid = focusedGrid(window))
        GridColumns(grid);
}

void Labels(TfrmSpShelfAssign &window)
{
    // The choice made here also picks the template further down, so list and template stay
    // matched. If the last grid is not the shelf grid, the goods grid is used.
    const bool shelves = window.lastGrid() == window.DBGrid1;
    plat::DbGrid *grid = shelves ? window.DBGrid1 : window.DBGrid2;
    plat::DataList *list = grid->dataList();
    if (!list || list->isEmpty())
        return;
    QList<int> rows;
    if (grid->isWholeResultSelected()) {
        list->fetchAll(); // the rows not read yet are selected too
        for (int row = 0; row < list->recordCount(); ++row)
            rows << row;
    } else if (grid->isMultiSelect()) {
        // Not sorted, unlike in RemoveGoods: PrintLabels receives the rows in the order the grid
        // gives them.
        rows = grid->selectedRowsInOrder();
    }
    // Reached with no rows when the grid takes no multiple selection or nothing is marked; the
    // current row then gets the label.
    if (rows.isEmpty())
        rows << list->currentRow();
    RunOperation([&] { PrintLabels(shelves ? ShelfLabelTemplate() : PriceTagTemplate(), list, rows, window.userCode()); },
                 kFailed);
}

} // namespace vorbel::commands
