/*
 * Shows a check box for each column that GridColumnsOf lists and writes the choice back to the
 * grid when the user confirms. The constructor only reads the grid; btnOKClick is the one place
 * that changes it, so cancelling leaves the columns as they were. The position of a box in
 * chkColumns doubles as the column index on the way back, which ties the two methods together.
 */
#include "column_dialog.h"

#include "tool_dialog.h"
#include "tool_text.h"

#include "platform/application.h"
#include "platform/db_grid.h"
#include "platform/enter_as_tab.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace brenlo {

ColumnDialog::ColumnDialog(plat::DbGrid &grid, plat::Application *application, QWidget *parent)
    : QDialog(parent), m_grid(grid), m_application(application)
{
    SetUpToolDialog(*this, text("frmSelColumn"), GridToolCaption(text("选择列"), grid));

    auto *box = new QGroupBox(text("显示的列"), this);
    auto *boxLayout = new QVBoxLayout(box);
    QWidget *previous = nullptr;
    for (const GridColumnInfo &c : GridColumnsOf(grid)) {
        auto *check = new QCheckBox(c.title, box);
        check->setObjectName(text("chkColumn") + QString::number(c.column));
        check->setChecked(c.visible);
        boxLayout->addWidget(check);
        // btnOKClick passes the position in this list as the column index, so the list needs one
        // box per grid column, hidden ones included, with none skipped.
        chkColumns << check;
        if (previous)
            setTabOrder(previous, check);
        previous = check;
    }

    btnOK = new QPushButton(text("确定"), this);
    btnOK->setObjectName(text("btnOK"));
    btnCancel = new QPushButton(text("取消"), this);
    btnCancel->setObjectName(text("btnCancel"));
    if (previous)
        setTabOrder(previous, btnOK);
    setTabOrder(btnOK, btnCancel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    plat::EnterAsTab::install(this);
    if (!chkColumns.isEmpty())
        chkColumns.first()->setFocus();
}

void ColumnDialog::btnOKClick()
{
    bool any = false;
    for (const QCheckBox *check : std::as_const(chkColumns))
        any = any || check->isChecked();
    // With no boxes at all there is nothing to insist on: an empty list falls through and the
    // dialog closes as accepted.
    if (!any && !chkColumns.isEmpty()) {
        ShowToolMessage(m_application, text("至少要显示一列！"), plat::MB_ICONINFORMATION);
        chkColumns.first()->setFocus();
        return;
    }
    for (int c = 0; c < chkColumns.size(); ++c)
        m_grid.setColumnVisible(c, chkColumns.at(c)->isChecked());
    accept();
}

} // namespace brenlo
