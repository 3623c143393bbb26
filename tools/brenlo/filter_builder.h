#pragma once
// Filter expressions from the rows of the filter dialog, in the syntax of
// platform/filter_expression.h. Pure text: no widget, no list.

#include <QList>
#include <QString>

namespace brenlo {

enum class FilterOperator { Equal, NotEqual, Greater, GreaterOrEqual, Less, LessOrEqual, BeginsWith };
enum class FilterJoin { And, Or };

struct FilterCondition {
    QString field; // empty: the row is not used
    FilterOperator op = FilterOperator::Equal;
    QString value;
    FilterJoin join = FilterJoin::And; // how the row joins the rows before it (unused on the first)
};

// A field as the syntax names it: as it is when it is a plain name, else in brackets.
QString FilterFieldName(const QString &field);
// A text literal: between single quotes, a quote inside doubled. Text literals also compare
// with number fields (as numbers, when the text reads as one), so every value is written so.
QString FilterTextLiteral(const QString &value);
// One comparison. "Begins with" is "=" with a literal ending in "*".
QString FilterComparison(const FilterCondition &condition);
// The rows in use, joined in the order they stand: a change of join puts what stands before it
// in parentheses, so that the rows are read from top to bottom ("(a or b) and c") whatever the
// syntax's binding. No row in use: the empty expression.
QString BuildFilterExpression(const QList<FilterCondition> &conditions);

} // namespace brenlo
