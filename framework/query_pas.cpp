#include "query_pas.h"
#include "common/window_font.h"
#include "saved_search_menu.h"

#include "query_item_table.h"

#include "common/failure_report.h"
#include "common/html_help.h"
#include "common/message_boxes.h"
#include "platform/qt_translations.h"
#include "host_link/host_share_block.h"
#include "platform/application.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <memory>

namespace vorbel {
namespace {

// Lists with a fixed row height, as the dialog's lists have.
class RowHeightDelegate : public QStyledItemDelegate {
public:
    RowHeightDelegate(int height, QObject *parent) : QStyledItemDelegate(parent), m_height(height) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_height);
    }

private:
    int m_height;
};

QListWidget *makeList(const QString &name, int rowHeight, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    list->setItemDelegate(new RowHeightDelegate(rowHeight, list));
    list->setUniformItemSizes(true);
    return list;
}

// A column header: a 20-px teal strip whose label focuses the list under it.
QLabel *makeHeader(const QString &caption, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setFixedHeight(20);
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 128));
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    label->setBuddy(buddy);
    return label;
}

// Refills a list with nothing selected and no current row. The view would otherwise make its
// first row current when it first gets the focus, and the first arrow key would skip it.
void fillList(QListWidget *list, const QStringList &texts)
{
    list->clear();
    list->addItems(texts);
    list->setCurrentIndex(QModelIndex());
}

// The row of the selected entry, -1 when none is selected.
int selectedRow(const QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

bool isEnterKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

const QString kEnd = QStringLiteral("结束");
const QString kAnd = QStringLiteral("并且");
const QString kOr = QStringLiteral("或者");

} // namespace

namespace {
bool runQueryDialog(const QString &itemKey, QString &conditionText, const std::optional<QString> &startWith)
{
    // The dialog (and with it the catalogue query) goes on every path, also on an error.
    auto dialog = std::make_unique<TfrmQueryPAS>(itemKey);
    if (startWith)
        dialog->setStartSearch(*startWith);
    dialog->exec();
    conditionText = dialog->resultText();
    return dialog->executed();
}
} // namespace

bool ExecuteQueryPAS(const QString &itemKey, QString &conditionText)
{
    return runQueryDialog(itemKey, conditionText, std::nullopt);
}

bool ExecuteQueryPAS(const QString &itemKey, QString &conditionText, const QString &startWith)
{
    return runQueryDialog(itemKey, conditionText, startWith);
}

TfrmQueryPAS::TfrmQueryPAS(const QString &itemKey, QWidget *parent)
    : QDialog(parent), m_itemKey(itemKey)
{
    setObjectName(QStringLiteral("frmQueryPAS"));
    setWindowTitle(QStringLiteral("查询条件"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(WindowFont(14));
    plat::useLibraryLocale(this); // dates and numbers in the library's language
    buildWindow();
    InstallHelpKey(this);
    // The designed size, and the line of the whole condition under the lists.
    resize(503, 271 + lblCondition->height());
    setState(State::ChoosingItem);
}

TfrmQueryPAS::~TfrmQueryPAS()
{
    QryUser.close();
}

void TfrmQueryPAS::buildWindow()
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);

    // Three columns over a value strip.
    auto *leftPart = new QVBoxLayout;
    leftPart->setSpacing(0);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(1);

    ListBoxXM = makeList(QStringLiteral("ListBoxXM"), 16, this);
    ListBoxYS = makeList(QStringLiteral("ListBoxYS"), 16, this);
    ListBoxTJ = makeList(QStringLiteral("ListBoxTJ"), 14, this);
    ListBoxTJ->setSelectionMode(QAbstractItemView::NoSelection);

    auto addColumn = [&](const QString &caption, QListWidget *list, int width) {
        auto *column = new QVBoxLayout;
        column->setSpacing(0);
        column->addWidget(makeHeader(caption, list, this));
        column->addWidget(list);
        if (width > 0) {
            list->setFixedWidth(width);
            columns->addLayout(column);
        } else {
            columns->addLayout(column, 1);
        }
    };
    addColumn(QStringLiteral("查询项目(&X)"), ListBoxXM, 100);
    addColumn(QStringLiteral("运算符(&Y)"), ListBoxYS, 69);
    addColumn(QStringLiteral("查询条件(&T)"), ListBoxTJ, 0);
    leftPart->addLayout(columns, 1);

    // Under the lists, the whole condition as one line of words, grouped as it is read.
    lblCondition = new QLabel(this);
    lblCondition->setObjectName(QStringLiteral("lblCondition"));
    lblCondition->setAccessibleName(QStringLiteral("查询条件"));
    lblCondition->setTextFormat(Qt::PlainText);
    lblCondition->setWordWrap(true);
    lblCondition->setMargin(4);
    lblCondition->setFixedHeight(2 * lblCondition->fontMetrics().lineSpacing() + 10);
    lblCondition->setFrameShape(QFrame::StyledPanel);
    leftPart->addWidget(lblCondition);

    auto *strip = new QWidget(this);
    strip->setFixedHeight(36);
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(4, 0, 4, 0);
    edtValue = new QComboBox(strip);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    edtValue->setEditable(true);
    edtValue->setInsertPolicy(QComboBox::NoInsert);
    edtValue->setFixedWidth(123);
    auto *valueLabel = new QLabel(QStringLiteral("设定值(&S):"), strip);
    valueLabel->setBuddy(edtValue);

    // The date picker sits on the right end of the value box, so only its button shows. It
    // never takes the focus: picking a date hands the focus back to the value box.
    DatePicker1 = new QDateEdit(edtValue);
    DatePicker1->setObjectName(QStringLiteral("DatePicker1"));
    DatePicker1->setAccessibleName(QStringLiteral("选择日期"));
    DatePicker1->setCalendarPopup(true);
    DatePicker1->setFocusPolicy(Qt::NoFocus);
    DatePicker1->setDateRange(QDate(1753, 1, 1), QDate(9999, 12, 31));
    DatePicker1->setFixedWidth(20);
    DatePicker1->hide();

    ComboBoxL = new QComboBox(strip);
    ComboBoxL->setObjectName(QStringLiteral("ComboBoxL"));
    ComboBoxL->addItems(QueryConnectors());
    ComboBoxL->setCurrentIndex(-1);
    ComboBoxL->setFixedWidth(85);
    auto *connectorLabel = new QLabel(QStringLiteral("连接符(&L):"), strip);
    connectorLabel->setBuddy(ComboBoxL);

    stripLayout->addWidget(valueLabel);
    stripLayout->addWidget(edtValue);
    stripLayout->addSpacing(8);
    stripLayout->addWidget(connectorLabel);
    stripLayout->addWidget(ComboBoxL);
    stripLayout->addStretch(1);
    leftPart->addWidget(strip);
    outer->addLayout(leftPart, 1);

    // The side column.
    auto *side = new QWidget(this);
    side->setFixedWidth(115);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(4, 2, 4, 2);
    sideLayout->setSpacing(2); // room for the saved searches in the designed height
    chkBoxAll = new QCheckBox(QStringLiteral("查询全部"), side);
    chkBoxAll->setObjectName(QStringLiteral("chkBoxAll"));
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("执行&E"), side);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn4 = new QPushButton(QStringLiteral("清除条件&D"), side);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn2 = new QPushButton(QStringLiteral("取消&C"), side);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    RadioGroup1 = new QGroupBox(QStringLiteral("排序方式"), side);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    rbAscending = new QRadioButton(QStringLiteral("升序"), RadioGroup1);
    rbAscending->setObjectName(QStringLiteral("rbAscending"));
    rbDescending = new QRadioButton(QStringLiteral("降序"), RadioGroup1);
    rbDescending->setObjectName(QStringLiteral("rbDescending"));
    rbAscending->setChecked(true);
    auto *radioLayout = new QVBoxLayout(RadioGroup1);
    radioLayout->setContentsMargins(4, 2, 4, 2);
    radioLayout->addWidget(rbAscending);
    radioLayout->addWidget(rbDescending);
    ComboBoxIndex = new QComboBox(side);
    ComboBoxIndex->setObjectName(QStringLiteral("ComboBoxIndex"));
    auto *indexLabel = new QLabel(QStringLiteral("排序索引(&I):"), side);
    indexLabel->setBuddy(ComboBoxIndex);

    sideLayout->addWidget(chkBoxAll);
    sideLayout->addWidget(BitBtn1);
    sideLayout->addWidget(BitBtn4);
    sideLayout->addWidget(BitBtn2);
    sideLayout->addWidget(RadioGroup1);
    sideLayout->addWidget(indexLabel);
    sideLayout->addWidget(ComboBoxIndex);
    // Saved searches, below what composes one.
    SavedSearches = new SavedSearchMenu(side);
    SavedSearches->composed = [this]() -> std::optional<SavedSearch> {
        if (m_state != State::Ended) {
            InfoBox(QStringLiteral("请先用“结束”完成查询条件！"));
            ComboBoxL->setFocus();
            return std::nullopt;
        }
        return composedSearch();
    };
    SavedSearches->chosen = [this](const SavedSearch &search, const QString &caption) { loadSearch(search, caption); };
    SavedSearches->setFixedHeight(22);
    sideLayout->addWidget(SavedSearches);
    sideLayout->addStretch(1);
    outer->addWidget(side);

    fillList(ListBoxYS, QueryOperators());

    QWidget *order[] = {ListBoxTJ, ListBoxYS, ListBoxXM, edtValue, ComboBoxL, BitBtn1, BitBtn4,
                        BitBtn2, rbAscending, rbDescending, chkBoxAll, ComboBoxIndex};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    setTabOrder(ComboBoxIndex, SavedSearches);

    // Enter has its own meaning in the lists and moves on elsewhere; the value box's exits and
    // the date picker's place are watched too.
    for (QWidget *w : order)
        w->installEventFilter(this);
    edtValue->lineEdit()->installEventFilter(this);

    connect(ListBoxXM, &QListWidget::itemSelectionChanged, this, [this] { guarded([this] { ListBoxXMClick(); }); });
    // One click picks an item or an operator (as a double-click does); the arrow keys only
    // select, and Enter picks.
    connect(ListBoxXM, &QListWidget::itemClicked, this, [this] {
        guarded([this] {
            ListBoxXMClick();
            ListBoxXMDblClick();
        });
    });
    connect(ListBoxYS, &QListWidget::itemClicked, this, [this] { guarded([this] { ListBoxYSDblClick(); }); });
    connect(ListBoxXM, &QListWidget::itemDoubleClicked, this, [this] { guarded([this] { ListBoxXMDblClick(); }); });
    connect(ListBoxYS, &QListWidget::itemDoubleClicked, this, [this] { guarded([this] { ListBoxYSDblClick(); }); });
    connect(DatePicker1, &QDateEdit::dateChanged, this, [this] { guarded([this] { DatePicker1Change(); }); });
    // activated: the user's choice, by mouse, wheel or arrow keys; the dialog's own changes of
    // the selection do not count as a change.
    connect(ComboBoxL, &QComboBox::activated, this, [this] { guarded([this] { ComboBoxLChange(); }); });
    connect(chkBoxAll, &QCheckBox::toggled, this, [this](bool on) { guarded([this, on] { chkBoxAllClick(on); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { guarded([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { guarded([this] { BitBtn2Click(); }); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { guarded([this] { BitBtn4Click(); }); });
}

void TfrmQueryPAS::setState(State state)
{
    m_state = state;
    m_valueRefused = false;
    ListBoxXM->setEnabled(state == State::ChoosingItem);
    ListBoxYS->setEnabled(state == State::ChoosingItem || state == State::ChoosingOperator);
    BitBtn1->setEnabled(state == State::Ended && ComboBoxL->currentIndex() >= 0);
}

void TfrmQueryPAS::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    guarded([this] { FormShow(); });
    ListBoxTJ->setFocus();
    // The saved searches of this user; an old database without their table has none.
    SavedSearches->open(std::make_unique<SavedSearchStore>(ReadHostShareField(kUserCodeOffset, kUserCodeWidth), m_itemKey));
    if (m_startSearch) {
        if (SavedSearches->choose(*m_startSearch) && BitBtn1->isEnabled())
            BitBtn1->setFocus();
        m_startSearch.reset();
    }
}

void TfrmQueryPAS::FormShow()
{
    ClearConditions();
    ComboBoxIndex->clear();
    ListBoxXM->clear();
    m_catalogue.clear();

    QList<QueryItem> items;
    try {
        items = QueryItemTable::read(QryUser, m_itemKey);
    } catch (...) {
        // The dialog opens all the same, with empty lists: only "结束", "查询全部" and
        // "取消&C" lead on. Rows read before the failure are not offered either.
        QryUser.close();
        ReportFailure(std::current_exception());
    }

    m_catalogue = items;
    QStringList names;
    for (const QueryItem &item : std::as_const(m_catalogue))
        names << item.itemName;
    fillList(ListBoxXM, names);
    ComboBoxIndex->addItems(names);
    ComboBoxIndex->setCurrentIndex(ComboBoxIndex->count() > 0 ? 0 : -1);

    DatePicker1->hide();
    const QSignalBlocker quiet(DatePicker1); // setting today is no pick of the user's
    DatePicker1->setDate(QDate::currentDate());
}

void TfrmQueryPAS::ClearConditions()
{
    m_resultText.clear();
    m_current = Condition();
    ComboBoxL->setCurrentIndex(-1);
    m_connectorIndex = -1;
    m_entries.clear();
    m_conditions.clear();
    ListBoxTJ->clear();
    showGrouping();
    edtValue->clear();
    edtValue->clearEditText();
    setState(State::ChoosingItem);
}

void TfrmQueryPAS::ResetOperators()
{
    fillList(ListBoxYS, QueryOperators());
}

void TfrmQueryPAS::FillValueChoices(const QString &defValue)
{
    // Refilling the choices keeps what the user typed.
    const QString typed = edtValue->currentText();
    edtValue->clear();
    edtValue->addItems(ValueChoices(defValue));
    edtValue->setCurrentIndex(-1);
    edtValue->setEditText(typed);
}

void TfrmQueryPAS::RemoveLastEntry()
{
    if (m_entries.isEmpty())
        return;
    m_entries.removeLast();
    m_conditions.removeLast();
    delete ListBoxTJ->takeItem(ListBoxTJ->count() - 1);
    showGrouping();
}

void TfrmQueryPAS::AppendCurrentCondition()
{
    const ConditionEntry entry{ConditionDisplayText(m_current), ConditionSqlText(m_current)};
    m_entries.append(entry);
    m_conditions.append(m_current);
    ListBoxTJ->addItem(entry.displayText);
    showGrouping();
}

void TfrmQueryPAS::showGrouping()
{
    // The entry "无条件查询" stands for no condition at all.
    const bool none = m_entries.size() == 1 && !m_entries.constFirst().sqlText && m_conditions.constFirst().shownItem.isEmpty();
    const QString text = none ? m_entries.constFirst().displayText : GroupedConditionText(m_conditions);
    lblCondition->setText(text);
    lblCondition->setToolTip(text);
}

void TfrmQueryPAS::ListBoxXMClick()
{
    const int row = selectedRow(ListBoxXM);
    if (m_state != State::ChoosingItem || row < 0 || row >= m_catalogue.size())
        return;
    const QueryItem &item = m_catalogue.at(row);
    ResetOperators();
    const ValueKind kind = FieldTypeKind(item.fieldType);
    switch (kind) {
    case ValueKind::Character:
        edtValue->setEnabled(true);
        break;
    case ValueKind::Date:
    case ValueKind::Number:
        fillList(ListBoxYS, OperatorsForKind(kind));
        edtValue->setEnabled(true);
        break;
    case ValueKind::Posted:
    case ValueKind::Unposted:
    case ValueKind::All:
        fillList(ListBoxYS, OperatorsForKind(kind));
        edtValue->clear();
        edtValue->clearEditText();
        edtValue->setEnabled(false);
        break;
    case ValueKind::Other:
        break;
    }
    FillValueChoices(item.defValue);
    DatePicker1->setVisible(kind == ValueKind::Date);
}

void TfrmQueryPAS::ListBoxXMDblClick()
{
    const int row = selectedRow(ListBoxXM);
    if (m_state != State::ChoosingItem || row < 0 || row >= m_catalogue.size())
        return;
    m_current = ConditionOfItem(m_catalogue.at(row), row);
    AppendCurrentCondition();
    setState(State::ChoosingOperator);
}

void TfrmQueryPAS::ListBoxYSDblClick()
{
    if (m_state != State::ChoosingOperator || ListBoxYS->count() == 0)
        return;
    const int row = selectedRow(ListBoxYS);
    const QListWidgetItem *chosen = ListBoxYS->item(row >= 0 ? row : 0);
    m_current.shownOperator = chosen->text();
    m_current.sqlOperator = OperatorToSql(m_current.shownOperator);
    RemoveLastEntry();
    if (m_current.itemPosition >= 0 && m_current.itemPosition < m_catalogue.size()) {
        const ValueKind kind = FieldTypeKind(m_catalogue.at(m_current.itemPosition).fieldType);
        if (kind == ValueKind::Posted || kind == ValueKind::Unposted || kind == ValueKind::All)
            ApplyFixedValue(m_current, kind);
    }
    AppendCurrentCondition();
    setState(State::EnteringValue);
}

void TfrmQueryPAS::edtValueExit()
{
    const QString trimmed = edtValue->currentText().trimmed();
    if (trimmed != edtValue->currentText())
        edtValue->setEditText(trimmed);
    const QWidget *next = QApplication::focusWidget();
    if (m_state != State::EnteringValue || next == BitBtn2 || next == BitBtn4)
        return;
    // The test runs once the focus change has been delivered: a modal message box opened
    // inside it would run its own event loop in the middle of the focus handover.
    if (m_checkPending)
        return;
    m_checkPending = true;
    QMetaObject::invokeMethod(this, [this] {
        m_checkPending = false;
        guarded([this] { checkValue(); });
    }, Qt::QueuedConnection);
}

bool TfrmQueryPAS::checkValue()
{
    if (!isVisible() || m_state != State::EnteringValue)
        return true;
    const Condition before = m_current;
    const ValueCheck check = AcceptValue(m_current, edtValue->currentText());
    switch (check.outcome) {
    case ValueCheck::Outcome::Refused:
        // The message as always; under it, which item takes what kind of value.
        ShowMessageBox(check.message, check.box == ValueCheck::Box::Warning ? plat::MB_ICONWARNING : plat::MB_ICONERROR,
                       RefusalDetails(before, check));
        m_valueRefused = true;
        edtValue->setFocus();
        return false;
    case ValueCheck::Outcome::Accepted:
        m_valueRefused = false;
        RemoveLastEntry();
        AppendCurrentCondition();
        break;
    case ValueCheck::Outcome::PassedOver:
        break;
    }
    return true;
}

QString TfrmQueryPAS::connectorRefusal(const QString &text, bool *told)
{
    *told = false;
    const bool joins = text == kAnd || text == kOr;
    if (!joins && text != kEnd)
        return QString();
    if (m_current.shownItem.isEmpty() || m_conditions.isEmpty()) {
        // Nothing to join; "结束" with nothing is the query without conditions.
        return joins ? QStringLiteral("还没有可以连接的条件：请先选择查询项目和运算符，输入设定值，再选择“%1”。").arg(text)
                     : QString();
    }
    if (m_state == State::ChoosingOperator)
        return QStringLiteral("条件“%1”还没有运算符：请先选择运算符，再选择“%2”。").arg(m_current.shownItem, text);
    if (m_state == State::EnteringValue && m_current.shownValue.isEmpty() && m_valueRefused) {
        *told = true; // leaving the value box has just said what is wrong with it
        return QStringLiteral("-");
    }
    if (m_state == State::EnteringValue && m_current.shownValue.isEmpty()) {
        const int at = m_current.itemPosition;
        const ValueKind kind = at >= 0 && at < m_catalogue.size() ? FieldTypeKind(m_catalogue.at(at).fieldType) : ValueKind::Other;
        if (kind != ValueKind::Character && kind != ValueKind::Date && kind != ValueKind::Number)
            return QString(); // takes no value of the user's
        // A value typed and not tested yet is tested now.
        if (!edtValue->currentText().trimmed().isEmpty()) {
            if (!checkValue()) {
                *told = true;
                return QStringLiteral("-");
            }
            if (!m_current.shownValue.isEmpty())
                return QString();
        }
        return QStringLiteral("条件“%1 %2”还没有设定值：请先输入设定值，再选择“%3”。")
            .arg(m_current.shownItem, m_current.shownOperator, text);
    }
    return QString();
}

void TfrmQueryPAS::DatePicker1Change()
{
    edtValue->setEditText(DatePicker1->date().toString(QStringLiteral("yyyy-MM-dd")));
    edtValue->setFocus();
}

void TfrmQueryPAS::ComboBoxLChange()
{
    const QString text = ComboBoxL->currentText();
    // A connector joins a whole condition to the next, and "结束" ends a whole one.
    bool told = false;
    const QString refusal = connectorRefusal(text, &told);
    if (!refusal.isEmpty()) {
        {
            const QSignalBlocker quiet(ComboBoxL);
            ComboBoxL->setCurrentIndex(m_connectorIndex);
        }
        if (!told)
            WarningBox(refusal);
        return;
    }
    m_connectorIndex = ComboBoxL->currentIndex();
    m_current.sqlConnector = ConnectorToSql(text);
    m_current.shownConnector.clear();
    if (text == kAnd || text == kOr) {
        m_current.shownConnector = text;
        setState(State::ChoosingItem);
        RemoveLastEntry();
        AppendCurrentCondition();
    } else if (text == kEnd) {
        setState(State::Ended);
        m_current.typeLetter.clear();
        RemoveLastEntry();
        AppendCurrentCondition();
        QStringList lines;
        for (const ConditionEntry &entry : std::as_const(m_entries))
            lines << entry.displayText;
        const QString shown = lines.join(QLatin1Char('\n')).trimmed();
        if (shown.isEmpty() || shown == QStringLiteral("(  )")) {
            m_entries.clear();
            m_conditions.clear();
            ListBoxTJ->clear();
            m_entries.append(ConditionEntry{QStringLiteral("无条件查询"), std::nullopt});
            m_conditions.append(Condition());
            ListBoxTJ->addItem(m_entries.constLast().displayText);
            showGrouping();
        }
    }
    // The entry keeps the connector; the next condition starts without one.
    m_current.shownConnector.clear();
    m_current.sqlConnector.clear();
    BitBtn1->setEnabled(m_state == State::Ended && ComboBoxL->currentIndex() >= 0);
}

void TfrmQueryPAS::chkBoxAllClick(bool checked)
{
    if (!checked)
        return;
    ClearConditions();
    ComboBoxL->setCurrentIndex(QueryConnectors().indexOf(kEnd));
    ComboBoxLChange();
}

void TfrmQueryPAS::BitBtn1Click()
{
    m_resultText = BuildResultText(m_entries, ComboBoxIndex->currentText(), rbDescending->isChecked(), m_catalogue);
    m_executed = true;
    // Offered again as "上次的查询". Failing to keep it does not keep the search from running.
    if (SavedSearchStore *store = SavedSearches->store())
        guarded([&] { store->saveLast(composedSearch()); });
    accept();
}

SavedSearch TfrmQueryPAS::composedSearch() const
{
    return SavedSearch::fromConditions(m_conditions, m_catalogue, ComboBoxIndex->currentText(), rbDescending->isChecked());
}

void TfrmQueryPAS::loadSearch(const SavedSearch &search, const QString &caption)
{
    const SavedSearch::Restored restored = search.restore(m_catalogue);
    ClearConditions();
    for (const Condition &condition : restored.conditions) {
        m_current = condition;
        AppendCurrentCondition();
    }
    m_current = Condition();
    // Ended, as "结束" ends a list (an empty one reads "无条件查询"), ready to run.
    ComboBoxL->setCurrentIndex(QueryConnectors().indexOf(kEnd));
    if (restored.conditions.isEmpty()) {
        ComboBoxLChange();
    } else {
        setState(State::Ended);
        BitBtn1->setEnabled(true);
    }
    if (restored.sortIndex >= 0)
        ComboBoxIndex->setCurrentIndex(restored.sortIndex);
    (search.descending ? rbDescending : rbAscending)->setChecked(true);
    if (!restored.problems.isEmpty())
        ShowMessageBox(QStringLiteral("查询“%1”中有的条件已不能用，其余的已载入：").arg(caption), plat::MB_ICONWARNING,
                       restored.problems.join(QLatin1Char('\n')));
}

void TfrmQueryPAS::BitBtn2Click()
{
    m_executed = false;
    reject();
}

void TfrmQueryPAS::BitBtn4Click()
{
    ClearConditions();
}

bool TfrmQueryPAS::ownsFocus(const QWidget *widget) const
{
    return widget && (widget == edtValue || edtValue->isAncestorOf(widget));
}

bool TfrmQueryPAS::enterPressed(QObject *watched)
{
    if (watched == ListBoxXM) {
        ListBoxXMDblClick();
        ListBoxYS->setFocus();
    } else if (watched == ListBoxYS) {
        ListBoxYSDblClick();
        if (edtValue->isEnabled())
            edtValue->setFocus();
        else
            ComboBoxL->setFocus();
    } else if (watched == edtValue || watched == edtValue->lineEdit()) {
        ComboBoxL->setFocus();
    } else if (watched == ComboBoxL) {
        const QString text = ComboBoxL->currentText();
        if (text == kEnd && BitBtn1->isEnabled())
            BitBtn1->setFocus();
        else if ((text == kAnd || text == kOr) && ListBoxXM->isEnabled())
            ListBoxXM->setFocus();
    } else if (qobject_cast<QPushButton *>(watched)) {
        return false; // Enter presses a focused button
    } else {
        focusNextChild();
    }
    return true;
}

bool TfrmQueryPAS::eventFilter(QObject *watched, QEvent *event)
{
    if (isEnterKey(event)) {
        bool handled = false;
        guarded([&] { handled = enterPressed(watched); });
        return handled;
    }
    if (event->type() == QEvent::FocusOut && (watched == edtValue || watched == edtValue->lineEdit())) {
        // Only a move to another control of this dialog leaves the box: opening a drop-down
        // (the value choices, the calendar), another window becoming active or a move inside
        // the box does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const QWidget *next = QApplication::focusWidget();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && next
            && next->window() == this && !ownsFocus(next))
            guarded([this] { edtValueExit(); });
    } else if (event->type() == QEvent::Resize && watched == edtValue) {
        DatePicker1->setGeometry(edtValue->width() - DatePicker1->width(), 0, DatePicker1->width(), edtValue->height());
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vorbel
