/*
 * Shows what a shelf check found as a tree of three groups, lets the user tick the differences to
 * put right, and hands the ticked ones to the shelf register in one call. The tree is filled once
 * from the check; after that its ticks decide everything, and one routine turns them into a
 * ShelfCheckFix for both the summary line and the execute button. Rows are matched to the check's
 * goods by position, so the check may be reloaded only when the dialog is about to close. An
 * outcome value beside accept or reject records how it ended.
 */
#include "check_diff_dialog.h"

#include "check_group_model.h"
#include "shelf_check.h"

#include "common/failure_report.h"
#include "common/message_boxes.h"
#include "common/window_font.h"
#include "platform/enter_as_tab.h"
#include "host_link/current_application.h"
#include "platform/error.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vorbel {
namespace {

QTreeWidgetItem *groupItem(QTreeWidget *tree, const QString &text)
{
    auto *item = new QTreeWidgetItem(tree, {text});
    // Spanning and expanding act through the view, so the item must already be in the tree, as its
    // constructor's parent argument ensures.
    item->setFirstColumnSpanned(true);
    item->setExpanded(true);
    QFont bold = item->font(0);
    bold.setBold(true);
    item->setFont(0, bold);
    return item;
}

// Fills the four text columns only. The move column stays without a check state, and so without a
// box, unless build() gives the row one.
QTreeWidgetItem *goodsItem(QTreeWidgetItem *group, const CheckGoods &goods)
{
    return new QTreeWidgetItem(group, {goods.inCode, goods.fname, goods.barcode,
                                       CheckGroupModel::goodsText(goods, QStringLiteral("Shelves"))});
}

// A group the user may act on gets check boxes for itself and each row; without the right its
// rows stay unticked and disabled, and the group says why.
void setActionable(QTreeWidgetItem *group, bool allowed, const QString &noRight)
{
    if (!allowed) {
        group->setText(0, group->text(0) + QStringLiteral("——") + noRight);
        group->setToolTip(0, noRight);
        group->setFlags(group->flags() & ~Qt::ItemIsEnabled);
        for (int i = 0; i < group->childCount(); ++i)
            group->child(i)->setFlags(group->child(i)->flags() & ~Qt::ItemIsEnabled);
        return;
    }
    // An empty group gets no check box: its state is derived from its rows, and there are none.
    if (group->childCount() == 0)
        return;
    // With auto-tristate the group's box follows its rows (partly ticked when they differ), and
    // ticking the group ticks or clears them all. Hence no state is set on the group itself.
    group->setFlags(group->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    for (int i = 0; i < group->childCount(); ++i) {
        QTreeWidgetItem *row = group->child(i);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(TfrmCheckDiff::ColCode, Qt::Checked);
    }
}

} // namespace

// The check and the register are used until the dialog closes, so both must outlive it; the check
// is read at once and must not be null.
TfrmCheckDiff::TfrmCheckDiff(ShelfCheck *check, ShelfRegister *shelves, const GrantCopy &grant, QWidget *parent)
    : QDialog(parent), m_check(check), m_register(shelves), m_grant(grant)
{
    setObjectName(QStringLiteral("frmCheckDiff"));
    setWindowTitle(QStringLiteral("盘点差异－%1").arg(check->shelfCode()));
    setFont(WindowFont(14));
    resize(760, 480);
    build();
    plat::EnterAsTab::install(this); // Enter moves on, as in every dialog
}

void TfrmCheckDiff::build()
{
    auto *column = new QVBoxLayout(this);
    treeDiff = new QTreeWidget(this);
    treeDiff->setObjectName(QStringLiteral("treeDiff"));
    treeDiff->setHeaderLabels({QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("商品条码"),
                               QStringLiteral("所在货架"), QStringLiteral("从原货架移走")});
    treeDiff->header()->resizeSection(ColCode, 170);
    treeDiff->header()->resizeSection(ColName, 180);
    column->addWidget(treeDiff, 1);

    const int missing = m_check->count(CheckGroup::Missing);
    const int foreign = m_check->count(CheckGroup::Foreign);
    const int unknown = m_check->count(CheckGroup::Unknown);
    itemRemove = groupItem(treeDiff, QStringLiteral("从本货架移除未扫到的商品（%1种）").arg(missing));
    for (int r = 0; r < missing; ++r)
        goodsItem(itemRemove, m_check->goodsAt(CheckGroup::Missing, r));
    itemAdd = groupItem(treeDiff, QStringLiteral("将不属于本货架的商品增加到本货架（%1种）").arg(foreign));
    for (int r = 0; r < foreign; ++r) {
        QTreeWidgetItem *row = goodsItem(itemAdd, m_check->goodsAt(CheckGroup::Foreign, r));
        // Only goods registered on another shelf can be moved, so the other rows show no box in
        // this column.
        if (m_check->isOnOtherShelf(r) && m_grant.addRight()) {
            // Moved only when the user says so: by default the goods stays on its shelf too.
            row->setCheckState(ColMove, Qt::Unchecked);
        }
    }
    itemUnknown = groupItem(treeDiff, QStringLiteral("未知条码（%1个，不能增加）").arg(unknown));
    for (int r = 0; r < unknown; ++r)
        new QTreeWidgetItem(itemUnknown, {m_check->unknownAt(r).code});
    itemUnknown->setFlags(itemUnknown->flags() & ~Qt::ItemIsUserCheckable);
    setActionable(itemRemove, m_grant.deleteRight(), QStringLiteral("该用户无删除权限，不能移除"));
    setActionable(itemAdd, m_grant.addRight(), QStringLiteral("该用户无增加权限，不能增加或移走"));
    for (QTreeWidgetItem *group : {itemRemove, itemAdd, itemUnknown})
        group->setExpanded(true);

    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    column->addWidget(lblSummary);
    auto *buttons = new QHBoxLayout;
    btnExecute = new QPushButton(QStringLiteral("执行&E"), this);
    btnExecute->setObjectName(QStringLiteral("btnExecute"));
    btnCancel = new QPushButton(QStringLiteral("取消&C"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Push buttons in a QDialog are auto-default; left so, Enter could press one instead of moving
    // the focus.
    for (QPushButton *b : {btnExecute, btnCancel})
        b->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(btnExecute);
    buttons->addWidget(btnCancel);
    column->addLayout(buttons);

    // Connected only after the tree is filled and the label exists, so the ticks set while
    // building do not run the summary; the call below computes it the first time.
    connect(treeDiff, &QTreeWidget::itemChanged, this, [this] { updateSummary(); });
    connect(btnExecute, &QPushButton::clicked, this, [this] { guarded([this] { btnExecuteClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    updateSummary();
}

// Reads the ticks afresh on each call and changes nothing, so the summary and the execution cannot
// disagree about the same ticks.
ShelfCheckFix TfrmCheckDiff::plan() const
{
    ShelfCheckFix fix;
    fix.shelfCode = m_check->shelfCode();
    fix.expected = m_check->expectedCodes();
    const auto ticked = [](const QTreeWidgetItem *row, int column) {
        // A column without a check state reads as Unchecked, so rows that have no move box need no
        // test of their own.
        return (row->flags() & Qt::ItemIsEnabled) && row->checkState(column) == Qt::Checked;
    };
    if (m_grant.deleteRight())
        for (int r = 0; r < itemRemove->childCount(); ++r)
            if (ticked(itemRemove->child(r), ColCode))
                fix.remove << itemRemove->child(r)->text(ColCode);
    if (m_grant.addRight()) {
        for (int r = 0; r < itemAdd->childCount(); ++r) {
            const QTreeWidgetItem *row = itemAdd->child(r);
            // A move is part of an add: with the code unticked, a ticked move box is ignored.
            if (!ticked(row, ColCode))
                continue;
            fix.add << row->text(ColCode);
            if (ticked(row, ColMove)) {
                fix.move << row->text(ColCode);
                // Row r is still goods r of the check because the tree is never sorted. Goods 1001
                // on shelves A1 and B2 gives one entry in move, but "A1|1001" and "B2|1001" in
                // moveRows.
                for (const QString &shelf : m_check->goodsAt(CheckGroup::Foreign, r).shelves)
                    fix.moveRows << shelf + QLatin1Char('|') + row->text(ColCode);
            }
        }
    }
    return fix;
}

void TfrmCheckDiff::updateSummary()
{
    const ShelfCheckFix fix = plan();
    if (itemRemove->childCount() == 0 && itemAdd->childCount() == 0 && itemUnknown->childCount() == 0) {
        lblSummary->setText(QStringLiteral("盘点结果与登记一致，无需修改。"));
        return;
    }
    // Moves are counted in goods, not shelves, and are included in the adds: two adds, one of them
    // moved off two shelves, read 增加2种 and 移走1种.
    lblSummary->setText(QStringLiteral("将移除%1种，增加%2种，其中从原货架移走%3种。")
                            .arg(fix.remove.size())
                            .arg(fix.add.size())
                            .arg(fix.move.size()));
}

void TfrmCheckDiff::btnExecuteClick()
{
    // Taken before the question is asked, so what the user confirms is what is sent.
    const ShelfCheckFix fix = plan();
    if (fix.isEmpty()) {
        if (!ConfirmBox(QStringLiteral("确定结束货架%1的盘点，不修改货架吗？").arg(fix.shelfCode)))
            return;
        // Ending the check without changes also counts as Fixed, though the register is not
        // called.
        m_outcome = Outcome::Fixed;
        accept();
        return;
    }
    if (!ConfirmBox(QStringLiteral("确定按盘点结果修改货架%1吗？").arg(fix.shelfCode), 0, lblSummary->text()))
        return;
    try {
        m_register->fixShelfCheck(fix);
    } catch (...) {
        // The first line says what happened, the rest what it met (the server's own words).
        const QString message = plat::messageOf(std::current_exception());
        // A message "A\nB\nC" shows A as the text and "B\nC" as the detail; a single line leaves
        // the detail empty.
        ShowMessageBox(message.section(QLatin1Char('\n'), 0, 0), plat::MB_ICONWARNING,
                       message.section(QLatin1Char('\n'), 1));
        // The scans sorted again against the shelf as it is now.
        try {
            m_check->reload();
        } catch (...) {
            ErrorBox(QStringLiteral("操作失败！") + plat::messageOf(std::current_exception()));
        }
        // The rows no longer match the reloaded check, so the dialog closes instead of offering
        // them again.
        m_outcome = Outcome::Reloaded;
        reject();
        return;
    }
    m_outcome = Outcome::Fixed;
    accept();
}

} // namespace vorbel
