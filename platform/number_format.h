#pragma once
// How number fields show their values: pure functions, no list, no widget.

#include <QString>

namespace plat {

// A number shown in a display format such as ",0.00": a "," asks for thousands separators,
// the zeros after "." give exactly that many decimals ("#" an optional one), the zeros before
// it the fewest whole digits. ",0." shows no decimals and no point. Text before the first and
// after the last placeholder is copied. With ",0.00", 1234.5 shows as "1,234.50", -0.001 as
// "0.00". An empty format gives the plain number.
QString formatNumber(double value, const QString &format);

} // namespace plat
