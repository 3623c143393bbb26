/*
 * Makes throwaway databases on three drivers, and the shared memory block through which a host
 * hands its login to the library. For PostgreSQL a database is cloned from a template on a private
 * server and dropped by the destructor; both SQLite drivers share the TempSqlite file and differ
 * in how target() names it. Test statements run over a uniquely named Qt connection, while
 * defineAlias publishes the same database for connections opened by alias. Failing SQL throws
 * std::runtime_error, but the TestDatabase destructor turns that into a warning.
 */
#include "test_database.h"

#include "host_link/host_share_block.h"
#include "platform/database.h"
#include "platform/gbk.h"
#include "platform/host_share.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>
#include <cstring>
#include <stdexcept>

namespace testing_support {

namespace {
// The private server's port, from the state file that the CTest fixture writes (its path is
// in VTEST_PG_STATE); 0 when there is none.
int privateServerPort(QString *why)
{
    const QString state = qEnvironmentVariable("VTEST_PG_STATE");
    if (state.isEmpty()) {
        if (why)
            *why = QStringLiteral("VTEST_PG_STATE is not set: run the tests through CTest, which starts the private PostgreSQL server");
        return 0;
    }
    QFile file(state);
    if (!file.open(QIODevice::ReadOnly)) {
        if (why)
            *why = QStringLiteral("the private PostgreSQL server is not running (no %1)").arg(state);
        return 0;
    }
    // The first matching line decides: mid(8) cuts the prefix, so "PG_PORT=5433" gives 5433. Text
    // that is not a number gives 0, which counts as no server.
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith("PG_PORT="))
            return line.mid(8).trimmed().toInt();
    if (why)
        *why = QStringLiteral("%1 names no port").arg(state);
    return 0;
}

QString pgConnectionString(int port, const QString &database)
{
    return QStringLiteral("DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=%2;Uid=vorbel")
        .arg(port)
        .arg(database);
}

QString uniqueName(const QString &prefix)
{
    // Id128 gives 32 hex digits without braces or hyphens, so a name such as vt_ plus digits needs
    // no quoting in SQL and, at 35 characters, stays below PostgreSQL's limit of 63 bytes.
    return prefix + QUuid::createUuid().toString(QUuid::Id128);
}

void run(const QString &connection, const QString &statement)
{
    QSqlQuery q(QSqlDatabase::database(connection));
    if (!q.exec(statement))
        throw std::runtime_error((statement + QStringLiteral(": ") + q.lastError().text()).toStdString());
}

// Runs one statement on the server's maintenance database.
void onServer(int port, const QString &statement)
{
    const QString name = uniqueName(QStringLiteral("pgadmin-"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        // The maintenance database is used because a database cannot be dropped over a session
        // connected to it, nor reached before it is created.
        db.setDatabaseName(pgConnectionString(port, QStringLiteral("postgres")));
        if (!db.open())
            throw std::runtime_error(("private PostgreSQL server: " + db.lastError().text()).toStdString());
        try {
            run(name, statement);
        } catch (...) {
            db.close();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        db.close();
    }
    // Placed after the block so that `db` is already gone; Qt warns about a connection still in
    // use when a handle to it remains.
    QSqlDatabase::removeDatabase(name);
}
} // namespace

void addDriverRows()
{
    QTest::addColumn<Driver>("driver");
    for (Driver d : {Driver::Embedded, Driver::SqliteOdbc, Driver::PostgreSql})
        QTest::newRow(qPrintable(driverName(d))) << d;
}

QString driverName(Driver driver)
{
    switch (driver) {
    case Driver::Embedded: return QStringLiteral("embedded SQLite");
    case Driver::SqliteOdbc: return QStringLiteral("SQLite through ODBC");
    case Driver::PostgreSql: return QStringLiteral("PostgreSQL through psqlODBC");
    }
    return QString();
}

bool driverAvailable(Driver driver, QString *why)
{
    // Nothing is probed for the two SQLite drivers; a missing ODBC driver shows up only when a
    // connection is opened.
    if (driver != Driver::PostgreSql)
        return true;
    return privateServerPort(why) > 0;
}

int privateServerPort()
{
    return privateServerPort(nullptr);
}

TestDatabase::TestDatabase(Driver driver, const QStringList &statements, const QString &name) : m_driver(driver)
{
    if (driver != Driver::PostgreSql) {
        m_sqlite = std::make_unique<TempSqlite>(statements);
        return;
    }
    QString why;
    const int port = privateServerPort(&why);
    if (port <= 0)
        throw std::runtime_error(why.toStdString());
    m_pgDatabase = name.isEmpty() ? uniqueName(QStringLiteral("vt_")) : name;
    // The copy brings along whatever the template holds, before `statements` run. PostgreSQL
    // refuses it while another session is connected to the template.
    onServer(port, QStringLiteral("CREATE DATABASE %1 TEMPLATE vorbel_template").arg(m_pgDatabase));
    m_connection = uniqueName(QStringLiteral("setup-"));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_connection);
    db.setDatabaseName(pgConnectionString(port, m_pgDatabase));
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    for (const QString &s : statements)
        exec(s);
}

TestDatabase::~TestDatabase()
{
    // For SQLite, m_sqlite closes its own connection when it is destroyed.
    if (m_driver != Driver::PostgreSql)
        return;
    {
        // `false` fetches the handle without reopening a closed connection.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    try {
        // FORCE ends sessions still connected, which would otherwise block the drop. The roles
        // come after the database, because PostgreSQL keeps a role while tables there still grant
        // it rights.
        onServer(privateServerPort(nullptr), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgDatabase));
        for (const QString &login : std::as_const(m_logins))
            onServer(privateServerPort(nullptr), QStringLiteral("DROP ROLE IF EXISTS %1").arg(login));
    } catch (const std::exception &e) {
        // An exception leaving a destructor would end the whole test program, so a failed cleanup
        // is only reported.
        qWarning("%s", e.what());
    }
}

void TestDatabase::exec(const QString &statement) const
{
    if (m_sqlite)
        m_sqlite->exec(statement);
    else
        run(m_connection, statement);
}

QVariant TestDatabase::scalar(const QString &statement) const
{
    if (m_sqlite)
        return m_sqlite->scalar(statement);
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // A query without rows throws just like a failed one, so callers need a statement that yields
    // at least one row; only its first column is returned.
    if (!q.exec(statement) || !q.next())
        throw std::runtime_error((statement + QStringLiteral(": ") + q.lastError().text()).toStdString());
    return q.value(0);
}

QString TestDatabase::target() const
{
    switch (m_driver) {
    case Driver::Embedded: return m_sqlite->path();
    case Driver::SqliteOdbc: return QStringLiteral("DRIVER={SQLite3};Database=%1").arg(m_sqlite->path());
    case Driver::PostgreSql: return pgConnectionString(privateServerPort(nullptr), m_pgDatabase);
    }
    return QString();
}

void TestDatabase::defineAlias(const QString &alias, int lockTimeoutMs, const QString &login, bool writesReturn) const
{
    plat::AliasDefinition def;
    def.kind = m_driver == Driver::Embedded ? plat::AliasDefinition::Kind::Sqlite : plat::AliasDefinition::Kind::Odbc;
    def.target = target();
    // Only the user part of the PostgreSQL string changes; the password is not put into the
    // target.
    if (!login.isEmpty())
        def.target.replace(QStringLiteral("Uid=vorbel"), QStringLiteral("Uid=") + login);
    def.lockTimeoutMs = lockTimeoutMs;
    def.writesReturn = writesReturn;
    plat::aliases::define(alias, def);
}

QString TestDatabase::addPasswordLogin(const QString &password)
{
    if (m_driver != Driver::PostgreSql)
        throw std::runtime_error("only a server has logins");
    const QString login = uniqueName(QStringLiteral("vtlogin_"));
    QString quoted = password;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    exec(QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE vorbel_password_logins PASSWORD '%2'").arg(login, quoted));
    // Roles belong to the server, not to this database, so dropping the database leaves them; the
    // destructor works through this list.
    m_logins << login;
    // Covers the tables that exist now; one created later needs its own grant.
    exec(QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO %1").arg(login));
    return login;
}

int TestDatabase::terminateOtherSessions() const
{
    if (m_driver != Driver::PostgreSql)
        throw std::runtime_error("only a server ends sessions");
    // Each call waits up to 10000 ms for its session to end. The filter spares this connection and
    // background processes without a user. count() takes every non-null result, so a session that
    // outlasts the wait is counted too.
    return scalar(QStringLiteral("select count(pg_terminate_backend(pid, 10000)) from pg_stat_activity "
                                 "where datname = current_database() and pid <> pg_backend_pid() "
                                 "and usename is not null"))
        .toInt();
}

TempSqlite::TempSqlite(const QStringList &statements)
{
    m_path = m_dir.filePath(QStringLiteral("test.db"));
    m_connection = QStringLiteral("setup-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    for (const QString &s : statements)
        exec(s);
}

TempSqlite::~TempSqlite()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

void TempSqlite::exec(const QString &statement) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!q.exec(statement))
        throw std::runtime_error((statement + QStringLiteral(": ") + q.lastError().text()).toStdString());
}

QVariant TempSqlite::scalar(const QString &statement) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!q.exec(statement) || !q.next())
        throw std::runtime_error((statement + QStringLiteral(": ") + q.lastError().text()).toStdString());
    return q.value(0);
}

void TempSqlite::defineAlias(const QString &alias) const
{
    // The fields not given here keep the defaults of AliasDefinition.
    plat::aliases::define(alias, {plat::AliasDefinition::Kind::Sqlite, m_path});
}

void TempSqlite::defineOdbcAlias(const QString &alias) const
{
    plat::aliases::define(alias, {plat::AliasDefinition::Kind::Odbc,
                                  QStringLiteral("DRIVER={SQLite3};Database=%1").arg(m_path), plat::kDefaultLockTimeoutMs});
}

ConnectedDatabase::ConnectedDatabase(Driver driver, const QStringList &statements, const QString &alias)
    : db(driver, statements)
{
    // The alias has to be defined before the connection is opened under that name.
    db.defineAlias(alias);
    connection.setAliasName(alias);
    connection.setDatabaseName(alias);
    connection.open();
}

HostBlock::HostBlock(const QString &alias, const QString &password, const QString &userCode)
{
    using namespace vorbel;
    // Removes a block that an earlier run may have left under this fixed name.
    plat::SharedMemory::remove(kHostShareBlockName);
    if (!m_memory.create(kHostShareBlockName, kHostShareBlockSize, plat::SharedMemory::platformId()))
        throw std::runtime_error("cannot create the share block");
    m_data = m_memory.map(kHostShareBlockSize);
    // Zeroing comes first, since it would wipe the mark and the login if it ran after them.
    std::memset(m_data, 0, kHostShareBlockSize);
    std::memset(m_data + kCreatorMarkOffset, 0x5A, kCreatorMarkWidth); // the host's own bytes
    if (!plat::hostshare::writeLogin(m_data, {password, alias, userCode}))
        throw std::runtime_error("the login does not fit the share block");
}

HostBlock::~HostBlock()
{
    // m_data points into this mapping and must not be used from here on.
    m_memory.unmap();
    m_memory.close();
}

void HostBlock::setUserCode(const QString &code)
{
    // Writes into the live block, at the user code's own offset and width, so a test can change
    // the user while the host stays open.
    plat::gbk::writeFixedField(m_data, vorbel::kUserCodeOffset, vorbel::kUserCodeWidth, code);
}

} // namespace testing_support
