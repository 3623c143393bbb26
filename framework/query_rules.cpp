/*
 * Turns the user's choices in the query dialog into display text and SQL text. A Condition starts
 * from a catalogue row in ConditionOfItem and gets its operator from OperatorToSql, its value from
 * ApplyFixedValue or AcceptValue and its connector from ConnectorToSql. ConditionDisplayText and
 * ConditionSqlText then render it, and BuildResultText joins the rendered SQL. The operator has to
 * be set before the value, because both value functions may overwrite the SQL operator and
 * AcceptValue picks its pattern from the shown one. The functions share nothing but constant
 * lists.
 */
#include "query_rules.h"

#include <QDate>
#include <QRegularExpression>

namespace vorbel {
namespace {

const QString kContains = QStringLiteral("含有");
const QString kLeftContains = QStringLiteral("左边含有");
const QString kRightContains = QStringLiteral("右边含有");
const QString kNotContains = QStringLiteral("不含有");

// Adds the outer quotes and leaves the inside untouched. That suits shown values and fixed or
// formatted SQL values; typed text bound for the SQL goes through literal instead.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A typed value inside a double-quoted literal: a double quote is written twice so that it
// stands for itself and never ends the literal. Percent signs and underscores stay as typed:
// they are the user's own pattern characters.
QString literal(const QString &text)
{
    QString inner = text;
    // Doubling comes before the outer quotes are added, otherwise those would be doubled too: a"b
    // becomes "a""b".
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return quoted(inner);
}

std::optional<QDate> readDate(const QString &text)
{
    // The back-reference \2 demands the same separator twice, so 2004-2/18 does not match.
    static const QRegularExpression form(QStringLiteral("^([0-9]{4})([-/])([0-9]{1,2})\\2([0-9]{1,2})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.captured(1).toInt();
    // The server's datetime starts in 1753; an earlier date would fail in the caller's query.
    if (year < 1753)
        return std::nullopt;
    // The pattern limits only the digit counts; QDate rejects days that do not exist, such as
    // 2004-02-30.
    const QDate date(year, m.captured(3).toInt(), m.captured(4).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool isNumber(const QString &text)
{
    // The first alternative takes 5, 5. and 5.25, the second .5; a lone point fits neither because
    // each needs a digit.
    static const QRegularExpression form(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (!form.match(text).hasMatch())
        return false;
    // Sign and point are not counted, but leading zeros are.
    int digits = 0;
    for (const QChar c : text)
        digits += c.isDigit() ? 1 : 0;
    // SQL Server refuses numeric literals of more than 38 digits.
    return digits <= 38;
}

} // namespace

const QStringList &QueryOperators()
{
    // The order matters beyond display: OperatorsForKind cuts off the first six by position, so
    // the comparisons must stay in front of the text operators.
    static const QStringList operators{
        QStringLiteral("="), QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<"),
        QStringLiteral("<="), QStringLiteral("<>"), kContains, kLeftContains, kRightContains,
        kNotContains,
    };
    return operators;
}

QStringList OperatorsForKind(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Date:
    case ValueKind::Number:
        // Positions 0 to 5 run from "=" to "<>". The text operators are left out because
        // AcceptValue builds their % patterns for Character values alone.
        return QueryOperators().mid(0, 6);
    case ValueKind::Posted:
    case ValueKind::Unposted:
    case ValueKind::All:
        return {QStringLiteral("=")};
    case ValueKind::Character:
    case ValueKind::Other:
        break;
    }
    return QueryOperators();
}

const QStringList &QueryConnectors()
{
    static const QStringList connectors{QStringLiteral("结束"), QStringLiteral("并且"), QStringLiteral("或者")};
    return connectors;
}

ValueKind FieldTypeKind(const QString &fieldType)
{
    // An empty type or one of several letters is Other, which AcceptValue passes over without a
    // message.
    if (fieldType.size() != 1)
        return ValueKind::Other;
    switch (fieldType.at(0).unicode()) {
    case 'C': case 'c': return ValueKind::Character;
    case 'D': case 'd': return ValueKind::Date;
    case 'N': case 'n': return ValueKind::Number;
    case 'T': case 't': return ValueKind::Posted;
    case 'F': case 'f': return ValueKind::Unposted;
    case 'A': case 'a': return ValueKind::All;
    default: return ValueKind::Other;
    }
}

Condition ConditionOfItem(const QueryItem &item, int position)
{
    Condition c;
    c.shownItem = item.itemName;
    c.fieldName = item.fieldName;
    // left(1) of an empty column is empty, so a row without a type gives Other and a row without a
    // Mark later gives no SQL text.
    c.typeLetter = item.fieldType.left(1);
    c.expr1 = item.expr1;
    c.expr2 = item.expr2;
    c.expr3 = item.expr3;
    c.mark = item.mark.left(1);
    c.itemPosition = position;
    return c;
}

QString OperatorToSql(const QString &shownOperator)
{
    if (shownOperator == kContains)
        return QStringLiteral("like");
    // Llike and Rlike are interim forms that keep the two operators apart. AcceptValue replaces
    // them by "like" when it accepts a Character value.
    if (shownOperator == kLeftContains)
        return QStringLiteral("Llike");
    if (shownOperator == kRightContains)
        return QStringLiteral("Rlike");
    if (shownOperator == kNotContains)
        return QStringLiteral("not like");
    return shownOperator;
}

QString ConnectorToSql(const QString &connector)
{
    if (connector == QStringLiteral("并且"))
        return QStringLiteral("And");
    if (connector == QStringLiteral("或者"))
        return QStringLiteral("Or");
    // An empty connector still takes its place among the pieces of ConditionSqlText, where it adds
    // just a blank.
    return QString();
}

void ApplyFixedValue(Condition &condition, ValueKind kind)
{
    switch (kind) {
    case ValueKind::Posted:
        condition.shownValue = QStringLiteral("已入帐");
        condition.sqlValue = quoted(QStringLiteral("1"));
        break;
    case ValueKind::Unposted:
        condition.shownValue = QStringLiteral("未入帐");
        condition.sqlValue = quoted(QStringLiteral("0"));
        break;
    case ValueKind::All:
        condition.shownValue = QStringLiteral("全部");
        condition.sqlValue = quoted(QStringLiteral("%"));
        // Replaces whatever operator was set before, since "=" would compare with a literal
        // percent sign. Setting the SQL operator after this call would undo it.
        condition.sqlOperator = QStringLiteral(" like ");
        break;
    default:
        break;
    }
}

ValueCheck AcceptValue(Condition &condition, const QString &text)
{
    // The kind comes from the type letter, so a condition whose letter has been cleared is passed
    // over and keeps its value.
    switch (FieldTypeKind(condition.typeLetter)) {
    case ValueKind::Character: {
        if (text.isEmpty())
            return ValueCheck::refused(QStringLiteral("请输入数据!"), ValueCheck::Box::Warning);
        // The pattern follows the operator as chosen, not the SQL operator: after a first
        // acceptance "左边含有" has already become "like".
        const QString &op = condition.shownOperator;
        const QString percent = QStringLiteral("%");
        // For 农夫 both operators give "%农夫%"; "like" or "not like" was already set by OperatorToSql
        // and stays.
        if (op == kContains || op == kNotContains) {
            condition.sqlValue = literal(percent + text + percent);
        } else if (op == kLeftContains) {
            // Typing ab gives "ab%" for 左边含有 and "%ab" for 右边含有. The percent sign is joined before
            // quoting so that it falls inside the literal.
            condition.sqlValue = literal(text + percent);
            condition.sqlOperator = QStringLiteral("like");
        } else if (op == kRightContains) {
            condition.sqlValue = literal(percent + text);
            condition.sqlOperator = QStringLiteral("like");
        } else {
            condition.sqlValue = literal(text);
        }
        // The shown value keeps inner quotes single, unlike the SQL value. Stripping the outer
        // pair therefore gives back exactly what was typed.
        condition.shownValue = quoted(text);
        return ValueCheck::accepted();
    }
    case ValueKind::Date: {
        const std::optional<QDate> date = readDate(text);
        if (!date)
            return ValueCheck::refused(QStringLiteral("日期格式输入错误!"), ValueCheck::Box::Error);
        // The SQL date is rewritten with padded month and day, while the shown one stays as typed:
        // 2004/2/18 is sent as "2004-02-18".
        condition.sqlValue = quoted(date->toString(QStringLiteral("yyyy-MM-dd")));
        condition.shownValue = quoted(text);
        return ValueCheck::accepted();
    }
    case ValueKind::Number:
        if (!isNumber(text))
            return ValueCheck::refused(QStringLiteral("数据输入错误!"), ValueCheck::Box::Error);
        // A number enters the SQL without quotes, so isNumber alone decides which text can stand
        // there.
        condition.sqlValue = text;
        condition.shownValue = text;
        return ValueCheck::accepted();
    // The fixed kinds have their value from ApplyFixedValue; typed text must not replace it.
    case ValueKind::Posted:
    case ValueKind::Unposted:
    case ValueKind::All:
    case ValueKind::Other:
        break;
    }
    return ValueCheck::passedOver();
}

QString ConditionDisplayText(const Condition &c)
{
    return QLatin1Char('(') + c.shownItem + QLatin1Char(' ') + c.shownOperator + QLatin1Char(' ')
        + c.shownValue + QStringLiteral(") ") + c.shownConnector;
}

std::optional<QString> ConditionSqlText(const Condition &c)
{
    QStringList pieces;
    if (c.mark == QStringLiteral("1")) {
        // With field F, operator >, value 5 and connector And this gives "F > 5 And ". An empty
        // piece still adds its blank.
        pieces = {c.fieldName, c.sqlOperator, c.sqlValue, c.sqlConnector};
    } else if (c.mark == QStringLiteral("2")) {
        pieces = {c.expr1, c.fieldName, c.sqlOperator, c.sqlValue, c.expr2, c.sqlConnector};
    } else if (c.mark == QStringLiteral("3")) {
        // The same comparison appears twice around expr2: expr1 F = 5 expr2 F = 5 expr3, then the
        // connector.
        pieces = {c.expr1, c.fieldName, c.sqlOperator, c.sqlValue, c.expr2,
                  c.fieldName, c.sqlOperator, c.sqlValue, c.expr3, c.sqlConnector};
    } else {
        // No value, rather than an empty text, tells BuildResultText to skip the entry.
        return std::nullopt;
    }
    QString sql;
    for (const QString &piece : std::as_const(pieces))
        sql += piece + QLatin1Char(' ');
    return sql;
}

QString BuildResultText(const QList<ConditionEntry> &entries, const QString &sortItemName,
                        bool descending, const QList<QueryItem> &catalogue)
{
    // The connectors already stand at the end of each SQL text, so nothing but a blank is put
    // between entries.
    QString text;
    for (const ConditionEntry &entry : entries)
        if (entry.sqlText)
            text += QLatin1Char(' ') + *entry.sqlText;
    // Blanks alone are no condition: the caller's WHERE clause gets nothing for them.
    if (text.trimmed().isEmpty())
        text.clear();
    else
        text.prepend(QStringLiteral(" and "));

    // Sorting does not depend on the conditions: with none, the result is the order clause alone.
    if (!sortItemName.trimmed().isEmpty()) {
        for (const QueryItem &item : catalogue) {
            if (item.itemName != sortItemName)
                continue;
            if (item.mark == QStringLiteral("1") || item.mark == QStringLiteral("3"))
                text += QStringLiteral(" order by ") + item.fieldName
                    + (descending ? QStringLiteral(" desc ") : QStringLiteral(" asc "));
            // The first item of that name decides even when its Mark allows no sorting; a later
            // duplicate is not tried.
            break;
        }
    }
    return text;
}

QString GroupedConditionText(const QList<Condition> &conditions)
{
    const auto words = [](const Condition &c) {
        QString value = c.shownValue;
        // The length test keeps a value that is a single quote character from being cut as if it
        // were a pair.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        QStringList parts;
        for (const QString &part : {c.shownItem, c.shownOperator, value})
            if (!part.isEmpty())
                parts << part;
        return parts.join(QLatin1Char(' '));
    };
    // Starts with one open group. A 并且 B 或者 C fills it with A and B, then 或者 opens a second for C,
    // which gives "(A 并且 B) 或者 C".
    QList<QStringList> groups{{}};
    QString trailing;
    for (qsizetype i = 0; i < conditions.size(); ++i) {
        const Condition &c = conditions.at(i);
        groups.last() << words(c);
        // The last connector has nothing to join yet. Opening a group for it would leave an empty
        // one at the end, so it is kept aside and appended.
        const bool last = i + 1 == conditions.size();
        if (last)
            trailing = c.shownConnector;
        else if (c.shownConnector == QStringLiteral("或者"))
            groups.append(QStringList());
    }
    QStringList shown;
    for (const QStringList &group : std::as_const(groups)) {
        const QString joined = group.join(QStringLiteral(" 并且 "));
        // Brackets appear only where they tell something: a single group, or a group of one
        // condition, goes without.
        shown << (groups.size() > 1 && group.size() > 1 ? QLatin1Char('(') + joined + QLatin1Char(')') : joined);
    }
    QString text = shown.join(QStringLiteral(" 或者 "));
    if (!trailing.isEmpty())
        text += QLatin1Char(' ') + trailing;
    return text.trimmed();
}

QString RefusalDetails(const Condition &condition, const ValueCheck &check)
{
    if (check.outcome != ValueCheck::Outcome::Refused)
        return QString();
    const QString item = QStringLiteral("“") + condition.shownItem + QStringLiteral("”");
    // Reads the same type letter as AcceptValue, so it must be asked while the condition still
    // carries it.
    switch (FieldTypeKind(condition.typeLetter)) {
    case ValueKind::Character:
        return item + QStringLiteral("需要一个设定值，不能为空。");
    case ValueKind::Date:
        return item + QStringLiteral("是日期，请按年-月-日输入，例如 2004-02-18 或 2004/2/18。");
    case ValueKind::Number:
        return item + QStringLiteral("是数值，请输入数字，例如 5、-3.25 或 0.5。");
    default:
        return QString();
    }
}

QStringList ValueChoices(const QString &defValue)
{
    QStringList choices;
    QString rest = defValue;
    qsizetype bar = rest.indexOf(QLatin1Char('|'));
    while (bar >= 0) {
        choices << rest.left(bar);
        // Each round drops the part taken together with its bar, so "a||b|" gives a, an empty
        // choice and b, and a text without a bar gives no choices.
        rest = rest.mid(bar + 1);
        bar = rest.indexOf(QLatin1Char('|'));
    }
    return choices;
}

} // namespace vorbel
