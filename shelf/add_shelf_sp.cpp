#include "add_shelf_sp.h"
#include "common/window_font.h"

#include "goods_list_commands.h"
#include "shelf_dialogs.h"
#include "shelf_register.h"

#include "common/bridges.h"
#include "common/grid_tool_actions.h"
#include "common/export_grid.h"
#include "common/html_help.h"
#include "common/message_boxes.h"
#include "framework/list_status.h"
#include "framework/query_pas.h"
#include "framework/saved_search_store.h"
#include "host_link/current_application.h"
#include "host_link/host_share_block.h"
#include "host_link/system_params.h"
#include "platform/qt_translations.h"
#include "platform/after_paint.h"
#include "platform/code_page_width.h"
#include "platform/data_list.h"
#include "platform/data_source.h"
#include "platform/db_grid.h"
#include "platform/enter_as_tab.h"
#include "platform/error.h"
#include "platform/window_layout.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QShowEvent>

namespace vorbel {
namespace {

// The width of shelf codes (shelf.ShelfCode), in code-page bytes.
constexpr int kShelfCodeWidth = 50;

// The designed client size; the grid and the buttons below it follow a larger one.
constexpr QSize kDesigned(572, 325);

QPushButton *makeButton(const QString &name, const QString &caption, const QRect &geometry, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setAutoDefault(false); // Enter moves the focus on; it never presses a button
    return button;
}

} // namespace

TfrmAddShelfSp::TfrmAddShelfSp(ShelfRegister *shelves, QWidget *parent) : QDialog(parent), m_register(shelves)
{
    setObjectName(QStringLiteral("frmAddShelfSp"));
    setWindowTitle(QStringLiteral("增加商品"));
    // The designed size is the least it takes; it can be widened, for long names, and maximised.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setFont(WindowFont(14));
    plat::useLibraryLocale(this); // dates and numbers in the library's language
    setMinimumSize(kDesigned);
    resize(kDesigned);

    Query1 = ShelfRegister::newGoodsSearch(this);
    connect(Query1, &plat::DataList::afterOpen, this, [this] { guarded([this] { Query1AfterOpen(); }); });
    DataSource1 = new plat::DataSource(Query1, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    ReportBoundErrors(DataSource1);

    buildWindow();
    plat::EnterAsTab::install(this);
    InstallHelpKey(this, QStringLiteral("增加商品")); // its caption shows the count too
}

TfrmAddShelfSp::~TfrmAddShelfSp() = default;

void TfrmAddShelfSp::buildWindow()
{
    edtShelfCode = new QLineEdit(this);
    edtShelfCode->setObjectName(QStringLiteral("edtShelfCode"));
    edtShelfCode->setGeometry(90, 15, 181, 22);
    // The picker sits on the right end of the box; the text stops short of it.
    edtShelfCode->setTextMargins(0, 0, 27, 0);
    // As many code-page bytes as a shelf code holds.
    edtShelfCode->setMaxLength(kShelfCodeWidth);
    edtShelfCode->setValidator(new plat::CodePageWidthValidator(kShelfCodeWidth, edtShelfCode));
    lblShelfCode = new QLabel(QStringLiteral("货架编号:"), this);
    lblShelfCode->move(25, 20);
    lblShelfCode->adjustSize();
    lblShelfCode->setBuddy(edtShelfCode);
    MarkRequired(lblShelfCode);
    btnSelDept = makeButton(QStringLiteral("btnSelDept"), QStringLiteral("┅"), {244, 16, 25, 20}, this);
    // Clicking it leaves the focus in the shelf-code box, so the box's test does not run.
    btnSelDept->setFocusPolicy(Qt::NoFocus);
    btnSelDept->setAccessibleName(QStringLiteral("选择货架"));
    btnSelDept->raise();

    DBGridEh1 = new plat::DbGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setAccessibleName(QStringLiteral("商品列表"));
    DBGridEh1->setCaption(QStringLiteral("查询结果"));
    DBGridEh1->setGeometry(24, 43, 524, 236);
    DBGridEh1->setDataSource(DataSource1);
    // The goods name takes the grid's default width: what is left of the grid's width.
    DBGridEh1->setDefaultColumnWidth(200);
    DBGridEh1->setColumns({{QStringLiteral("incode"), QStringLiteral("商品编码"), 69},
                           {QStringLiteral("barcode"), QStringLiteral("商品条码"), 99},
                           {QStringLiteral("fname"), QStringLiteral("商品名称"), 0},
                           {QStringLiteral("specs"), QStringLiteral("规格"), 43},
                           {QStringLiteral("snprc"), QStringLiteral("零售价"), 62}});
    // Codes are read whole: their columns are widened to the widest code shown.
    DBGridEh1->setColumnFitsValues(QStringLiteral("incode"));
    DBGridEh1->setColumnFitsValues(QStringLiteral("barcode"));
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setMultiSelect(true);
    DBGridEh1->setTabKeyNavigation(false); // Tab leaves the grid, as Enter does
    AddGridTools(DBGridEh1);

    dxButton3 = makeButton(QStringLiteral("dxButton3"), QStringLiteral("查询&Q"), {298, 290, 75, 25}, this);
    dxButton1 = makeButton(QStringLiteral("dxButton1"), QStringLiteral("增加&A"), {386, 290, 75, 25}, this);
    dxButton2 = makeButton(QStringLiteral("dxButton2"), QStringLiteral("取消&C"), {474, 290, 75, 25}, this);
    // Clicking "取消&C" does not take the focus from the shelf-code box: a click that ran the
    // box's test first could never get past a wrong code.
    dxButton2->setFocusPolicy(Qt::TabFocus);
    // Goods lists in and out, above the grid. Clicked, they leave the focus where it was, as
    // "取消&C" does.
    btnPaste = makeButton(QStringLiteral("btnPaste"), QStringLiteral("粘贴"), {298, 14, 75, 24}, this);
    btnImport = makeButton(QStringLiteral("btnImport"), QStringLiteral("导入…"), {386, 14, 75, 24}, this);
    btnExport = makeButton(QStringLiteral("btnExport"), QStringLiteral("输出&E"), {474, 14, 75, 24}, this);
    for (QPushButton *button : {btnPaste, btnImport, btnExport})
        button->setFocusPolicy(Qt::TabFocus);
    // The last search, again: beside "查询&Q", where the counts below the grid leave room.
    btnLastSearch = makeButton(QStringLiteral("btnLastSearch"), QStringLiteral("上次的查询(&R)"), {196, 290, 98, 25}, this);
    btnLastSearch->setEnabled(false);
    // Reached by Alt+R, outside the focus order, as the shelf picker is: pressing it leaves the
    // focus where it was.
    btnLastSearch->setFocusPolicy(Qt::NoFocus);

    // Below the grid: how many goods were found, and how many of them are selected.
    GoodsCounts = new ListStatus(this);
    GoodsCounts->setGeometry(20, 290, 174, 25);
    GoodsCounts->addList(DBGridEh1, QStringLiteral("商品"), QStringLiteral("种"), true);

    // First opened, wide enough for every column, price and 规格 included.
    resize(qMax(kDesigned.width(), GridFullWidth(DBGridEh1) + 2 * 24), 420);

    setTabOrder(edtShelfCode, DBGridEh1);
    setTabOrder(DBGridEh1, dxButton3);
    setTabOrder(dxButton3, dxButton1);
    setTabOrder(dxButton1, dxButton2);
    setTabOrder(dxButton2, btnPaste);
    setTabOrder(btnPaste, btnImport);
    setTabOrder(btnImport, btnExport);

    connect(edtShelfCode, &QLineEdit::textChanged, this, [this] { guarded([this] { edtShelfCodeChange(); }); });
    new FocusExitWatcher(edtShelfCode, [this] { guarded([this] { edtShelfCodeExit(); }); });
    connect(btnSelDept, &QPushButton::clicked, this, [this] { guarded([this] { btnSelDeptClick(); }); });
    connect(dxButton3, &QPushButton::clicked, this, [this] { guarded([this] { dxButton3Click(); }); });
    connect(dxButton1, &QPushButton::clicked, this, [this] { guarded([this] { dxButton1Click(); }); });
    connect(dxButton2, &QPushButton::clicked, this, [this] { guarded([this] { dxButton2Click(); }); });
    connect(btnPaste, &QPushButton::clicked, this, [this] { guarded([this] { goods_list::Paste(*this); }); });
    auto *paste = new QShortcut(QKeySequence::Paste, DBGridEh1, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(paste, &QShortcut::activated, this, [this] { guarded([this] { goods_list::Paste(*this); }); });
    connect(btnImport, &QPushButton::clicked, this, [this] { guarded([this] { goods_list::Import(*this); }); });
    const auto exportFound = [this] { guarded([this] { ExportGrid(DBGridEh1, QStringLiteral("商品查询结果"), this); }); };
    connect(btnExport, &QPushButton::clicked, this, exportFound);
    auto *exportEntry = new QAction(QStringLiteral("输出EXCEL文件"), DBGridEh1);
    exportEntry->setObjectName(QStringLiteral("actExport"));
    connect(exportEntry, &QAction::triggered, this, exportFound);
    DBGridEh1->addMenuAction(plat::GridMenu::Group::More, exportEntry);
    connect(btnLastSearch, &QPushButton::clicked, this,
            [this] { guarded([this] { search(SavedSearchStore::kLastName); }); });
}

ShelfRegister *TfrmAddShelfSp::liveRegister()
{
    return LiveRegister(*this, m_register);
}

void TfrmAddShelfSp::setVisible(bool visible)
{
    // Sized before it appears: as this user left it (size, maximised, the goods grid's
    // columns).
    bool maximised = false;
    if (visible && !isVisible()) {
        plat::WindowLayout::restore(*this, ReadHostShareField(kUserCodeOffset, kUserCodeWidth), &maximised);
        setWindowState(maximised ? windowState() | Qt::WindowMaximized : windowState() & ~Qt::WindowMaximized);
    }
    QDialog::setVisible(visible);
}

void TfrmAddShelfSp::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Centred once its frame is known.
    if (plat::Application *app = currentApplication(); app && !isMaximized()) {
        if (QWidget *main = app->mainWindow()) {
            QRect frame = frameGeometry();
            frame.moveCenter(main->frameGeometry().center());
            move(frame.topLeft());
        }
    }
    guarded([this] { FormShow(); });
}

void TfrmAddShelfSp::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The grid takes what the dialog has more than designed; the buttons stay at the bottom
    // right, the counts at the bottom left.
    const int dw = width() - kDesigned.width();
    const int dh = height() - kDesigned.height();
    DBGridEh1->setGeometry(24, 43, 524 + dw, 236 + dh);
    dxButton3->move(298 + dw, 290 + dh);
    dxButton1->move(386 + dw, 290 + dh);
    dxButton2->move(474 + dw, 290 + dh);
    GoodsCounts->setGeometry(20, 290 + dh, 270 + dw, 25);
}

void TfrmAddShelfSp::done(int result)
{
    plat::WindowLayout::save(*this, ReadHostShareField(kUserCodeOffset, kUserCodeWidth));
    QDialog::done(result);
}

void TfrmAddShelfSp::FormShow()
{
    edtShelfCode->setText(TargetShelfCode);
    // Prices as the shelf–goods window shows them.
    Query1->setDisplayFormat(QStringLiteral("snprc"), ShelfRegister::PriceFormat(SystemParams().Rprecision));
    edtShelfCode->setFocus();
    offerLastSearch();
}

void TfrmAddShelfSp::offerLastSearch()
{
    // Only a question: a database without the saved searches' table offers none.
    bool last = false;
    QString why;
    try {
        last = SavedSearchStore(ReadHostShareField(kUserCodeOffset, kUserCodeWidth), QStringLiteral("goods")).hasLast();
    } catch (...) {
        why = QStringLiteral("常用查询不可用：") + plat::messageOf(std::current_exception());
    }
    btnLastSearch->setEnabled(last);
    btnLastSearch->setToolTip(why);
}

void TfrmAddShelfSp::edtShelfCodeChange()
{
    TrimBoxText(*edtShelfCode);
}

void TfrmAddShelfSp::edtShelfCodeExit()
{
    ShelfRegister *shelves = liveRegister();
    if (!shelves)
        return;
    if (!shelves->shelfExists(edtShelfCode->text())) {
        InfoBox(QStringLiteral("请输入正确的货架编号！"));
        edtShelfCode->setFocus();
    }
}

void TfrmAddShelfSp::btnSelDeptClick()
{
    const RowPicker shelves = ShelfRegister::shelfPicker();
    const QString code = SelectGridRow(shelves.tablePart, shelves.fields, shelves.titles);
    if (!code.isEmpty())
        edtShelfCode->setText(code);
}

void TfrmAddShelfSp::dxButton3Click()
{
    search(std::nullopt);
}

void TfrmAddShelfSp::search(const std::optional<QString> &startWith)
{
    try {
        QString condition;
        const bool executed = startWith ? ExecuteQueryPAS(QStringLiteral("goods"), condition, *startWith)
                                        : ExecuteQueryPAS(QStringLiteral("goods"), condition);
        if (!executed)
            return;
        offerLastSearch(); // the condition dialog kept it as the last one
        repaint(); // the condition dialog has just closed over this one
        ShelfRegister *shelves = liveRegister();
        if (!shelves)
            return;
        // The condition is empty or starts with " and ", and may end with an order clause.
        shelves->searchGoods(*Query1, edtShelfCode->text(), condition);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        Query1->close(); // the grid becomes empty; the caption keeps its last text
        ShowFailure(QStringLiteral("查询条件有误！"), error);
    }
}

void TfrmAddShelfSp::Query1AfterOpen()
{
    const quint64 search = ++m_searches;
    m_foundCount = -1;
    const auto caption = [this] {
        m_foundCount = Query1->totalCount();
        setWindowTitle(QStringLiteral("增加商品(记录数:%1)").arg(m_foundCount));
    };
    if (!Query1->canFetchMore()) {
        caption(); // read whole: counted from its rows
        return;
    }
    // The caption counts the whole result, which costs a pass over it on the server: it comes
    // once the grid has painted the first rows.
    plat::runAfterPaint(DBGridEh1->viewport(), this, [this, search, caption] {
        if (search != m_searches || !Query1->isOpen())
            return; // searched again, or the search failed, meanwhile
        guarded(caption);
    });
}

void TfrmAddShelfSp::dxButton1Click()
{
    ShelfRegister *shelves = liveRegister();
    if (!shelves)
        return;
    if (edtShelfCode->text().isEmpty()) {
        InfoBox(QStringLiteral("请输入货架编号！"));
        edtShelfCode->setFocus();
        return;
    }
    // A code that names no shelf is refused before anything is asked or written; a shelf that
    // the window listed was deleted by another workstation, and the user is told so.
    switch (shelves->shelfState(edtShelfCode->text())) {
    case ShelfRegister::ShelfState::Exists: break;
    case ShelfRegister::ShelfState::DeletedElsewhere:
        InfoBox(ShelfRegister::kShelfDeletedMessage);
        edtShelfCode->setFocus();
        return;
    case ShelfRegister::ShelfState::Unknown:
        InfoBox(QStringLiteral("请输入正确的货架编号！"));
        edtShelfCode->setFocus();
        return;
    }
    if (Query1->isEmpty()) {
        InfoBox(QStringLiteral("请选择商品！"));
        return;
    }
    TargetShelfCode = edtShelfCode->text();
    // The goods the question is about stand under it, with their number: the box covers the
    // grid, where they are selected.
    // The selection is read once for the question and the add: the box is modal, so it
    // cannot change meanwhile.
    const QList<int> selected = DBGridEh1->selectedRowsInOrder();
    // The question states the number that will be added: for the whole result, its count.
    if (wholeResultSelected() && m_foundCount < 0 && !RunOperation([this] { m_foundCount = Query1->totalCount(); }))
        return;
    if (!ConfirmBox(QStringLiteral("确定将下列商品添加到货架上") + TargetShelfCode + QStringLiteral("吗？"), 0,
                    SelectedGoodsList(selected)))
        return;
    addSelected(selected);
}

bool TfrmAddShelfSp::wholeResultSelected() const
{
    return DBGridEh1->isWholeResultSelected() && Query1->canFetchMore();
}

bool TfrmAddShelfSp::addSelected(const QList<int> &selected)
{
    // The box is modal: the window may have gone while it was open.
    ShelfRegister *shelves = liveRegister();
    if (!shelves)
        return false;
    // "Select all" over a result not read to its end: the server adds the whole result by the
    // search itself, rather than the client reading it all to name each goods.
    if (wholeResultSelected())
        return RunOperation([&] { shelves->addAllFound(TargetShelfCode, *Query1, m_foundCount); }, QStringLiteral("操作失败！"));
    // What the goods list shows of each goods comes from the search: no look-up per goods.
    const int incode = Query1->fieldIndex(QStringLiteral("incode"));
    const int fname = Query1->fieldIndex(QStringLiteral("fname"));
    const int barcode = Query1->fieldIndex(QStringLiteral("barcode"));
    const int specs = Query1->fieldIndex(QStringLiteral("specs"));
    const int snprc = Query1->fieldIndex(QStringLiteral("snprc"));
    QVector<GoodsToAdd> goods;
    goods.reserve(selected.size());
    for (int row : selected)
        goods.append({Query1->fieldValue(row, incode).toString(), Query1->fieldValue(row, fname),
                      Query1->fieldValue(row, barcode), Query1->fieldValue(row, specs), Query1->fieldValue(row, snprc)});
    // The goods found and their selection stay, so that adding again skips them all.
    return RunOperation([&] { shelves->addGoods(TargetShelfCode, goods); }, QStringLiteral("操作失败！"));
}

QString TfrmAddShelfSp::SelectedGoodsList(const QList<int> &selected) const
{
    if (selected.isEmpty())
        return QStringLiteral("（没有选择商品）");
    // "Select all" over a result not read to its end selects the whole result: its number is
    // the count of the result, the goods listed are its first ones.
    const int count = wholeResultSelected() && m_foundCount >= 0 ? m_foundCount : int(selected.size());
    QList<QPair<QString, QString>> named;
    for (int i = 0; i < selected.size() && i < kGoodsListed; ++i)
        named.append({Query1->fieldValue(selected.at(i), QStringLiteral("incode")).toString(),
                      Query1->fieldValue(selected.at(i), QStringLiteral("fname")).toString()});
    return GoodsListText(named, count);
}

void TfrmAddShelfSp::dxButton2Click()
{
    ShelfRegister *shelves = liveRegister();
    if (!shelves)
        return;
    // Dropping the shelves' pending changes re-reads the goods of the window's current shelf.
    shelves->cancelShelf();
    done(QDialog::Rejected);
}

} // namespace vorbel
