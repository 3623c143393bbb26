#pragma once
// Many rows made by the database itself, on every driver: a statement that begins with
// numbersUpTo(n) selects from n(i), i running from 1 to n.

#include <QString>

namespace testing_support {

inline QString numbersUpTo(int count)
{
    return QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ").arg(count);
}

} // namespace testing_support
