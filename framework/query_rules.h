#pragma once
// The rules of the query-condition dialog: how the parts of a composed condition become the
// line the user sees and the SQL text handed back, how a typed value is tested against the kind
// of its item, and how the conditions are joined into the text that a caller appends to its
// own WHERE clause. Pure text operations: no window, no database, no message box. The dialog
// (query_pas.h) calls them and shows their messages.
//
// String values in the SQL text stand between double quotes; a double quote inside a typed
// value is written twice, so a value can never end its literal early. The platform layer turns
// such literals into the server's own string literals when the statement is prepared.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorbel {

// The kind of an item's values, chosen by its Fieldtype.
enum class ValueKind {
    Character, // "C": any text, not empty
    Date,      // "D": a date
    Number,    // "N": a decimal number
    Posted,    // "T": fixed value 已入帐
    Unposted,  // "F": fixed value 未入帐
    All,       // "A": fixed value 全部 (matches everything)
    Other,     // anything else: never takes a value
};

// One row of table querycs, every column as read (text).
struct QueryItem {
    QString itemName;
    QString fieldName;
    QString fieldType;
    QString expr1;
    QString expr2;
    QString expr3;
    QString mark;
    QString defValue;
};

// The condition being composed. typeLetter and mark are the first characters of the item's
// Fieldtype and Mark; itemPosition is the item's position in the catalogue (-1: none).
struct Condition {
    QString shownItem;
    QString fieldName;
    QString typeLetter;
    QString expr1;
    QString expr2;
    QString expr3;
    QString mark;
    int itemPosition = -1;
    QString shownOperator;
    QString sqlOperator;
    QString shownValue;
    QString sqlValue;
    QString shownConnector;
    QString sqlConnector;

    bool operator==(const Condition &) const = default;
};

// One line of the condition list: what the user sees and, when the condition has one, its SQL.
struct ConditionEntry {
    QString displayText;
    std::optional<QString> sqlText;
};

// The answer of AcceptValue.
struct ValueCheck {
    enum class Outcome { Accepted, Refused, PassedOver };
    enum class Box { None, Warning, Error };
    Outcome outcome = Outcome::PassedOver;
    QString message; // set only when refused
    Box box = Box::None;

    static ValueCheck accepted() { return {Outcome::Accepted, QString(), Box::None}; }
    static ValueCheck passedOver() { return {Outcome::PassedOver, QString(), Box::None}; }
    static ValueCheck refused(const QString &message, Box box) { return {Outcome::Refused, message, box}; }
};

// The ten operators in the order of the operator list, "=" to "不含有".
const QStringList &QueryOperators();
// The operators offered for a kind: the first six for Date and Number, "=" alone for the
// fixed-value kinds, all ten otherwise.
QStringList OperatorsForKind(ValueKind kind);
// The connectors of the connector list: "结束", "并且", "或者".
const QStringList &QueryConnectors();

// The whole text against the twelve one-letter texts "c", "C", ... "a"; anything else
// (the empty text, "CX") is Other.
ValueKind FieldTypeKind(const QString &fieldType);

// A new condition on the catalogue item `item` at `position`: its shown item, FieldName, type
// letter and Mark (first characters), fragments and position; nothing chosen yet.
Condition ConditionOfItem(const QueryItem &item, int position);

// An operator as listed to its SQL form ("含有" -> "like", "左边含有" -> "Llike" ...);
// any other text gives itself.
QString OperatorToSql(const QString &shownOperator);

// "并且" -> "And", "或者" -> "Or"; "结束" and any other text -> empty.
QString ConnectorToSql(const QString &connector);

// For Posted, Unposted and All sets the fixed shown and SQL value (and for All the SQL
// operator " like "); other kinds leave the condition alone.
void ApplyFixedValue(Condition &condition, ValueKind kind);

// Tests `text` (already trimmed) by the kind of the condition's type letter. When accepted it
// sets the shown and SQL value (and for "左边含有"/"右边含有" the SQL operator "like"); when
// refused or passed over the condition is left as it was.
//
// Date: a four-digit year (1753 to 9999, the range of the server's datetime), then month and
// day of one or two digits, separated by "-" or by "/" (the same both times), and a real date:
// 2004-2-18, 2004-02-18, 2004/2/18. Number: an optional sign, ASCII digits and at most one
// decimal point, at least one digit and at most 38 digits in all (the most the server takes):
// 5, -3.25, +.5, 5. are numbers; 1e5, 1,000, 0x10, ".", "" are not. Both servers read every
// accepted form as a numeric literal, so the text goes into the SQL unchanged.
ValueCheck AcceptValue(Condition &condition, const QString &text);

// "(" shown item " " shown operator " " shown value ") " shown connector.
QString ConditionDisplayText(const Condition &condition);

// The SQL text by the condition's Mark ("1", "2" or "3"), each piece followed by one blank;
// none for any other Mark.
std::optional<QString> ConditionSqlText(const Condition &condition);

// The condition list's SQL texts joined (each after one blank) behind " and ", then
// " order by <FieldName> asc|desc " when the sort item name is not blank and the first
// catalogue item of that name has Mark "1" or "3". Empty when there is neither; SQL texts that
// are all blank count as no condition.
QString BuildResultText(const QList<ConditionEntry> &entries, const QString &sortItemName,
                        bool descending, const QList<QueryItem> &catalogue);

// The composed conditions in words, grouped as the SQL text groups them: "并且" binds before
// "或者", so a group of conditions joined by "并且" stands in brackets when "或者" joins it to
// others: "名称 含有 农夫 或者 (名称 含有 娃哈哈 并且 零售价 > 5)". Each condition reads item,
// operator and value (a typed text without its quotes), parts not yet chosen left out; a
// connector the last condition carries stands at the end.
QString GroupedConditionText(const QList<Condition> &conditions);

// Why a typed value is refused, for a line under the message: the item and the kind of value
// it takes (empty for a value that is accepted or passed over).
QString RefusalDetails(const Condition &condition, const ValueCheck &check);

// The drop-down choices of a DefValue: every part that a "|" ends. "ab|cd|" gives ab and cd;
// "ab|cd" gives ab alone (text after the last "|" is not offered).
QStringList ValueChoices(const QString &defValue);

} // namespace vorbel
