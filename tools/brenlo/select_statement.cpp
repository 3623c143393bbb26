/*
 * Turns a field list separated by "|" into a select statement, and refuses the whole list at the
 * first name that is not a plain identifier.
 */
#include "select_statement.h"

#include "tool_text.h"

namespace brenlo {

bool IsPlainIdentifier(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        // A digit counts only after the first position: "a1" passes, "1a" fails at index 0.
        if (!(letter || (digit && i > 0)))
            return false;
    }
    return true;
}

SelectStatement BuildSelectStatement(const QString &tablePart, const QString &fieldList)
{
    SelectStatement s;
    if (fieldList.isEmpty()) {
        s.error = text("没有指定字段！");
        return s;
    }
    // split() keeps empty parts, so "A||B" or a trailing "|" yields an empty name, which the check
    // below refuses.
    s.fields = fieldList.split(QLatin1Char('|'));
    for (const QString &f : std::as_const(s.fields)) {
        if (!IsPlainIdentifier(f)) {
            s.error = text("字段名不正确：") + f;
            return s;
        }
    }
    s.text = text("select ") + s.fields.join(QLatin1Char(',')) + text(" from ") + tablePart;
    return s;
}

} // namespace brenlo
