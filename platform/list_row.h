#pragma once
// One row of a data list as the list, its change log and its filter view share it. The list
// owns its rows; the others point at them.

#include <QVariant>
#include <QVector>

namespace plat {

struct ListRow {
    QVector<QVariant> values;   // every field, stored and calculated
    QVector<QVariant> original; // as read (empty for an appended row)
    bool inserted = false;      // appended and posted, not yet committed
    bool deleted = false;
    bool calcStale = false;     // a stored value changed since the calculated fields were filled
    bool fetched = false;       // read from the result (not appended)
    bool written = false;       // appended or changed here: a later page may hold it again
};

} // namespace plat
