#include "code_key.h"

namespace plat {

QString codeKey(const QString &code)
{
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
