#pragma once
// Small real databases for tests: a temporary SQLite file, reached through an alias; a fresh
// database on each driver the product supports (the driver rows); and the host's share block
// as a host would publish it.

#include "platform/database.h"
#include "platform/shared_memory.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace testing_support {

class TempSqlite {
public:
    // Creates the file and runs the statements (plain SQLite, outside the platform layer).
    explicit TempSqlite(const QStringList &statements = {});
    ~TempSqlite();
    QString path() const { return m_path; }
    void exec(const QString &statement) const;
    QVariant scalar(const QString &statement) const;
    // Defines `alias` to lead to this file (embedded SQLite) or, through the SQLite ODBC
    // driver, to the same file over ODBC.
    void defineAlias(const QString &alias) const;
    void defineOdbcAlias(const QString &alias) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_connection;
};

// The drivers a database test body runs on: one row each.
enum class Driver {
    Embedded,    // SQLite, embedded
    SqliteOdbc,  // the same SQLite file through the SQLite ODBC driver
    PostgreSql,  // the private PostgreSQL server of the test run, through psqlODBC
};

// Adds the column "driver" (a Driver) and one row per driver, named after it.
void addDriverRows();
QString driverName(Driver driver);
// Whether the driver can be used in this process; when not, `why` says what is missing (the
// PostgreSQL row needs the private server that CTest starts, see tests/support/pg_cluster.sh).
bool driverAvailable(Driver driver, QString *why = nullptr);
// The port of the private PostgreSQL server (0 when none runs).
int privateServerPort();

// The one way a test leaves a driver out: it skips the running test, with the reason, when the
// driver cannot be used here.
#define VORBEL_REQUIRE_DRIVER(driver)                                                              \
    if (QString why_; !testing_support::driverAvailable(driver, &why_))                            \
    QSKIP(qPrintable(why_))

// In a data-driven test body: fetches the row's driver into `name`, and skips the row when the
// driver cannot be used here.
#define VORBEL_FETCH_DRIVER(name)                                                                  \
    QFETCH(testing_support::Driver, name);                                                         \
    VORBEL_REQUIRE_DRIVER(name)

// A fresh, empty database on one driver, with the statements run on it; removed at the end.
// Statements are plain SQL of that server, sent outside the platform layer.
class TestDatabase {
public:
    // On PostgreSQL the database is named `name` when one is given (a data source written
    // before the test names it), else a name of its own.
    explicit TestDatabase(Driver driver, const QStringList &statements = {}, const QString &name = QString());
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    Driver driver() const { return m_driver; }
    void exec(const QString &statement) const;
    QVariant scalar(const QString &statement) const;
    // Defines `alias` to lead to this database through this driver, with a lock timeout;
    // on PostgreSQL as `login` when one is named (see addPasswordLogin).
    // `writesReturn` off: the library's writes read what they wrote, as on a server that cannot
    // return it.
    void defineAlias(const QString &alias, int lockTimeoutMs = 10000, const QString &login = QString(),
                     bool writesReturn = true) const;
    // PostgreSQL: a login of this database that needs `password`, with every right on its
    // tables; returns its name. It goes with the database.
    QString addPasswordLogin(const QString &password);
    // What the alias leads to (a file or an ODBC connection string; never a password).
    QString target() const;

    // PostgreSQL: ends every other session on this database, as the server's administrator
    // does (pg_terminate_backend); returns how many it ended.
    int terminateOtherSessions() const;

private:
    Driver m_driver;
    std::unique_ptr<TempSqlite> m_sqlite;
    QString m_pgDatabase;
    QString m_connection;
    QStringList m_logins;
};

// A TestDatabase with a platform connection opened on it under `alias`, which is also the name
// that lists and query objects find the connection by.
class ConnectedDatabase {
public:
    ConnectedDatabase(Driver driver, const QStringList &statements, const QString &alias);
    TestDatabase db;
    plat::Connection connection;
};

// The host's side of the share block: creates it and writes the fields, as a host does.
class HostBlock {
public:
    HostBlock(const QString &alias, const QString &password, const QString &userCode);
    ~HostBlock();
    unsigned char *data() const { return m_data; }
    void setUserCode(const QString &code);

private:
    plat::SharedMemory m_memory;
    unsigned char *m_data = nullptr;
};

} // namespace testing_support

Q_DECLARE_METATYPE(testing_support::Driver)
