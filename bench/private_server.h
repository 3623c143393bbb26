#pragma once
// A private PostgreSQL server for a benchmark, started with the tests' own script
// (tests/support/pg_cluster.sh) and stopped when this goes; and a database on it, made from the
// template that has the schema's types and filled by the caller.

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace bench {

class PrivateServer {
public:
    // Starts the server; error() says why when it did not start.
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;

    bool isRunning() const { return m_port > 0; }
    QString error() const { return m_error; }
    // An ODBC connection string to `database` on the server (psqlODBC; no password).
    QString connectionString(const QString &database) const;
    // Creates `database` and hands an open connection to it to `fill` (which raises
    // vorbel::demo::DemoDatabaseError); returns why it failed, empty on success.
    QString createDatabase(const QString &database, const std::function<void(QSqlDatabase &)> &fill) const;

private:
    QTemporaryDir m_dir;
    QString m_state;
    int m_port = 0;
    QString m_error;
};

// A connection of Qt's own to `target` for a benchmark's anchor, under the name `name`; the
// program ends with a message when it cannot be opened.
QSqlDatabase openBare(const QString &driver, const QString &target, const QString &name);

// An embedded database file in `folder`, its schema made and filled by `fill`; returns its path.
QString makeEmbeddedDatabase(const QString &folder, const std::function<void(QSqlDatabase &)> &fill);

// The PostgreSQL part of a benchmark: unless VORBEL_BENCH_NO_SERVER=1, starts a private server,
// makes `database` with the schema and `fill`, defines `alias` to it and calls `measure` with its
// ODBC connection string; says so in a line of its own when it could not.
void onPrivateServer(const QString &database, const QString &alias, const std::function<void(QSqlDatabase &)> &fill,
                     const std::function<void(const QString &target)> &measure);

} // namespace bench
