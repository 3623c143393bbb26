#pragma once
// Database connections opened by alias, and the query objects that run statements on them.
//
// An alias names where the data lives: an ODBC data source (SQL Server through FreeTDS in
// production, where the data source names server, database and login) or an embedded SQLite
// database file. Aliases are defined by the program (the host) or read from an alias file:
// an INI file whose groups are alias names, each with Driver=SQLite and Database=<file>, or
// Driver=ODBC and DataSource=<data source name, or an ODBC connection string in double quotes,
// since a semicolon outside quotes starts a comment in an INI file>. The file is
// "db-aliases.ini" beside the host executable, or the file that VPLATFORM_ALIASES names.
//
// An alias may also set LockTimeout=<seconds>: how long a statement waits for a row that
// another workstation holds before it fails (10 s when not set).
//
// Transactions go through the driver's own transaction calls (autocommit off, end
// transaction) on every server. A connection that the server or the network ends is opened
// again with the same alias and password: outside a transaction at once, and the read that
// met the loss is tried once more; inside a transaction the statement fails (the server has
// undone the transaction) and the next action runs on the new connection. What differs
// between servers is in server_kind.h.
//
// Everything here runs on the user-interface thread. Errors are raised as plat::Error with the
// database's own message; no password ever appears in one.

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>

#include "named_parameters.h"
#include "server_kind.h"

namespace plat {

class EmbeddedReader;
constexpr int kDefaultLockTimeoutMs = 10000;

struct AliasDefinition {
    enum class Kind { Sqlite, Odbc };
    Kind kind = Kind::Sqlite;
    QString target; // SQLite: the database file; ODBC: data source name or connection string
    int lockTimeoutMs = kDefaultLockTimeoutMs;
    // Whether writes may return the rows they wrote or removed where the server can
    // (ServerTraits::writeReturns); off, they read them with a statement of their own.
    bool writesReturn = true;
};

namespace aliases {
void define(const QString &alias, const AliasDefinition &definition);
void undefine(const QString &alias);
// A defined alias, else one from the alias file; names compared without regard to case.
std::optional<AliasDefinition> find(const QString &alias);
} // namespace aliases

class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    // Settings, as a database component has them.
    void setHandleShared(bool on) { m_handleShared = on; }
    void setAliasName(const QString &alias) { m_alias = alias; }
    void setLoginPrompt(bool on) { m_loginPrompt = on; }
    void setParam(const QString &name, const QString &value);
    // The name under which query objects find this connection.
    void setDatabaseName(const QString &name);
    void setKeepConnection(bool on) { m_keepConnection = on; }

    QString aliasName() const { return m_alias; }
    QString databaseName() const { return m_name; }
    bool loginPrompt() const { return m_loginPrompt; }
    bool keepConnection() const { return m_keepConnection; }
    bool handleShared() const { return m_handleShared; }

    // Opens the connection and prepares the session (server_kind.h). Errors are raised.
    void open();
    void close();
    // False after the connection was lost, until it is opened again.
    bool isOpen() const;
    // True when the alias leads through ODBC.
    bool isOdbc() const { return m_kind == AliasDefinition::Kind::Odbc; }
    // What the open connection reached, and how statements are written for it.
    const ServerTraits &server() const { return m_traits; }
    // How long a statement waits for a lock (the alias's setting unless set here); takes
    // effect when the connection is next opened.
    int lockTimeoutMs() const { return m_lockTimeoutMs; }
    void setLockTimeoutMs(int ms) { m_lockTimeoutMs = ms; m_lockTimeoutSet = true; }

    // The driver's transaction calls. Begin while one is open, commit or roll back without
    // one, and a failing call are errors. Rolling back a transaction that the server ended
    // with a lost connection succeeds: there is nothing left to undo.
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    bool inTransaction() const { return m_inTransaction; }

    QSqlDatabase database() const;

    // Statements sent so far, so that the cost of a user action can be measured.
    quint64 statementCount() const { return m_statements; }
    void countStatement() { ++m_statements; }
    // How often the connection was opened again after being lost.
    int reconnectCount() const { return m_reconnects; }

    // The open connection known under `name` (its database name), or nullptr.
    static Connection *byName(const QString &name);

private:
    friend class Query;
    void openSession();
    void closeSession();
    // Opens a connection that was lost; raises when the server cannot be reached.
    void ensureOpen();
    // Closes the session and opens a new one; false when the server cannot be reached (the
    // connection then stays lost, and the next statement tries again).
    bool replaceSession();
    // Called when a statement met a lost connection. Returns true when the statement may be
    // sent once more on the new connection: outside a transaction for a read, inside one only
    // when nothing of the transaction had reached the server yet.
    bool recoverLostConnection(bool reading);
    // The reader of an embedded session (nullptr through ODBC), kept until the session closes.
    EmbeddedReader *embeddedReader();
    void statementSucceeded() { if (m_inTransaction) ++m_transactionStatements; }
    // Begins on the open session: the server's begin statement, else the driver's call.
    bool beginOnSession();
    void endDriverTransaction();

    QString m_alias;
    QString m_name;
    QString m_password;
    QString m_qtName;
    bool m_handleShared = false;
    bool m_loginPrompt = true;
    bool m_keepConnection = true;
    QString m_target;
    AliasDefinition::Kind m_kind = AliasDefinition::Kind::Sqlite;
    ServerTraits m_traits = serverTraits(ServerKind::Embedded);
    int m_lockTimeoutMs = kDefaultLockTimeoutMs;
    bool m_lockTimeoutSet = false;
    bool m_writesReturn = true;
    bool m_registered = false;
    bool m_lost = false;
    bool m_inTransaction = false;
    bool m_transactionLost = false;
    int m_transactionStatements = 0;
    int m_reconnects = 0;
    quint64 m_statements = 0;
    std::unique_ptr<EmbeddedReader> m_reader;
};

// A field value as read: conversions raise plat::Error when the value is not of that kind.
class FieldValue {
public:
    FieldValue(QString name, QVariant value) : m_name(std::move(name)), m_value(std::move(value)) {}
    const QVariant &value() const { return m_value; }
    bool isNull() const { return m_value.isNull(); }
    QString asString() const;
    int asInteger() const;     // null gives 0
    double asFloat() const;    // null gives 0

private:
    QString m_name;
    QVariant m_value;
};

// A query object: statement text with named parameters, opened to read rows in order or
// executed to change data. Opening reads every row at once and releases the server's result,
// so a connection never holds two open results.
class Query : public QObject {
    Q_OBJECT
public:
    explicit Query(QObject *parent = nullptr);
    ~Query() override;

    void close();
    // Points the query at the connection known under this name.
    void setDatabaseName(const QString &name) { m_databaseName = name; }
    QString databaseName() const { return m_databaseName; }
    // Lines are joined by line breaks.
    void setSql(const QString &text);
    void setSql(const QStringList &lines) { setSql(lines.join(QLatin1Char('\n'))); }
    QString sql() const { return m_sql; }

    // Parameters are matched without regard to case; one the statement does not have is an error.
    void setParam(const QString &name, const QVariant &value) { m_params.setValue(name, value); }
    bool hasParam(const QString &name) const { return m_params.contains(name); }
    QStringList paramNames() const { return m_params.names(); }
    // Sets each parameter of the statement that `values` also has, to its value there (null
    // when it has none); the others are left as they are.
    void setParams(const NamedParameters &values) { m_params.takeValuesFrom(values); }

    void open();
    // Runs a statement that changes data; returns the number of rows it changed (-1 unknown).
    int execSql();
    // Runs a statement that changes data and returns rows (an insert that tells what it wrote):
    // the rows are read as open() reads them. Never sent again after a lost connection.
    void execSqlReturning();

    bool isOpen() const { return m_open; }
    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    bool eof() const { return m_row >= m_rows.size(); }
    void first() { m_row = 0; }
    void next() { if (m_row < m_rows.size()) ++m_row; }
    int row() const { return int(m_row); }

    QStringList fieldNames() const { return m_fields; }
    int fieldIndex(const QString &name) const; // -1 when none
    // A field of the current row; a missing field raises "Field 'x' not found".
    FieldValue field(const QString &name) const;
    FieldValue fieldByName(const QString &name) const { return field(name); }
    // All rows as read.
    const QVector<QVector<QVariant>> &rows() const { return m_rows; }
    // Hands the rows over to the caller, who keeps the only copy; the query is empty after.
    QVector<QVector<QVariant>> takeRows();

private:
    Connection *connection() const;
    QSqlQuery run(bool reading);
    // Runs the statement and reads all its rows; `reading`: a read, which may be sent again
    // after a lost connection.
    void openRows(bool reading);
    void takeResult(QStringList fields, QVector<QVector<QVariant>> rows);

    QString m_databaseName;
    QString m_sql;
    NamedParameters m_params;
    bool m_open = false;
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
    qsizetype m_row = 0;
};

} // namespace plat
