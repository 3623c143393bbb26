#pragma once
// The pending changes of a data list, in the order they were made, and the three statements
// that write them (as QSqlTableModel keeps its edit cache): insert, modify and delete, each
// text with parameters named after the list's fields (the new values) and after them with the
// prefix OLD_ (the values as read), names blind to case.
//
// The log points at the list's rows (list_row.h); the list owns them and tells the log what
// happens to them.

#include "field_def.h"
#include "list_row.h"

#include <QString>
#include <QVector>

namespace plat {

// The message of an apply whose statement changed no row.
QString recordChangedMessage();

class ChangeLog {
public:
    enum class Kind { Insert, Modify, Delete };
    struct Change {
        Kind kind;
        ListRow *row;
    };

    // ---- The statements ----
    void setStatement(Kind kind, const QString &text);
    QString statement(Kind kind) const;

    // ---- Recording ----
    // A row appended and posted.
    void insertRecorded(ListRow *row);
    // A row read and changed: recorded once, however often it changes.
    void modifyRecorded(ListRow *row);
    // A row deleted. A row appended here (row->inserted) loses its changes: nothing of it is
    // sent. A row read and modified is now deleted instead, where its modification stood.
    void deleteRecorded(ListRow *row);
    // Drops the changes of a row that goes without being deleted (an append cancelled).
    void forget(const ListRow *row);

    bool contains(const ListRow *row) const;
    bool isEmpty() const { return m_changes.isEmpty(); }
    const QVector<Change> &changes() const { return m_changes; }
    // Changes were made since the last successful apply.
    bool hasUnapplied() const { return m_unapplied; }
    // Forgets every change (committed, or cancelled).
    void clear();

    // ---- Writing ----
    // Sends every change in order through its statement on the database `databaseName`,
    // values taken from the row by the fields' names. A statement that changes no row fails
    // with recordChangedMessage(); a driver that cannot tell how many rows a statement changed
    // fails too: success is never assumed. On failure nothing is marked as sent: the caller
    // rolls its transaction back, and the next apply sends the whole batch again.
    void apply(const QString &databaseName, const QVector<FieldDef> &fields);

private:
    QString m_insert, m_modify, m_delete;
    QVector<Change> m_changes;
    bool m_unapplied = false;
};

} // namespace plat
