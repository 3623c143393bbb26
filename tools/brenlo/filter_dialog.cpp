#include "filter_dialog.h"

#include "tool_dialog.h"
#include "tool_text.h"

#include "platform/data_list.h"
#include "platform/db_grid.h"
#include "platform/enter_as_tab.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace brenlo {
namespace {
// The operators in the order the drop-down offers them.
const FilterOperator kOperators[] = {FilterOperator::Equal, FilterOperator::NotEqual, FilterOperator::Greater,
                                     FilterOperator::GreaterOrEqual, FilterOperator::Less,
                                     FilterOperator::LessOrEqual, FilterOperator::BeginsWith};

QString operatorCaption(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Equal: return text("=");
    case FilterOperator::NotEqual: return text("<>");
    case FilterOperator::Greater: return text(">");
    case FilterOperator::GreaterOrEqual: return text(">=");
    case FilterOperator::Less: return text("<");
    case FilterOperator::LessOrEqual: return text("<=");
    case FilterOperator::BeginsWith: return text("以…开头");
    }
    return QString();
}
} // namespace

FilterDialog::FilterDialog(const plat::DbGrid &grid, QWidget *parent) : QDialog(parent)
{
    SetUpToolDialog(*this, text("frmGridFilter"), text("过滤"));

    auto *form = new QGridLayout;
    auto *fieldHeading = new QLabel(text("字段"), this);
    auto *opHeading = new QLabel(text("运算"), this);
    auto *valueHeading = new QLabel(text("值"), this);
    form->addWidget(fieldHeading, 0, 2);
    form->addWidget(opHeading, 0, 3);
    form->addWidget(valueHeading, 0, 4);

    const QList<GridColumnInfo> columns = GridColumnsOf(grid);
    QWidget *previous = nullptr;
    const auto chain = [this, &previous](QWidget *w) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    };
    for (int i = 0; i < kRows; ++i) {
        ConditionRow &row = rows[i];
        const QString number = QString::number(i + 1);
        const QString rowName = text("条件") + number;
        if (i > 0) {
            row.join = new QComboBox(this);
            row.join->setObjectName(text("cbxJoin") + number);
            row.join->addItem(text("并且"), int(FilterJoin::And));
            row.join->addItem(text("或者"), int(FilterJoin::Or));
            row.join->setAccessibleName(rowName + text("的连接"));
            form->addWidget(row.join, i + 1, 0);
            chain(row.join);
        }
        auto *label = new QLabel(rowName + text(":"), this);
        row.field = new QComboBox(this);
        row.field->setObjectName(text("cbxField") + number);
        row.field->addItem(QString(), QString()); // the row is not used
        for (const GridColumnInfo &c : columns)
            if (c.visible)
                row.field->addItem(c.title, c.field);
        label->setBuddy(row.field);
        row.op = new QComboBox(this);
        row.op->setObjectName(text("cbxOperator") + number);
        for (const FilterOperator op : kOperators)
            row.op->addItem(operatorCaption(op), int(op));
        row.op->setAccessibleName(rowName + text("的运算"));
        row.value = new QLineEdit(this);
        row.value->setObjectName(text("edtValue") + number);
        row.value->setAccessibleName(rowName + text("的值"));
        form->addWidget(label, i + 1, 1);
        form->addWidget(row.field, i + 1, 2);
        form->addWidget(row.op, i + 1, 3);
        form->addWidget(row.value, i + 1, 4);
        chain(row.field);
        chain(row.op);
        chain(row.value);

        if (row.join)
            connect(row.join, &QComboBox::currentIndexChanged, this, [this] { rowsChanged(); });
        connect(row.field, &QComboBox::currentIndexChanged, this, [this] { rowsChanged(); });
        connect(row.op, &QComboBox::currentIndexChanged, this, [this] { rowsChanged(); });
        connect(row.value, &QLineEdit::textEdited, this, [this] { rowsChanged(); });
    }
    form->setColumnMinimumWidth(2, 110);
    form->setColumnMinimumWidth(4, 120);

    edtExpression = new QLineEdit(this);
    edtExpression->setObjectName(text("edtExpression"));
    auto *expressionLabel = new QLabel(text("过滤条件:"), this);
    expressionLabel->setBuddy(edtExpression);
    const plat::DataList *list = grid.dataList();
    if (list && list->isFiltered())
        edtExpression->setText(list->filter());
    chain(edtExpression);

    btnOK = new QPushButton(text("确定"), this);
    btnOK->setObjectName(text("btnOK"));
    btnClear = new QPushButton(text("清除过滤"), this);
    btnClear->setObjectName(text("btnClear"));
    btnCancel = new QPushButton(text("取消"), this);
    btnCancel->setObjectName(text("btnCancel"));
    chain(btnOK);
    chain(btnClear);
    chain(btnCancel);

    auto *expression = new QHBoxLayout;
    expression->addWidget(expressionLabel);
    expression->addWidget(edtExpression, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClear);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(expression);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOK, &QPushButton::clicked, this, [this] { finish(edtExpression->text().trimmed()); });
    connect(btnClear, &QPushButton::clicked, this, [this] { finish(QString()); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    plat::EnterAsTab::install(this);
    rows[0].field->setFocus();
}

QList<FilterCondition> FilterDialog::conditions() const
{
    QList<FilterCondition> out;
    for (const ConditionRow &row : rows) {
        FilterCondition c;
        c.field = row.field->currentData().toString();
        c.op = FilterOperator(row.op->currentData().toInt());
        c.value = row.value->text();
        c.join = row.join ? FilterJoin(row.join->currentData().toInt()) : FilterJoin::And;
        out << c;
    }
    return out;
}

void FilterDialog::rowsChanged()
{
    edtExpression->setText(BuildFilterExpression(conditions()));
}

void FilterDialog::finish(const QString &expression)
{
    m_result = text("F|") + expression;
    accept();
}

} // namespace brenlo
