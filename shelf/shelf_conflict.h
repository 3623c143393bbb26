#pragma once
// A shelf save that another workstation's change refused: what the user typed, what was read
// when the edit began and what the database holds now, field by field. Plain values without
// widgets: the register raises it, the shelf editor shows it side by side.

#include "common/operation_refused.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace vorbel {

struct ShelfConflict {
    QString shelfCode;
    QStringList fields;      // the shelf's stored fields, in the editor's order
    QVector<QVariant> typed; // what the user typed
    QVector<QVariant> read;  // what was read when the edit began
    QVector<QVariant> now;   // what the database holds now; empty when the shelf was deleted
    bool deleted = false;

    // A field whose three values are not all the same, as the user reads them (an empty
    // value and no value look alike).
    bool differs(int field) const;
    // A field the other workstation changed: its value now is not the one read.
    bool changedByOther(int field) const;
};

// Raised by ShelfRegister::saveShelf when the shelf was changed or deleted meanwhile; its
// message is "该记录已被其他用户修改或删除！".
class ShelfConflictError : public OperationRefused {
public:
    ShelfConflictError(const QString &message, ShelfConflict conflict)
        : OperationRefused(message), m_conflict(std::move(conflict))
    {
    }
    const ShelfConflict &conflict() const noexcept { return m_conflict; }

private:
    ShelfConflict m_conflict;
};

} // namespace vorbel
