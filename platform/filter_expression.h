#pragma once
// The filter syntax of data lists: the one place that defines it. The grid-tools filter hands
// its result to DataList::setFilter in this syntax.
//
//   expression  := term { OR term }
//   term        := factor { AND factor }
//   factor      := NOT factor | "(" expression ")" | comparison
//   comparison  := field operator literal
//   field       := a name of letters, digits and "_" (not starting with a digit), or a name
//                  in brackets ([Shelf Code])
//   operator    := "=" | "<>" | "<" | "<=" | ">" | ">="
//   literal     := 'text' | "text" (a doubled quote inside stands for one) | number
//                  (digits, optional sign and decimal point: 12, -3.5)
//
// AND binds tighter than OR; keywords and field names are blind to case. An empty (or blank)
// expression lets every row through.
//
// Comparing:
// - A text literal is compared with the field's text, blind to case. With "=" or "<>", a text
//   literal ending in "*" means "begins with" ('A*' matches "abc" and "A"). An empty field
//   (null) reads as empty text.
// - A number literal, or a text literal compared with a number field when the text reads as a
//   number, is compared as numbers. A value that does not read as a number (empty included) is
//   unequal to every number: "<>" holds, every other operator fails.
//
// A malformed expression raises plat::Error naming what is wrong and where.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace plat {

// One field's value as a comparison sees it.
struct FilterOperand {
    QVariant value;
    bool isNumber = false; // the field is a number field
};

class FilterExpression {
public:
    // Resolves a field name of the expression for the row being tested; raises plat::Error for
    // a name that the list does not have.
    using FieldLookup = std::function<FilterOperand(const QString &field)>;

    FilterExpression(); // the empty expression
    ~FilterExpression();
    FilterExpression(const FilterExpression &other);
    FilterExpression &operator=(const FilterExpression &other);

    // Raises plat::Error for a malformed expression.
    static FilterExpression parse(const QString &text);

    bool isEmpty() const { return !m_root; }
    QString text() const { return m_text; }
    // The field names that the expression compares, each once, as written.
    QStringList fieldNames() const;

    bool matches(const FieldLookup &lookup) const;

    // The expression in words for the people who use the lists, never in the syntax: each
    // field by `caption` (its column title), the operators as 等于, 不等于, 大于, 大于或等于,
    // 小于, 小于或等于, 以…开头, 不以…开头, texts in quotes “…”, joined by 并且 / 或者 / 并非,
    // with brackets where the grouping needs them. Empty for the empty expression.
    QString inWords(const std::function<QString(const QString &field)> &caption) const;

    struct Node;

private:
    QString m_text;
    std::shared_ptr<const Node> m_root; // immutable once parsed, so copies share it
};

} // namespace plat
