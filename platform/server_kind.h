#pragma once
// The kinds of database server that a connection may reach, and everything that differs
// between them. This is the one place that knows: code above the platform layer never asks
// which server it talks to, and statement texts are written once, as the chain's server
// reads them.
//
// What differs, all of it:
//
// | What                          | Embedded (SQLite)        | SQL Server               | PostgreSQL              |
// |-------------------------------|--------------------------|--------------------------|-------------------------|
// | set-up right after connect    | foreign keys on;         | SET NOCOUNT OFF (true    | SET lock_timeout        |
// |                               | busy timeout = lock      | rows-affected counts);   |                         |
// |                               | timeout                  | SET LOCK_TIMEOUT         |                         |
// | ODBC connection options, when | Timeout=<lock timeout>   | none                     | Protocol=7.4-1: an      |
// | the alias does not set them   | (the SQLite driver's own |                          | error rolls back the    |
// |                               | wait for a lock)         |                          | transaction, as every   |
// |                               |                          |                          | action does; no save    |
// |                               |                          |                          | point per statement     |
// | "[" in a LIKE value           | as typed                 | written "[[]" (the       | as typed                |
// |                               |                          | server reads "[" as a    |                         |
// |                               |                          | pattern)                 |                         |
// | "\" in a LIKE value           | as typed                 | as typed                 | written "\\" (the       |
// |                               |                          |                          | server's LIKE escape)   |
// | a value with characters       | '...'                    | N'...' (else characters  | '...'                   |
// | outside ASCII                 |                          | outside the client's     |                         |
// |                               |                          | code page are lost)      |                         |
// | a list of texts bound as one  | json_each(:p)            | none: the caller binds   | json_array_elements_    |
// | parameter (a JSON array):     |                          | the texts in chunks      | text(cast(:p as json)), |
// | listSelect                    |                          | (OPENJSON needs 2016+)   | each cast to citext     |
// |                               |                          |                          | (compares case-blind,   |
// |                               |                          |                          | as the schema's texts)  |
//
// Which server a connection reached is known once it is open (the driver reports it); an ODBC
// server of another kind gets none of these changes. A connection counts as lost when the
// driver says so: an SQLSTATE of class 08, the driver's own connection-dead flag, or its
// "connection lost" text.

#include "sql_text.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QSqlDatabase;
class QSqlQuery;

namespace plat {

enum class ServerKind { Embedded, SqlServer, PostgreSql, Other };

struct ServerTraits {
    ServerKind kind = ServerKind::Other;
    QString name;         // for messages and benchmarks: "SQLite", "SQL Server", "PostgreSQL"
    sql::Dialect dialect; // how statement texts are written for it
    // Statements run right after connecting, in this order.
    QStringList sessionSetup(int lockTimeoutMs) const;
    // Keywords and values that an ODBC connection string to this server gets, unless it names
    // the keyword itself.
    QList<QPair<QString, QString>> odbcOptions(int lockTimeoutMs) const;
    // A select of one text column `column`, one row per element of the JSON array of texts
    // that the one parameter `:param` carries (see listParameter): a list of any length costs
    // one parameter to bind and the same statement text. Empty for a server that cannot split
    // such a list.
    QString listSelect(const QString &param, const QString &column) const;
};

// The value of a list parameter of listSelect: the texts as a JSON array.
QString listParameter(const QStringList &values);

// `target` (a data source name or a connection string) with the options of `kind` that it
// does not name yet.
QString withOdbcOptions(const QString &target, ServerKind kind, int lockTimeoutMs);

// The kind of server an open Qt connection reached.
ServerKind serverKindOf(const QSqlDatabase &db);
const ServerTraits &serverTraits(ServerKind kind);

// True when the statement that just failed on `query` failed because the connection to the
// server is gone (not because the server refused the statement).
bool connectionLost(const QSqlDatabase &db, const QSqlQuery &query);
// The same for a failed transaction call on `db` (its last error).
bool connectionLost(const QSqlDatabase &db);

} // namespace plat
