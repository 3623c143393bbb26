#pragma once
// The query-condition dialog "查询条件": the user composes a filter from the items configured in
// table querycs under one item key, step by step (item, operator, value, connector), and gets
// it back as SQL text to append to a WHERE clause.
//
// Use it through ExecuteQueryPAS:
//
//     QString condition;
//     if (vorbel::ExecuteQueryPAS(QStringLiteral("goods"), condition))
//         query.setSql(baseStatement + condition); // baseStatement ends in a complete WHERE clause
//
// The dialog reads the catalogue from table querycs (QueryItemTable) and shows its messages
// through the current application object; it runs on the user-interface thread only.

#include "framework/query_rules.h"
#include "framework/saved_search.h"
#include "platform/database.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vorbel {

class SavedSearchMenu;

// Shows the dialog modally for the items of `itemKey`. Returns true only when "执行&E" closed
// it; `conditionText` then holds the result text: empty, or " and " and the conditions, possibly
// followed by " order by <column> asc|desc ". After "取消&C", Esc or the close box it returns
// false and `conditionText` is empty. A failing catalogue read is reported and the dialog opens
// all the same. The dialog is made and destroyed within the call.
bool ExecuteQueryPAS(const QString &itemKey, QString &conditionText);
// The same, opening with the search saved under `startWith` loaded (SavedSearchStore::kLastName:
// the one run last), the focus on "执行&E".
bool ExecuteQueryPAS(const QString &itemKey, QString &conditionText, const QString &startWith);

class TfrmQueryPAS : public QDialog {
    Q_OBJECT
public:
    // The four states of composing; the item list is enabled only while choosing an item, the
    // operator list while choosing an item or an operator, "执行&E" only when ended.
    enum class State { ChoosingItem, ChoosingOperator, EnteringValue, Ended };

    // A dialog without owner for the items of `itemKey`. The catalogue is read each time the
    // dialog is shown, so it can also be shown without exec() (tests do).
    explicit TfrmQueryPAS(const QString &itemKey, QWidget *parent = nullptr);
    ~TfrmQueryPAS() override;

    State state() const { return m_state; }
    // True once "执行&E" closed the dialog.
    bool executed() const { return m_executed; }
    // Empty unless "执行&E" closed the dialog.
    QString resultText() const { return m_resultText; }
    const QList<ConditionEntry> &entries() const { return m_entries; }

    // Saved searches, per user (the host's user code) and item key. "执行&E" keeps the search
    // it runs as the last one, offered as "上次的查询".
    SavedSearchMenu *SavedSearches = nullptr;
    // The search as composed: the conditions of the list, the sort item and direction.
    SavedSearch composedSearch() const;
    // Replaces the conditions by `search` built over the catalogue as it is now, ended and
    // ready to run; what no longer fits is left out and told in one warning box.
    void loadSearch(const SavedSearch &search, const QString &caption);
    // Set before the dialog is shown: the saved search it opens with.
    void setStartSearch(const QString &name) { m_startSearch = name; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void setState(State state);

    void FormShow();
    void ClearConditions();
    void ResetOperators();
    void FillValueChoices(const QString &defValue);
    void RemoveLastEntry();
    void AppendCurrentCondition();

    void ListBoxXMClick();
    void ListBoxXMDblClick();
    void ListBoxYSDblClick();
    void edtValueExit();
    // Tests the typed value; false (after its message) when it is refused.
    bool checkValue();
    // Why `text` cannot be chosen as the connector now, or "". `told`: the reason has been
    // shown already (a refused value).
    QString connectorRefusal(const QString &text, bool *told);
    void showGrouping();
    void DatePicker1Change();
    void ComboBoxLChange();
    void chkBoxAllClick(bool checked);
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn4Click();

    bool enterPressed(QObject *watched);
    bool ownsFocus(const QWidget *widget) const;

    QString m_itemKey;
    State m_state = State::ChoosingItem;
    bool m_executed = false;
    bool m_checkPending = false; // a value test waits for the focus to settle
    QString m_resultText;
    Condition m_current;
    QList<QueryItem> m_catalogue;
    QList<ConditionEntry> m_entries;
    QList<Condition> m_conditions; // the condition of each entry, at the same position
    std::optional<QString> m_startSearch;
    int m_connectorIndex = -1;     // the connector last taken
    bool m_valueRefused = false;   // the value in the box was refused (and said so)
    plat::Query QryUser;

    QListWidget *ListBoxXM = nullptr;
    QListWidget *ListBoxYS = nullptr;
    QListWidget *ListBoxTJ = nullptr;
    QLabel *lblCondition = nullptr; // the whole condition, grouped as the server reads it
    QComboBox *edtValue = nullptr;
    QDateEdit *DatePicker1 = nullptr;
    QComboBox *ComboBoxL = nullptr;
    QCheckBox *chkBoxAll = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn4 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QGroupBox *RadioGroup1 = nullptr;
    QRadioButton *rbAscending = nullptr;
    QRadioButton *rbDescending = nullptr;
    QComboBox *ComboBoxIndex = nullptr;
};

} // namespace vorbel
