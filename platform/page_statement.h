#pragma once
// The statements that read a list's result one page at a time, as text.
//
// A page is "the next rows after the last row read": the list's statement becomes a derived
// table, ordered by the statement's own ORDER BY columns followed by the list's key columns, and
// each further page asks for the rows that come after the values of the last row read (a keyset
// page). No server cursor stays open between pages, so a connection that holds one open result
// at a time (SQL Server over plain TDS) can run other statements between them, and a page costs
// the same wherever it starts.
//
// The ordering puts NULL before every value, as SQL Server and SQLite order by default
// (PostgreSQL is told so). The key columns identify a row of the result and are never NULL.
//
// A statement can be paged when its last top-level clause is an ORDER BY of plain columns
// (optionally qualified, "g.fname") or it has none, and it has no TOP, LIMIT, OFFSET or FETCH of
// its own. Otherwise isPageable() is false and the list reads the whole result at once.
//
// Pure text: no connection, no widget. The parameters that the texts add are named
// vpage_0, vpage_1, ... (see afterColumns).

#include "server_kind.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace plat::sql {

struct SortColumn {
    QString column; // as the derived table names it: the last part of the expression
    bool descending = false;
    bool key = false; // a key column: never NULL
};

class PageStatement {
public:
    PageStatement(const QString &statement, const QStringList &keyColumns, ServerKind server);

    bool isPageable() const { return m_pageable; }
    // The statement without its ORDER BY clause.
    QString body() const { return m_body; }
    // The full ordering: the statement's columns, then the key columns that it does not name.
    const QList<SortColumn> &ordering() const { return m_order; }

    // The first `rows` rows of the result, in the ordering (every row for 0).
    QString firstPage(int rows) const;
    // The `rows` rows after the last row read (every row after it for 0). lastIsNull tells, per column of afterColumns(),
    // whether the last row read had NULL there: that column then gets no parameter.
    QString nextPage(int rows, const QVector<bool> &lastIsNull) const;
    // The columns whose values in the last row read the parameters vpage_0, vpage_1, ... take.
    QStringList afterColumns() const;
    static QString parameterName(int index);
    // The number of rows of the whole result.
    QString countStatement() const;

private:
    QString ordered(const QString &where, int rows) const;

    QString m_body;
    QList<SortColumn> m_order;
    ServerKind m_server;
    bool m_pageable = false;
};

} // namespace plat::sql
