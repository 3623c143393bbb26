#include "sp_shelf_assign.h"

#include "shelf_commands.h"
#include "shelf_dialogs.h"

#include "common/grid_tool_actions.h"
#include "common/failure_report.h"
#include "framework/list_status.h"

#include "host_link/host_share_block.h"
#include "host_link/system_params.h"
#include "platform/application.h"
#include "platform/data_source.h"
#include "platform/db_grid.h"
#include "platform/db_navigator.h"
#include "platform/enter_as_tab.h"
#include "platform/splitter_shares.h"

#include <QAction>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorbel {
namespace {
QPointer<TfrmSpShelfAssign> currentWindow;
TDestroyCallback pendingCallback = nullptr;

QFrame *sunkenStrip(QWidget *parent, const QString &name)
{
    auto *strip = new QFrame(parent);
    strip->setObjectName(name);
    strip->setFrameShape(QFrame::Panel);
    strip->setFrameShadow(QFrame::Sunken);
    strip->setFixedHeight(34);
    return strip;
}

QPushButton *stripButton(QFrame *strip, const QString &name, const QString &caption, int x, int width = 75)
{
    auto *button = new QPushButton(caption, strip);
    button->setObjectName(name);
    button->setFlat(true);
    button->setGeometry(x, 5, width, 24);
    return button;
}
} // namespace

TfrmSpShelfAssign *frmSpShelfAssign() { return currentWindow; }
void setFrmSpShelfAssign(TfrmSpShelfAssign *window) { currentWindow = window; }
TDestroyCallback &PendingDestroyCallback() { return pendingCallback; }
QString ReportDesignUserCode()
{
    static const QString code = [] {
        const QString configured = qEnvironmentVariable("VORBEL_REPORT_DESIGN_USER");
        return configured.isEmpty() ? QStringLiteral("QUILT") : configured;
    }();
    return code;
}

TfrmSpShelfAssign::TfrmSpShelfAssign(QWidget *parent) : TfrmTemplateFX(parent)
{
    setObjectName(QStringLiteral("frmSpShelfAssign"));
    setWindowTitle(QStringLiteral("货架－商品对照"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(756, 461);
    images() = ToolPictures(22);

    setToolCaption(TBtnQuery, QStringLiteral("刷新&Q"), QStringLiteral("刷新Alt+Q"));
    setToolPicture(TBtnQuery, 18);
    setToolCaption(TBtnRefresh, QStringLiteral("分配&B"), QStringLiteral("分配ALT+B"), false);
    setToolPicture(TBtnRefresh, 20);
    setToolItemVisible(TBtnRefresh, false);
    setToolItemVisible(TBtnSep8, false);
    TBtnRpt = addToolButton(QStringLiteral("TBtnRpt"), QStringLiteral("设计&R"), QString(), 21, true);
    ToolButton2 = addToolSeparator(QStringLiteral("ToolButton2"));
    pmnuLabels = pExpMenus->addAction(QStringLiteral("标签…"));
    pmnuLabels->setObjectName(QStringLiteral("pmnuLabels"));
    // The caption as it is, without an accelerator letter in it: Alt+K is the window's own.
    TBtnCheck = addToolButton(QStringLiteral("TBtnCheck"), QStringLiteral("盘点货架…"), QStringLiteral("盘点货架Alt+K"), 18, true);
    auto *checkKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_K), this);
    checkKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(checkKey, &QShortcut::activated, TBtnCheck, &QToolButton::click);
    setStatusPanel(1, QStringLiteral("未分配销售部门的商品"), 100);

    m_register = new ShelfRegister(this);
    m_register->setObjectName(QStringLiteral("ShelfRegister"));
    QueryShelf = m_register->shelves();
    QueryBody = m_register->goods();
    SourceShelf = m_register->shelfSource();
    SourceBody = m_register->goodsSource();
    // A bound control's failure (a grid move, a typed value) reaches the general error report.
    ReportBoundErrors(SourceShelf);
    ReportBoundErrors(SourceBody);
    connect(m_register, &ShelfRegister::shelfChecked, this, [this](const QString &shelf, int removed, int added, int moved) {
        setHint(QStringLiteral("货架%1盘点完成：移除商品%2个，增加商品%3个，从原货架移走%4个").arg(shelf).arg(removed).arg(added).arg(moved));
    });
    buildLayout();
    followOutcomes();
    buildUndo();
    connect(TBtnQuery, &QToolButton::clicked, this, [this] { guarded([this] { TBtnQueryClick(); }); });
    bindCommands();
    plat::EnterAsTab::install(this);
    // Taken at creation as well as on show: a window created while the host's main window is
    // hidden is not shown yet, and must still call the host back when it goes.
    takeDestroyCallback();
}

TfrmSpShelfAssign::~TfrmSpShelfAssign()
{
    if (m_destroyCallback)
        m_destroyCallback(this, this);
}

void TfrmSpShelfAssign::buildLayout()
{
    auto *row = new QHBoxLayout(clientArea());
    row->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, clientArea());
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    row->addWidget(Splitter1);

    Panel2 = new QFrame(Splitter1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *left = new QVBoxLayout(Panel2);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    DBGrid1 = new plat::DbGrid(Panel2);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("货架列表"));
    DBGrid1->setCaption(QStringLiteral("货架"));
    DBGrid1->setColumns({{QStringLiteral("ShelfCode"), QStringLiteral("货架编号"), 58},
                         {QStringLiteral("ShelfName"), QStringLiteral("货架名称"), 187},
                         {QStringLiteral("ShelfType"), QStringLiteral("货架类型"), 66},
                         {QStringLiteral("ShelfSpecs"), QStringLiteral("货架规格"), 65},
                         {QStringLiteral("GrpNo"), QStringLiteral("所属部门"), 59},
                         {QStringLiteral("FzPep"), QStringLiteral("负责人"), 49},
                         {QStringLiteral("Remark"), QStringLiteral("备注"), 111},
                         // The department's name, for those who would rather read it than its code.
                         {QStringLiteral("GrpName"), QStringLiteral("部门名称"), 80, false, true}});
    // Bound after its columns are set: the model is laid out once, for the designed columns only.
    DBGrid1->setDataSource(SourceShelf);
    DBGrid1->setReadOnly(true);
    DBGrid1->setFrozenColumns(1);
    // The names are read only while their column is shown.
    connect(DBGrid1, &plat::DbGrid::layoutChanged, this, [this] { guarded([this] { followDepartmentColumn(); }); });
    DBGrid1->setMultiSelect(true); // labels for several shelves at once
    DBGrid1->setSelectionFollowsList(true); // the current shelf is the one marked
    AddGridTools(DBGrid1);
    DBGrid1->addMenuAction(plat::GridMenu::Group::More, pmnuExpExcel); // the grid clicked is the one written
    DBGrid1->addMenuAction(plat::GridMenu::Group::More, pmnuLabels);
    // The check of the shelf the menu was opened on: the click made it current.
    auto *checkEntry = new QAction(QStringLiteral("盘点货架…"), DBGrid1);
    checkEntry->setObjectName(QStringLiteral("actCheckShelf"));
    connect(checkEntry, &QAction::triggered, TBtnCheck, &QToolButton::click);
    DBGrid1->addMenuAction(plat::GridMenu::Group::More, checkEntry);
    left->addWidget(DBGrid1, 1);
    Panel3 = sunkenStrip(Panel2, QStringLiteral("Panel3"));
    btnAddShelf = stripButton(Panel3, QStringLiteral("btnAddShelf"), QStringLiteral("增加货架"), 9);
    btnEditShelf = stripButton(Panel3, QStringLiteral("btnEditShelf"), QStringLiteral("修改货架"), 94);
    btnDelShelf = stripButton(Panel3, QStringLiteral("btnDelShelf"), QStringLiteral("删除货架"), 179);
    dxButton1 = stripButton(Panel3, QStringLiteral("dxButton1"), QStringLiteral("删除货架商品"), 264, 92);
    left->addWidget(Panel3);

    Panel1 = new QFrame(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *right = new QVBoxLayout(Panel1);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    DBGrid2 = new plat::DbGrid(Panel1);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setAccessibleName(QStringLiteral("货架商品列表"));
    DBGrid2->setCaption(QStringLiteral("本货架商品"));
    // The goods name takes the grid's default width, which this grid sets wide enough to read.
    DBGrid2->setDefaultColumnWidth(150);
    DBGrid2->setColumns({{QStringLiteral("ShelfCode"), QStringLiteral("货架编号"), 65},
                         {QStringLiteral("InCode"), QStringLiteral("商品编码"), 68},
                         {QStringLiteral("fname"), QStringLiteral("商品名称"), 0},
                         {QStringLiteral("barcode"), QStringLiteral("商品条码"), 95},
                         {QStringLiteral("specs"), QStringLiteral("规格"), 41},
                         {QStringLiteral("snprc"), QStringLiteral("零售价"), 54}});
    DBGrid2->setDataSource(SourceBody);
    // Codes are read whole: their columns are widened to the widest code shown.
    DBGrid2->setColumnFitsValues(QStringLiteral("InCode"));
    DBGrid2->setColumnFitsValues(QStringLiteral("barcode"));
    DBGrid2->setReadOnly(true);
    // Several goods at once (Shift, Ctrl, Ctrl+A); a move of the list marks its row alone.
    DBGrid2->setMultiSelect(true);
    DBGrid2->setSelectionFollowsList(true);
    DBGrid2->setFrozenColumns(2);
    DBGrid2->setFooterVisible(true);
    AddGridTools(DBGrid2);
    DBGrid2->addMenuAction(plat::GridMenu::Group::More, pmnuExpExcel);
    DBGrid2->addMenuAction(plat::GridMenu::Group::More, pmnuLabels); // price tags of the goods marked
    right->addWidget(DBGrid2, 1);
    Panel4 = sunkenStrip(Panel1, QStringLiteral("Panel4"));
    btnAddSp = stripButton(Panel4, QStringLiteral("btnAddSp"), QStringLiteral("增加商品"), 9);
    btnDelSp = stripButton(Panel4, QStringLiteral("btnDelSp"), QStringLiteral("删除商品"), 96);
    right->addWidget(Panel4);

    Splitter1->addWidget(Panel2);
    Splitter1->addWidget(Panel1);
    Splitter1->setSizes({374, 756 - 374});
    // The panes keep their shares of the width: a window opened smaller than it was left
    // still shows both grids.
    plat::SplitterShares::keep(Splitter1, {374, 756 - 374});

    DBNavigator1 = new plat::DbNavigator(PanelGF);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setFixedSize(200, 24);
    DBNavigator1->setDataSource(SourceBody);
    PanelGF->layout()->addWidget(DBNavigator1);
    // Left of the navigator: how many shelves and goods the grids show, and whether a filter
    // hides some, with the one button that shows them all again.
    ListCounts = new ListStatus(PanelGF);
    ListCounts->addList(DBGrid1, QStringLiteral("货架"), QStringLiteral("个"));
    ListCounts->addList(DBGrid2, QStringLiteral("本货架商品"), QStringLiteral("种"));
    ListCounts->clearFilterButton()->setFixedHeight(22);
    static_cast<QBoxLayout *>(PanelGF->layout())->insertWidget(0, ListCounts, 1);

    // The hint panel: the rest of the status bar, after the caption panel " 提示信息".
    m_hint = new QLabel(StatusBar1);
    m_hint->setObjectName(QStringLiteral("StatusHint"));
    StatusBar1->addWidget(m_hint, 1);

    setTabOrder(DBGrid2, btnAddSp);
    setTabOrder(btnAddSp, btnDelSp);
    setTabOrder(btnDelSp, DBGrid1);
    setTabOrder(DBGrid1, btnAddShelf);
    setTabOrder(btnAddShelf, btnEditShelf);
    setTabOrder(btnEditShelf, btnDelShelf);
    setTabOrder(btnDelShelf, dxButton1);
}

void TfrmSpShelfAssign::bindCommands()
{
    const auto bind = [this](QAbstractButton *button, void (*command)(TfrmSpShelfAssign &)) {
        connect(button, &QAbstractButton::clicked, this, [this, command] { guarded([this, command] { command(*this); }); });
    };
    bind(btnAddShelf, &commands::AddShelf);      // btnAddShelfClick
    bind(btnEditShelf, &commands::EditShelf);    // btnEditShelfClick
    bind(btnDelShelf, &commands::DeleteShelf);   // btnDelShelfClick
    bind(dxButton1, &commands::RemoveAllGoods);  // dxButton1Click
    bind(btnAddSp, &commands::AddGoods);         // btnAddSpClick
    bind(btnDelSp, &commands::RemoveGoods);      // btnDelSpClick
    bind(TBtnPrint, &commands::Print);           // TBtnPrintClick
    bind(TBtnRpt, &commands::Design);            // TBtnRptClick
    bind(TBtnPoint, &commands::Locate);          // TBtnPointClick
    bind(TBtnFilter, &commands::Filter);         // TBtnFilterClick
    bind(TBtnSet, &commands::ChooseColumns);     // TBtnSetClick
    connect(pmnuLabels, &QAction::triggered, this, [this] { guarded([this] { commands::Labels(*this); }); });
    bind(TBtnCheck, &commands::CheckShelf);
}

void TfrmSpShelfAssign::buildUndo()
{
    TBtnUndo = addToolButton(QStringLiteral("TBtnUndo"), QStringLiteral("撤销&U"), QStringLiteral("撤销Alt+U"), -1, true);
    // Made once: the style reads the picture's files each time it is asked.
    static const QIcon back = style()->standardIcon(QStyle::SP_ArrowBack);
    TBtnUndo->setIcon(back);
    UndoMenu = new QMenu(TBtnUndo);
    UndoMenu->setObjectName(QStringLiteral("UndoMenu"));
    TBtnUndo->setMenu(UndoMenu);
    TBtnUndo->setPopupMode(QToolButton::MenuButtonPopup);
    connect(TBtnUndo, &QToolButton::clicked, this, [this] { guarded([this] { commands::Undo(*this); }); });
    auto *undoKey = new QShortcut(QKeySequence::Undo, this);
    undoKey->setObjectName(QStringLiteral("UndoKey"));
    undoKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(undoKey, &QShortcut::activated, TBtnUndo, [this] {
        if (TBtnUndo->isEnabled())
            TBtnUndo->click();
    });
    connect(m_register, &ShelfRegister::undoChanged, this, &TfrmSpShelfAssign::showUndoHistory);
    connect(m_register, &ShelfRegister::undone, this,
            [this](const QString &description) { setHint(QStringLiteral("已撤销：") + description); });
    showUndoHistory();
}

void TfrmSpShelfAssign::showUndoHistory()
{
    const UndoHistory &history = m_register->undoHistory();
    const QString tip = history.isEmpty() ? QStringLiteral("没有可撤销的操作") : history.newest().toolTip();
    TBtnUndo->setEnabled(!history.isEmpty());
    TBtnUndo->setToolTip(tip);
    TBtnUndo->setAccessibleDescription(tip);
    // Choosing an older change undoes it and every change after it, newest first: once the
    // menu's own step is over, since undoing builds the menu anew.
    UndoMenu->clear();
    for (int i = 0; i < history.size(); ++i) {
        QAction *item = UndoMenu->addAction(history.at(i).description());
        connect(item, &QAction::triggered, this, [this, i] { guarded([this, i] { commands::Undo(*this, i + 1); }); },
                Qt::QueuedConnection);
    }
}

void TfrmSpShelfAssign::takeDestroyCallback()
{
    if (PendingDestroyCallback()) {
        m_destroyCallback = PendingDestroyCallback();
        PendingDestroyCallback() = nullptr;
    }
}

void TfrmSpShelfAssign::FormShow()
{
    TfrmTemplateFX::FormShow();
    takeDestroyCallback();
    m_userCode = ReadHostShareField(kUserCodeOffset, kUserCodeWidth);
    // A failed read is shown, and the window goes on with the values it has.
    RunOperation(&LoadSystemParams, QStringLiteral("系统参数读错误!"));
    m_register->setPriceFormat(ShelfRegister::PriceFormat(SystemParams().Rprecision));
    TBtnRpt->setEnabled(m_userCode.toUpper() == ReportDesignUserCode().toUpper() && SystemParams().PrintRpt == 1);
    followDepartmentColumn(); // as the user's layout left it
    OpenLists();
}

void TfrmSpShelfAssign::FormClose()
{
    if (currentWindow == this)
        currentWindow = nullptr;
}

void TfrmSpShelfAssign::OpenLists()
{
    m_register->reread();
}

void TfrmSpShelfAssign::TBtnQueryClick()
{
    OpenLists();
}

namespace {
// What a button strip needs: its last button and a margin.
int stripWidth(const QWidget *strip)
{
    int right = 0;
    for (const QWidget *child : strip->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        right = qMax(right, child->geometry().right() + 1);
    return right + 9;
}
} // namespace

QSize TfrmSpShelfAssign::firstOpeningSize(const QSize &room)
{
    // Wide enough for every column of both grids, each pane as wide as its grid needs: the
    // panes are given those widths' shares of the splitter here.
    const int left = qMax(GridFullWidth(DBGrid1), stripWidth(Panel3));
    const int right = qMax(GridFullWidth(DBGrid2), stripWidth(Panel4));
    plat::SplitterShares::setShares(Splitter1, {double(left) / (left + right), double(right) / (left + right)});
    const int frame = 2 * style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    const QSize designed = TfrmTemplateFX::firstOpeningSize(room);
    const int width = qMax(designed.width(), left + right + Splitter1->handleWidth() + frame);
    // As tall as four fifths of the area, never less than designed.
    const int height = room.isValid() ? qMax(designed.height(), room.height() * 4 / 5) : designed.height();
    return {width, height};
}

QString TfrmSpShelfAssign::hintText() const
{
    return m_hint->text();
}

void TfrmSpShelfAssign::pmnuExpExcelClick()
{
    const GridExported done = exportLastGrid();
    if (done.rows >= 0)
        setHint(QStringLiteral("已输出%1行到%2").arg(done.rows).arg(QFileInfo(done.path).fileName()));
}

QString TfrmSpShelfAssign::exportSheetName(const plat::DbGrid *grid) const
{
    if (grid == DBGrid2)
        return QStringLiteral("货架%1的商品").arg(m_register->currentShelfCode());
    return QStringLiteral("货架");
}

void TfrmSpShelfAssign::followDepartmentColumn()
{
    const int column = DBGrid1->listModel()->columnCount() - 1; // 部门名称
    m_register->setDepartmentNamesShown(column >= 0 && DBGrid1->isColumnVisible(column));
}

void TfrmSpShelfAssign::setHint(const QString &text)
{
    m_hint->setText(text);
    m_hintShelf = m_register->currentShelfCode();
}

void TfrmSpShelfAssign::followOutcomes()
{
    // What an action did, in the hint panel: the register tells after it has committed.
    connect(m_register, &ShelfRegister::goodsAdded, this, [this](const QString &shelf, int added, int skipped, int missing) {
        QString text = QStringLiteral("已向货架%1增加商品%2种").arg(shelf).arg(added);
        if (skipped > 0)
            text += QStringLiteral("，跳过已在货架上的商品%1种").arg(skipped);
        if (missing > 0) // removed from the catalogue since the search
            text += QStringLiteral("，%1种商品已不在商品资料中").arg(missing);
        setHint(text);
    });
    connect(m_register, &ShelfRegister::goodsRemoved, this, [this](const QString &shelf, int removed) {
        setHint(QStringLiteral("已从货架%1删除商品%2种").arg(shelf).arg(removed));
    });
    connect(m_register, &ShelfRegister::shelfDeleted, this, [this](const QString &shelf, int goods) {
        setHint(goods > 0 ? QStringLiteral("已删除货架%1及其商品%2种").arg(shelf).arg(goods)
                          : QStringLiteral("已删除货架%1").arg(shelf));
    });
    // A failure is told by its box; nothing of an earlier outcome stays to be read as its.
    connect(m_register, &ShelfRegister::operationFailed, this, [this] { setHint(QString()); });
    connect(SourceShelf, &plat::DataSource::dataChanged, this, [this] { shelvesChanged(); });
}

void TfrmSpShelfAssign::shelvesChanged()
{
    // The hint is about the shelf it was given on.
    if (!m_hint->text().isEmpty() && m_register->currentShelfCode() != m_hintShelf)
        m_hint->clear();
}

TfrmSpShelfAssign *CreateSpShelfAssign(plat::Application *owner)
{
    // Built inside the area's viewport: adding it then moves no widget tree to a new parent.
    QMdiArea *area = owner ? owner->mdiArea() : nullptr;
    auto *window = new TfrmSpShelfAssign(area ? area->viewport() : nullptr);
    if (owner) {
        owner->own(window);
        if (area && !area->subWindowList().contains(window))
            area->addSubWindow(window);
    }
    window->show();
    return window;
}

} // namespace vorbel
