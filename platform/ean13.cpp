/*
 * Tests the form first, so that the check digit arithmetic works on plain digits only.
 */
#include "ean13.h"

namespace plat {

bool hasEan13Form(const QString &code)
{
    if (code.size() != 13)
        return false;
    // A range test, because QChar::isDigit would also take digits of other scripts.
    for (const QChar c : code)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool isValidEan13(const QString &code)
{
    if (!hasEan13Form(code))
        return false;
    // Weights alternate 1, 3 from the left: 123456789012 sums to 92, and 10 - 2 gives check digit
    // 8. The outer % 10 turns a 10 into 0.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (code.at(i).unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10 == code.at(12).unicode() - u'0';
}

} // namespace plat
