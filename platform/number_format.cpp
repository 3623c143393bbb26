/*
 * Formats a number by working on its decimal digits as text. formatNumber splits the format into
 * prefix, placeholders and suffix, lets roundedDigits round the absolute value to the most
 * decimals allowed, then trims or pads both sides, groups the whole part and puts the sign back
 * last.
 */
#include "number_format.h"

#include <cmath>

namespace plat {
namespace {

QString withThousands(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes before a digit when the digits from it to the end are a multiple of three:
        // 1234567 gets them at i = 1 and 4.
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

// The digits of a non-negative value with exactly `decimals` decimals, rounded half away from
// zero on the value as written with 15 significant digits, so that 1.005 rounds to 1.01 and
// 1234.5 to 1235 as a person reads them, not as their binary approximations would round.
void roundedDigits(double value, int decimals, QString &whole, QString &fraction)
{
    // Whole digits and printed decimals share the 15 significant digits: 1234.5 has 4 whole
    // digits, so 11 decimals are printed. Values below 1 count one whole digit.
    int wholeDigits = 1;
    for (double v = value; v >= 10; v /= 10)
        ++wholeDigits;
    const QString fixed = QString::number(value, 'f', qMax(0, 15 - wholeDigits));
    const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
    whole = dot < 0 ? fixed : fixed.left(dot);
    fraction = dot < 0 ? QString() : fixed.mid(dot + 1);
    if (fraction.size() <= decimals) {
        fraction = fraction.leftJustified(decimals, QLatin1Char('0'));
        return;
    }
    // The first dropped digit alone decides. 1.005 is printed as 1.00500000000000, so at two
    // decimals the 5 rounds it up.
    const bool up = fraction.at(decimals) >= QLatin1Char('5');
    fraction.truncate(decimals);
    if (!up)
        return;
    // Joined so that a carry can cross the point: 9.99 at one decimal gives "99", which turns to
    // "00", gains a leading 1 and splits into "10" and "0".
    QString all = whole + fraction;
    qsizetype i = all.size() - 1;
    for (; i >= 0; --i) {
        if (all.at(i) == QLatin1Char('9')) {
            all[i] = QLatin1Char('0');
        } else {
            all[i] = QChar(all.at(i).unicode() + 1);
            break;
        }
    }
    if (i < 0)
        all.prepend(QLatin1Char('1'));
    whole = all.left(all.size() - decimals);
    fraction = all.right(decimals);
}

} // namespace

QString formatNumber(double value, const QString &format)
{
    // Infinities and NaN have no digits to round, so they skip the format as well.
    if (format.isEmpty() || !std::isfinite(value))
        return QString::number(value, 'g', 15);
    auto isPlaceholder = [](QChar c) {
        return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.');
    };
    qsizetype start = 0;
    while (start < format.size() && !isPlaceholder(format.at(start)))
        ++start;
    qsizetype end = format.size();
    while (end > start && !isPlaceholder(format.at(end - 1)))
        --end;
    const QString prefix = format.left(start);
    const QString suffix = format.mid(end);
    const QString body = format.mid(start, end - start);

    const bool thousands = body.contains(QLatin1Char(','));
    const qsizetype point = body.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? body : body.left(point);
    const QString fraction = point < 0 ? QString() : body.mid(point + 1);
    const int minWhole = int(whole.count(QLatin1Char('0')));
    const int minDecimals = int(fraction.count(QLatin1Char('0')));
    const int maxDecimals = minDecimals + int(fraction.count(QLatin1Char('#')));

    QString intPart, decPart;
    roundedDigits(std::fabs(value), maxDecimals, intPart, decPart);
    // Rounding filled every optional place; zeros there are dropped again. With "0.0#", 2.5 comes
    // back as "50" and shows "2.5".
    while (decPart.size() > minDecimals && decPart.endsWith(QLatin1Char('0')))
        decPart.chop(1);
    // Leading zeros beyond the fewest whole digits go ("0.5" with ".00" shows ".50").
    while (intPart.size() > minWhole && intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    while (intPart.size() < minWhole)
        intPart.prepend(QLatin1Char('0'));
    if (thousands)
        intPart = withThousands(intPart);
    QString text = intPart;
    if (!decPart.isEmpty())
        text += QLatin1Char('.') + decPart;
    // Judged on the rounded digits, not the value, so a negative number that rounds to nothing
    // gets no minus. Commas are passed over because grouping has already been done.
    bool zero = true;
    for (const QChar c : intPart + decPart)
        zero = zero && (c == QLatin1Char('0') || c == QLatin1Char(','));
    if (value < 0 && !zero)
        text.prepend(QLatin1Char('-'));
    return prefix + text + suffix;
}

} // namespace plat
