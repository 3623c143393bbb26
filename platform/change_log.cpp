/*
 * Gathers the changes of a list's rows and writes them to the database in order. The recording
 * methods keep one entry for a row that was read, and apply turns each entry into one statement,
 * taking the values from the row at that moment. A successful apply lowers the unapplied flag but
 * keeps the entries; clear drops them.
 */
#include "change_log.h"
#include "database.h"
#include "error.h"

namespace plat {
namespace {

QString kindName(ChangeLog::Kind kind)
{
    switch (kind) {
    case ChangeLog::Kind::Insert:
        return QStringLiteral("insert");
    case ChangeLog::Kind::Modify:
        return QStringLiteral("modify");
    case ChangeLog::Kind::Delete:
        break;
    }
    return QStringLiteral("delete");
}

} // namespace

QString recordChangedMessage()
{
    return QStringLiteral("该记录已被其他用户修改或删除！");
}

void ChangeLog::setStatement(Kind kind, const QString &text)
{
    (kind == Kind::Insert ? m_insert : kind == Kind::Modify ? m_modify : m_delete) = text;
}

QString ChangeLog::statement(Kind kind) const
{
    return kind == Kind::Insert ? m_insert : kind == Kind::Modify ? m_modify : m_delete;
}

void ChangeLog::insertRecorded(ListRow *row)
{
    m_changes.append({Kind::Insert, row});
    m_unapplied = true;
}

void ChangeLog::modifyRecorded(ListRow *row)
{
    // A row that already has an entry needs no other: a pending insert sends the row's values as
    // they stand at apply, later edits included.
    if (!contains(row))
        m_changes.append({Kind::Modify, row});
    m_unapplied = true;
}

void ChangeLog::deleteRecorded(ListRow *row)
{
    // Set before the early return, so dropping an appended row also counts as a change.
    m_unapplied = true;
    if (row->inserted) {
        forget(row); // never sent, or sent in a batch that was not committed: nothing to delete
        return;
    }
    bool converted = false;
    for (Change &c : m_changes) {
        if (c.row == row) {
            c.kind = Kind::Delete;
            converted = true;
        }
    }
    if (!converted)
        m_changes.append({Kind::Delete, row});
}

void ChangeLog::forget(const ListRow *row)
{
    m_changes.removeIf([row](const Change &c) { return c.row == row; });
}

bool ChangeLog::contains(const ListRow *row) const
{
    for (const Change &c : m_changes)
        if (c.row == row)
            return true;
    return false;
}

void ChangeLog::clear()
{
    m_changes.clear();
    m_unapplied = false;
}

void ChangeLog::apply(const QString &databaseName, const QVector<FieldDef> &fields)
{
    for (const Change &change : std::as_const(m_changes)) {
        const QString kind = kindName(change.kind);
        const QString text = statement(change.kind);
        if (text.trimmed().isEmpty())
            throw Error(QStringLiteral("The list has no %1 statement").arg(kind));
        Query query;
        query.setDatabaseName(databaseName);
        query.setSql(text);
        const ListRow *row = change.row;
        for (const QString &name : query.paramNames()) {
            // `OLD_Code` and `old_code` both look up the rest, from the fifth character on, and
            // take the value as read; `Code` takes the new value. A row without original values
            // sends null for its OLD_ parameters.
            const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
            const int f = indexOfField(fields, old ? name.mid(4) : name);
            if (f < 0)
                throw Error(QStringLiteral("Parameter '%1' of the %2 statement names no field of the list").arg(name, kind));
            query.setParam(name, old ? (row->original.isEmpty() ? QVariant() : row->original.at(f)) : row->values.at(f));
        }
        const int changed = query.execSql();
        if (changed == 0)
            throw Error(recordChangedMessage());
        if (changed < 0)
            throw Error(QStringLiteral("The database did not tell how many rows the %1 statement changed").arg(kind));
    }
    // Reached only when every statement changed at least one row; an error on the way leaves the
    // flag as it was.
    m_unapplied = false;
}

} // namespace plat
