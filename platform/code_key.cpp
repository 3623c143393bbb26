#include "code_key.h"

#include <algorithm>

namespace plat {

QString codeKey(const QString &code)
{
    // Most codes are digits and lower-case letters already: those are their own key, found
    // without the case tables.
    const auto plain = [](QChar c) { return c.unicode() < 0x80 && (c.unicode() < u'A' || c.unicode() > u'Z'); };
    if (std::all_of(code.cbegin(), code.cend(), plain) && !code.endsWith(QLatin1Char(' ')))
        return code;
    qsizetype end = code.size();
    while (end > 0 && code.at(end - 1) == QLatin1Char(' '))
        --end;
    // Folded rather than lower-cased: letters with more than one upper or lower form meet too.
    // A code already in its key form comes back shared, not copied.
    return code.left(end).toCaseFolded();
}

bool sameCode(const QString &a, const QString &b)
{
    return codeKey(a) == codeKey(b);
}

} // namespace plat
