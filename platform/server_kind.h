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
// | ODBC options, continued      |                          |                          | UseServerSidePrepare=0: |
// |                               |                          |                          | one round trip a        |
// |                               |                          |                          | statement (no parse,    |
// |                               |                          |                          | describe and close of a |
// |                               |                          |                          | server statement, no    |
// |                               |                          |                          | save point around each) |
// | begin of a transaction        | BEGIN IMMEDIATE: the     | the driver's call; the   | the driver's call; the  |
// |                               | database's write lock at | driver sends it with the | driver sends BEGIN with |
// |                               | once (through ODBC the   | first statement          | the first statement     |
// |                               | driver begins deferred)  |                          |                         |
// | rows held until the end of    | none needed: the writer  | WITH (UPDLOCK, HOLDLOCK, | FOR KEY SHARE (against  |
// | the transaction (lockingSelect)| holds the whole database| ROWLOCK), both modes (a  | delete, not against an  |
// |                               |                          | shared lock lets an      | edit) / FOR UPDATE      |
// |                               |                          | update lock through)     |                         |
// | insert leaving out rows held  | NOT EXISTS (one writer   | NOT EXISTS over the      | ON CONFLICT DO NOTHING  |
// | already (insertNew)           | at a time)               | table WITH (UPDLOCK,     | (waits for a row another|
// |                               |                          | HOLDLOCK)                | transaction is adding)  |
// | the same insert telling which | WITH ... ON CONFLICT DO  | OUTPUT inserted.<column> | ON CONFLICT DO NOTHING  |
// | rows it wrote                 | NOTHING RETURNING (3.35  | (a table with enabled    | RETURNING               |
// | (insertNewReturning)          | on; led by WITH: the     | triggers refuses it: off |                         |
// |                               | ODBC driver reads rows   | in a database with any)  |                         |
// |                               | only of a statement that |                          |                         |
// |                               | begins SELECT or WITH)   |                          |                         |
// | a delete telling the rows it  | WITH ... DELETE ...      | OUTPUT deleted.* (as the | RETURNING *             |
// | removed (deleteReturning)     | RETURNING * (as above)   | insert above)            |                         |
// | what a transaction has read   | yes: one writer at a     | no (read committed)      | no (read committed)     |
// | holds until it ends           | time; through ODBC a     |                          |                         |
// | (readsHold)                   | write resting on a read  |                          |                         |
// |                               | another changed fails    |                          |                         |
// | texts the same character for  | = ... collate binary     | = ... collate            | cast as text (the       |
// | character (sameSpelling)      |                          | Latin1_General_BIN2      | default collation)      |
// | conflicts, by error code      | extended result codes:   | error numbers 2627, 2601 | SQLSTATE 23505 key      |
// | (conflictOf)                  | 1555, 2067 key taken;    | key taken; 1222 lock     | taken; 55P03 lock       |
// |                               | 5, 6 (busy, locked) lock | timeout; 1205 deadlock   | timeout; 40P01, 40001   |
// |                               | timeout; through ODBC by |                          | deadlock                |
// |                               | the same words           |                          |                         |
// | a roll back with nothing left | the database is back in  | error 3903               | (a warning only)        |
// | to undo (the server ended the | autocommit; through ODBC |                          |                         |
// | transaction itself)           | "no transaction is       |                          |                         |
// |                               | active"                  |                          |                         |
//
// Which server a connection reached is known once it is open (the driver reports it); an ODBC
// server of another kind gets none of these changes. The ODBC options are chosen before the
// first connect from the driver that the connection string or its data source names, and
// checked against what the driver reports once connected. A connection counts as lost when the
// driver says so: an SQLSTATE of class 08, the driver's own connection-dead flag, or its
// "connection lost" text.

#include "error.h"
#include "sql_text.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QSqlDatabase;
class QSqlQuery;

namespace plat {

enum class ServerKind { Embedded, SqlServer, PostgreSql, Other };
// How a locking select holds its rows: against change (Share), or against change and other
// Update lockers too.
enum class RowLock { Share, Update };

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
    // The statement that begins a transaction, sent as text; empty: the driver's own call.
    QString beginStatement() const;
    // "select `columns` from `from` where `condition`", holding the rows it finds until the
    // transaction ends. `from` is one table with an optional correlation name.
    QString lockingSelect(const QString &columns, const QString &from, const QString &condition, RowLock lock) const;
    // An insert of the rows of `select` (which ends in its where clause) into `table`, leaving
    // out each row for which `held` (a condition on the table under the name vheld) finds one
    // already; decided by the server within the statement, and holding while another
    // transaction adds the same rows. Rows inserted are the statement's count.
    QString insertNew(const QString &table, const QString &columns, const QString &select, const QString &held) const;
    // Whether an insert or a delete can return the rows it wrote or removed (insertNewReturning,
    // deleteReturning): by the server's kind and, for the embedded database, the version of the
    // library that serves it.
    bool writeReturns = false;
    // Whether what a transaction has read stays so until it ends: a write of another
    // transaction that would change it waits, or this transaction's own write then fails. A
    // statement may then rest on what an earlier one of the transaction read.
    bool readsHold = false;
    // A condition: texts `a` and `b` are the same character for character (not only as the
    // server compares texts, blind to case).
    QString sameSpelling(const QString &a, const QString &b) const;
    // insertNew that also returns, for each row it wrote, the column `returned` of `table` (a
    // result of one column under that name): the caller learns which rows went in with the same
    // statement. Empty where the server cannot (writeReturns).
    QString insertNewReturning(const QString &table, const QString &columns, const QString &select, const QString &held,
                               const QString &returned) const;
    // A delete of the rows of `table` that `condition` names, returning every stored column of
    // each row it removed: what went is known as it was stored, with the same statement. Empty
    // where the server cannot (writeReturns).
    QString deleteReturning(const QString &table, const QString &condition) const;
    // The conflict that a failed statement met, by the diagnostics of the server (SQLSTATEs,
    // native error numbers, in the order reported) and, where a driver reports neither, its text.
    ServerError::Conflict conflictOf(const QStringList &states, const QStringList &nativeCodes, const QString &text) const;
};

// The value of a list parameter of listSelect: the texts as a JSON array.
QString listParameter(const QStringList &values);

// The connection string for `target` (a data source name, or a connection string that names
// DSN= or Database=): a bare data source name becomes "DSN=name", and the options of `kind`
// are added that neither the text nor its data source's entry (odbc.ini) sets.
QString odbcConnectionString(const QString &target, ServerKind kind, int lockTimeoutMs);
// The value that a connection string gives `keyword` (blind to case; braces around it taken
// off; a semicolon inside braces belongs to the value); "" when it gives none.
QString odbcConnectionValue(const QString &connectionString, const QString &keyword);
// The kind of server that the driver of an ODBC target serves, by the driver that the text
// (DRIVER=) or its data source names; Other when neither tells.
ServerKind odbcServerKindOf(const QString &target);

// The kind of server an open Qt connection reached.
ServerKind serverKindOf(const QSqlDatabase &db);
// The traits of a kind, as its servers' oldest version in use reads statements; the embedded
// database as the SQLite library linked into this program reads them.
const ServerTraits &serverTraits(ServerKind kind);
// The traits of the server an open Qt connection reached, as its version reads statements; on
// SQL Server, no write returns its rows where the database has an enabled table trigger.
ServerTraits serverTraitsOf(const QSqlDatabase &db);

// The diagnostics of the statement that just failed on `query`: SQLSTATEs and native error
// numbers, as the driver reports them.
void failureCodes(const QSqlDatabase &db, const QSqlQuery &query, QStringList *states, QStringList *nativeCodes);
// True when a failed roll back on `db` failed because the server had ended the transaction
// itself (a deadlock victim, a trigger's roll back): nothing is left to undo.
bool noTransactionLeft(const QSqlDatabase &db);

// True when the statement that just failed on `query` failed because the connection to the
// server is gone (not because the server refused the statement).
bool connectionLost(const QSqlDatabase &db, const QSqlQuery &query);
// The same for a failed transaction call on `db` (its last error).
bool connectionLost(const QSqlDatabase &db);

} // namespace plat
