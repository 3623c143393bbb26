/*
 * Turns condition rows into one filter text. BuildFilterExpression walks the rows and has
 * FilterComparison write each used one, which in turn quotes the field and the value. The
 * functions keep no state between calls.
 */
#include "filter_builder.h"

#include "tool_text.h"

namespace brenlo {
namespace {
// Letters are meant in the Unicode sense, so a Chinese name passes; "2nd" starts with a digit and
// ends up as [2nd].
bool isPlainName(const QString &name)
{
    // The names that the syntax reads without brackets.
    if (name.isEmpty() || !(name.at(0).isLetter() || name.at(0) == QLatin1Char('_')))
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

QString operatorText(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Equal:
    case FilterOperator::BeginsWith: return text("=");
    case FilterOperator::NotEqual: return text("<>");
    case FilterOperator::Greater: return text(">");
    case FilterOperator::GreaterOrEqual: return text(">=");
    case FilterOperator::Less: return text("<");
    case FilterOperator::LessOrEqual: return text("<=");
    }
    return text("=");
}
} // namespace

QString FilterFieldName(const QString &field)
{
    return isPlainName(field) ? field : QLatin1Char('[') + field + QLatin1Char(']');
}

// O'Neil becomes 'O''Neil'; without the doubling the literal would end after the O.
QString FilterTextLiteral(const QString &value)
{
    QString doubled = value;
    doubled.replace(QLatin1Char('\''), text("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// Field name, GreaterOrEqual and 10 give "name >= '10'"; BeginsWith and ab give "name = 'ab*'".
QString FilterComparison(const FilterCondition &condition)
{
    const QString value = condition.op == FilterOperator::BeginsWith ? condition.value + QLatin1Char('*')
                                                                     : condition.value;
    return FilterFieldName(condition.field) + QLatin1Char(' ') + operatorText(condition.op) + QLatin1Char(' ')
        + FilterTextLiteral(value);
}

QString BuildFilterExpression(const QList<FilterCondition> &conditions)
{
    QString expression;
    bool first = true;
    bool joined = false;
    FilterJoin lastJoin = FilterJoin::And;
    for (const FilterCondition &c : conditions) {
        if (c.field.isEmpty())
            continue;
        if (first) {
            expression = FilterComparison(c);
            first = false;
            continue;
        }
        // The second used row finds joined still false, so a single comparison gets no
        // parentheses. With a, "or" b, "and" c, the third row differs from lastJoin and the text
        // becomes "(a or b) and c".
        if (joined && c.join != lastJoin)
            expression = QLatin1Char('(') + expression + QLatin1Char(')');
        expression += (c.join == FilterJoin::And ? text(" and ") : text(" or ")) + FilterComparison(c);
        lastJoin = c.join;
        joined = true;
    }
    return expression;
}

} // namespace brenlo
