/*
 * Runs one test database over two connections: exec, scalar and the refusal triggers use the
 * TestDatabase's own, while `connection`, opened through a per-process alias, is registered as the
 * library's and serves rows(). setUp must come before any of these calls, since m_db is used
 * without a null check. tearDown releases both sides; setUp calls it first and the destructor
 * calls it last, so repeated calls are fine.
 */
#include "driver_rows.h"

#include "host_link/library_connection.h"
#include "platform/error.h"
#include "test_database.h"
#include "test_schema.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace testing_support {
namespace {
// The name depends only on table and operation, so allow can find what refuse made: "update" on
// "shelf" gives refuse_update_shelf. A second refuse for the same pair fails on the existing name
// until allow has dropped it.
QString triggerName(const QString &table, const QString &operation)
{
    return QStringLiteral("refuse_%1_%2").arg(operation, table);
}
} // namespace

QString failureOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const plat::Error &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

DriverDatabase::DriverDatabase() = default;
DriverDatabase::~DriverDatabase() { tearDown(); }

void DriverDatabase::setUp(Driver d, const QStringList &rows, bool writesReturn)
{
    tearDown();
    driver = d;
    m_db = std::make_unique<TestDatabase>(d, shelfSchema(d) + rows);
    // The alias is unique per test process: parallel test programs never share one.
    const QString alias = QStringLiteral("DRV%1").arg(QCoreApplication::applicationPid());
    m_db->defineAlias(alias, 10000, QString(), writesReturn);
    vorbel::ConnectDatabase(connection, alias, QString());
    vorbel::setLibraryConnection(&connection);
}

void DriverDatabase::tearDown()
{
    // Another DriverDatabase may have registered its connection since; only our own registration
    // is cleared.
    if (vorbel::LibraryConnection() == &connection)
        vorbel::setLibraryConnection(nullptr);
    connection.close();
    m_db.reset();
}

void DriverDatabase::exec(const QString &statement) const
{
    m_db->exec(statement);
}

QVariant DriverDatabase::scalar(const QString &statement) const
{
    return m_db->scalar(statement);
}

QStringList DriverDatabase::rows(const QString &statement) const
{
    // Read over the library's connection, outside any list: as the database holds them.
    plat::Query q;
    q.setDatabaseName(connection.databaseName());
    q.setSql(statement);
    q.open();
    QStringList out;
    for (const auto &row : q.rows()) {
        QStringList columns;
        for (const QVariant &v : row)
            columns << (v.isNull() ? QString() : v.toString());
        out << columns.join(QLatin1Char('|'));
    }
    return out;
}

void DriverDatabase::refuse(const QString &table, const QString &operation, const QString &message, const QString &when)
{
    const QString name = triggerName(table, operation);
    QString quoted = message;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    if (driver == Driver::PostgreSql) {
        // A PostgreSQL trigger can only call a function, so the function that raises the error
        // must exist first.
        m_db->exec(QStringLiteral("create function %1() returns trigger language plpgsql as $$ begin raise exception '%2'; end $$")
                       .arg(name, quoted));
        m_db->exec(QStringLiteral("create trigger %1 before %2 on %3 for each row %4 execute function %1()")
                       .arg(name, operation, table, when.isEmpty() ? QString() : QStringLiteral("when (%1)").arg(when)));
        return;
    }
    // SQLite takes the body inline; raise(abort) undoes the failing statement but leaves the
    // surrounding transaction open.
    m_db->exec(QStringLiteral("create trigger %1 before %2 on %3 %4 begin select raise(abort, '%5'); end")
                   .arg(name, operation, table, when.isEmpty() ? QString() : QStringLiteral("when ") + when, quoted));
}

void DriverDatabase::allow(const QString &table, const QString &operation)
{
    const QString name = triggerName(table, operation);
    if (driver == Driver::PostgreSql) {
        // The trigger goes first, because PostgreSQL will not drop a function that a trigger still
        // depends on.
        m_db->exec(QStringLiteral("drop trigger if exists %1 on %2").arg(name, table));
        m_db->exec(QStringLiteral("drop function if exists %1()").arg(name));
        return;
    }
    m_db->exec(QStringLiteral("drop trigger if exists %1").arg(name));
}

} // namespace testing_support
