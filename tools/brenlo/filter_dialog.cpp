/*
 * Lets the user put together a filter from condition rows and hands it back as text; setting it on
 * the list is left to the caller. The constructor builds the rows and refills them from properties
 * on the grid when these still match the list's filter. Each change runs through rowsChanged,
 * which marks the rows as the source of the filter and refreshes the wording. Until then
 * expression() returns the filter the list already had. OK checks the values first, then finish
 * stores the rows on the grid, sets the result and closes; clearing goes straight to finish.
 */
#include "filter_dialog.h"

#include "tool_dialog.h"
#include "tool_text.h"

#include "platform/application.h"
#include "platform/data_list.h"
#include "platform/db_grid.h"
#include "platform/enter_as_tab.h"
#include "platform/filter_expression.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVariant>

namespace brenlo {
namespace {
// The operators in the order the drop-down offers them.
const FilterOperator kOperators[] = {FilterOperator::Equal, FilterOperator::NotEqual, FilterOperator::Greater,
                                     FilterOperator::GreaterOrEqual, FilterOperator::Less,
                                     FilterOperator::LessOrEqual, FilterOperator::BeginsWith};

// These are the words of the drop-down, not filter syntax: BeginsWith has a caption of its own
// here, while the expression writes it as "=" with a trailing "*".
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

// Where the dialog keeps the rows it filtered by: on the grid, as plain values, so that they
// outlive the library, which is unloaded after every call.
const char *const kRowsProperty = "brenloFilterRows";
// The expression that the stored rows produced. It is compared with the list's filter on opening,
// so rows left over from a filter that was since replaced are not shown.
const char *const kExpressionProperty = "brenloFilterExpression";
} // namespace

FilterDialog::FilterDialog(plat::DbGrid &grid, plat::Application *application, QWidget *parent)
    : QDialog(parent), m_grid(grid), m_application(application)
{
    SetUpToolDialog(*this, text("frmGridFilter"), GridToolCaption(text("过滤"), grid));

    auto *form = new QGridLayout;
    auto *fieldHeading = new QLabel(text("字段"), this);
    auto *opHeading = new QLabel(text("运算"), this);
    auto *valueHeading = new QLabel(text("值"), this);
    form->addWidget(fieldHeading, 0, 2);
    form->addWidget(opHeading, 0, 3);
    form->addWidget(valueHeading, 0, 4);

    const QList<GridColumnInfo> columns = GridColumnsOf(grid);
    QWidget *previous = nullptr;
    // Links each widget behind the one passed before it, so the order of the chain calls is the
    // Tab order; a new control must be chained at its place in that order.
    const auto chain = [this, &previous](QWidget *w) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    };
    for (int i = 0; i < kRows; ++i) {
        ConditionRow &row = rows[i];
        const QString number = QString::number(i + 1);
        const QString rowName = text("条件") + number;
        // The first row has nothing before it to join, so its join stays null and code that walks
        // the rows has to test for that.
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
        // The title is what the user sees; the field name travels as item data and is what
        // conditions() reads back.
        for (const GridColumnInfo &c : columns)
            if (c.visible)
                row.field->addItem(c.title, c.field);
        label->setBuddy(row.field);
        row.op = new QComboBox(this);
        row.op->setObjectName(text("cbxOperator") + number);
        // The operator is kept as item data and looked up by it, so the order in kOperators can
        // change without altering what a stored row means.
        for (const FilterOperator op : kOperators)
            row.op->addItem(operatorCaption(op), int(op));
        row.op->setAccessibleName(rowName + text("的运算"));
        row.value = new QLineEdit(this);
        row.value->setObjectName(text("edtValue") + number);
        row.value->setAccessibleName(rowName + text("的值"));
        // Enter after a value filters (Tab, or Enter elsewhere, moves on).
        plat::EnterAsTab::letConfirm(row.value);
        form->addWidget(label, i + 1, 1);
        form->addWidget(row.field, i + 1, 2);
        form->addWidget(row.op, i + 1, 3);
        form->addWidget(row.value, i + 1, 4);
        chain(row.field);
        chain(row.op);
        chain(row.value);

        // Connected only once the row's boxes are filled: the first item added to an empty combo
        // box changes its index, and rowsChanged would then run while later rows and lblExpression
        // are still null.
        if (row.join)
            connect(row.join, &QComboBox::currentIndexChanged, this, [this] { rowsChanged(); });
        connect(row.field, &QComboBox::currentIndexChanged, this, [this] { rowsChanged(); });
        connect(row.op, &QComboBox::currentIndexChanged, this, [this] { rowsChanged(); });
        connect(row.value, &QLineEdit::textEdited, this, [this] { rowsChanged(); });
    }
    form->setColumnMinimumWidth(2, 110);
    form->setColumnMinimumWidth(4, 120);

    auto *expressionLabel = new QLabel(text("过滤条件:"), this);
    lblExpression = new QLabel(this);
    lblExpression->setObjectName(text("lblExpression"));
    lblExpression->setAccessibleName(text("过滤条件"));
    lblExpression->setWordWrap(true);
    lblExpression->setMinimumWidth(320);
    // Values typed by the user appear in this label; as plain text, a value such as <b> is shown
    // literally instead of being taken as markup.
    lblExpression->setTextFormat(Qt::PlainText);
    const plat::DataList *list = grid.dataList();
    // A filter text that the list holds but has switched off counts as no filter, and m_listFilter
    // stays empty.
    if (list && list->isFiltered())
        m_listFilter = list->filter();
    // The rows this dialog filtered by, when the list still has that filter.
    const QVariantList stored = grid.property(kRowsProperty).toList();
    if (!m_listFilter.isEmpty() && grid.property(kExpressionProperty).toString() == m_listFilter) {
        for (int i = 0; i < kRows && i < stored.size(); ++i) {
            const QVariantList row = stored.at(i).toList();
            // An entry that does not have the four values finish writes is passed over, and its
            // row keeps the defaults.
            if (row.size() != 4)
                continue;
            ConditionRow &r = rows[i];
            // Setting an index from code also emits currentIndexChanged; unblocked, it would
            // redraw the wording for a half-restored set of rows. The one showExpression call at
            // the end of the constructor covers them all.
            const QSignalBlocker b1(r.field), b2(r.op), b3(r.value);
            // findData returns -1 for a value that is not offered; qMax turns that into the first
            // entry, which for the field box is the blank one.
            r.field->setCurrentIndex(qMax(0, r.field->findData(row.at(0).toString())));
            r.op->setCurrentIndex(qMax(0, r.op->findData(row.at(1).toInt())));
            r.value->setText(row.at(2).toString());
            if (r.join) {
                const QSignalBlocker b4(r.join);
                r.join->setCurrentIndex(qMax(0, r.join->findData(row.at(3).toInt())));
            }
        }
        // The restored rows now stand for the list's filter, so expression() builds from them
        // instead of returning m_listFilter.
        m_rowsHold = true;
    }

    btnOK = new QPushButton(text("确定"), this);
    btnOK->setObjectName(text("btnOK"));
    btnOK->setDefault(true);
    btnClear = new QPushButton(text("清除过滤"), this);
    btnClear->setObjectName(text("btnClear"));
    btnCancel = new QPushButton(text("取消"), this);
    btnCancel->setObjectName(text("btnCancel"));
    chain(btnOK);
    chain(btnClear);
    chain(btnCancel);

    auto *expression = new QHBoxLayout;
    expression->addWidget(expressionLabel);
    expression->addWidget(lblExpression, 1);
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

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // Clearing skips checkValues, so a bad value in a row cannot hold it up, and passes false so
    // that the stored rows are dropped.
    connect(btnClear, &QPushButton::clicked, this, [this] { finish(QString(), false); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    plat::EnterAsTab::install(this);
    showExpression();
    rows[0].field->setFocus();
}

// Returns an entry for each row, unused ones included with an empty field, which
// BuildFilterExpression skips. Because finish stores this same list, a gap between rows is still
// there when the dialog is reopened.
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

// While m_rowsHold is false the list's own filter comes back word for word, so pressing OK on an
// untouched dialog returns the filter that was already set, even one that the rows could not
// express.
QString FilterDialog::expression() const
{
    return m_rowsHold ? BuildFilterExpression(conditions()) : m_listFilter;
}

// Searches the hidden columns as well, since a filter set elsewhere may name a field that the
// drop-downs do not offer. A field without a column is shown by its own name.
QString FilterDialog::titleOf(const QString &field) const
{
    for (const GridColumnInfo &c : GridColumnsOf(m_grid))
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return c.title;
    return field;
}

void FilterDialog::rowsChanged()
{
    // Nothing sets this back to false: after the first change the list's earlier filter is no
    // longer returned, even if the rows are put back as they were.
    m_rowsHold = true;
    showExpression();
}

void FilterDialog::showExpression()
{
    QString words;
    try {
        words = plat::FilterExpression::parse(expression()).inWords([this](const QString &f) { return titleOf(f); });
    } catch (const std::exception &) {
        words.clear(); // the rows always make an expression that reads
    }
    lblExpression->setText(words.isEmpty() ? text("（不过滤，显示全部记录）") : words);
}

// Returns true when OK may go ahead. A filter taken over from the list is not checked, because the
// rows do not describe it.
bool FilterDialog::checkValues()
{
    const plat::DataList *list = m_grid.dataList();
    if (!list || !m_rowsHold)
        return true;
    for (const ConditionRow &row : rows) {
        const QString field = row.field->currentData().toString();
        const int index = field.isEmpty() ? -1 : list->fieldIndex(field);
        // BeginsWith is exempt because its literal ends in "*" and is no number anyway; rows
        // without a field and fields unknown to the list have no number column to check against.
        if (index < 0 || list->fieldDef(index).kind != plat::FieldKind::Number
            || FilterOperator(row.op->currentData().toInt()) == FilterOperator::BeginsWith)
            continue;
        bool number = false;
        row.value->text().trimmed().toDouble(&number);
        if (number)
            continue;
        ShowToolMessage(m_application, text("“") + row.field->currentText() + text("”是数值，请输入数字！"),
                        plat::MB_ICONINFORMATION);
        row.value->setFocus();
        row.value->selectAll();
        return false;
    }
    return true;
}

void FilterDialog::btnOKClick()
{
    if (!checkValues())
        return;
    finish(expression(), true);
}

void FilterDialog::finish(const QString &expression, bool keepRows)
{
    // Kept for the next opening (the bridge sets the expression on the list).
    QVariantList stored;
    if (keepRows && m_rowsHold) {
        // The order field, operator, value, join is the one the constructor reads back by
        // position, so both places must change together.
        for (const FilterCondition &c : conditions())
            stored << QVariant(QVariantList{c.field, int(c.op), c.value, int(c.join)});
    }
    // Setting an invalid QVariant removes a dynamic property. Both properties are written or
    // removed together, so the rows cannot be paired with another filter's expression.
    m_grid.setProperty(kRowsProperty, stored.isEmpty() ? QVariant() : QVariant(stored));
    m_grid.setProperty(kExpressionProperty, stored.isEmpty() ? QVariant() : QVariant(expression));
    // Set before accept(), since the caller reads resultText() as soon as exec() returns. After
    // clearing, the expression is empty and the result is just "F|", which differs from the empty
    // text of a cancelled dialog.
    m_result = text("F|") + expression;
    accept();
}

} // namespace brenlo
