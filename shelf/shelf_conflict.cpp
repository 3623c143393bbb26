/*
 * Compares a field's typed, read and current values as text, a position without a value counting
 * as empty.
 */
#include "shelf_conflict.h"

namespace vorbel {
namespace {
QString shown(const QVector<QVariant> &values, int field)
{
    return field < values.size() ? values.at(field).toString() : QString();
}
} // namespace

bool ShelfConflict::differs(int field) const
{
    const QString typedText = shown(typed, field);
    if (typedText != shown(read, field))
        return true;
    // A deleted shelf has no current values; comparing with them would mark every non-empty field.
    return deleted ? false : typedText != shown(now, field);
}

bool ShelfConflict::changedByOther(int field) const
{
    return !deleted && shown(read, field) != shown(now, field);
}

} // namespace vorbel
