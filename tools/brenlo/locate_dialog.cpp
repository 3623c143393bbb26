/*
 * Collects a column, a search value and two flags, and packs the answers into one string separated
 * by "|". The constructor fills the field list from the grid and connects both search buttons to
 * finish(), which differs between them only in the leading letter. finish() stores the string
 * before it accepts, so resultText() stays empty when the user cancels. The grid is read during
 * construction only; no reference to it is kept.
 */
#include "locate_dialog.h"

#include "tool_dialog.h"
#include "tool_text.h"

#include "platform/db_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>

namespace brenlo {

LocateDialog::LocateDialog(const plat::DbGrid &grid, QWidget *parent) : QDialog(parent)
{
    SetUpToolDialog(*this, text("frmGridLocate"), GridToolCaption(text("定位"), grid));

    cbxField = new QComboBox(this);
    cbxField->setObjectName(text("cbxField"));
    const QString current = CurrentGridField(grid);
    for (const GridColumnInfo &c : GridColumnsOf(grid)) {
        if (!c.visible)
            continue;
        // The user sees the title, while the field name travels as item data, so finish() reports
        // the right field even when two columns share a title.
        cbxField->addItem(c.title, c.field);
        // Hidden columns are skipped, so a position in the list can differ from the grid column:
        // with column 0 hidden, column 1 becomes item 0. The item just added is therefore count()
        // - 1. When the current column is hidden nothing matches, and the first item stays
        // selected.
        if (c.field == current)
            cbxField->setCurrentIndex(cbxField->count() - 1);
    }
    auto *fieldLabel = new QLabel(text("字段:"), this);
    fieldLabel->setBuddy(cbxField);

    edtValue = new QLineEdit(this);
    edtValue->setObjectName(text("edtValue"));
    // The result separates its parts by "|": a value cannot carry one.
    edtValue->setValidator(new QRegularExpressionValidator(QRegularExpression(text("[^|]*")), edtValue));
    auto *valueLabel = new QLabel(text("查找值:"), this);
    valueLabel->setBuddy(edtValue);

    chkCase = new QCheckBox(text("区分大小写"), this);
    chkCase->setObjectName(text("chkCase"));
    chkPartial = new QCheckBox(text("部分匹配"), this);
    chkPartial->setObjectName(text("chkPartial"));
    chkPartial->setChecked(true);

    btnOK = new QPushButton(text("确定"), this);
    btnOK->setObjectName(text("btnOK"));
    // Without a visible column there is no field to search, so both search buttons stay disabled
    // and the dialog can only be cancelled.
    btnOK->setEnabled(cbxField->count() > 0);
    btnNext = new QPushButton(text("查找下一个"), this);
    btnNext->setObjectName(text("btnNext"));
    btnNext->setEnabled(cbxField->count() > 0);
    btnNext->setToolTip(text("F3"));
    btnCancel = new QPushButton(text("取消"), this);
    btnCancel->setObjectName(text("btnCancel"));

    auto *form = new QGridLayout;
    form->addWidget(fieldLabel, 0, 0);
    form->addWidget(cbxField, 0, 1, 1, 2);
    form->addWidget(valueLabel, 1, 0);
    form->addWidget(edtValue, 1, 1, 1, 2);
    form->addWidget(chkCase, 2, 1);
    form->addWidget(chkPartial, 2, 2);
    form->setColumnMinimumWidth(1, 110);
    form->setColumnMinimumWidth(2, 110);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(cbxField, edtValue);
    setTabOrder(edtValue, chkCase);
    setTabOrder(chkCase, chkPartial);
    setTabOrder(chkPartial, btnOK);
    setTabOrder(btnOK, btnNext);
    setTabOrder(btnNext, btnCancel);

    connect(btnOK, &QPushButton::clicked, this, [this] { finish("L"); });
    connect(btnNext, &QPushButton::clicked, this, [this] { finish("N"); });
    auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    // F3 goes through the button, so it obeys the same enabled state as a click and ends in the
    // same finish("N").
    connect(f3, &QShortcut::activated, btnNext, [this] {
        if (btnNext->isEnabled())
            btnNext->click();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // One value to type: Enter finds it (Tab moves on).
    btnOK->setDefault(true);
    edtValue->setFocus();
}

void LocateDialog::finish(const char *lead)
{
    const auto flag = [](bool on) { return on ? text("1") : text("0"); };
    // With lead "L", field NAME, value abc, case off and partial on this gives "L|NAME|abc|0|1".
    // An empty value passes the validator and leaves an empty third part.
    m_result = QStringList{text(lead), cbxField->currentData().toString(), edtValue->text(),
                           flag(chkCase->isChecked()), flag(chkPartial->isChecked())}
                   .join(QLatin1Char('|'));
    accept();
}

} // namespace brenlo
