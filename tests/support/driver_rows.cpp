#include "driver_rows.h"

#include "host_link/library_connection.h"
#include "test_database.h"
#include "test_schema.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace testing_support {
namespace {
constexpr const char *kEmbedded = "embedded";
constexpr const char *kOdbc = "embedded through ODBC";

QString triggerName(const QString &table, const QString &operation)
{
    return QStringLiteral("refuse_%1_%2").arg(operation, table);
}
} // namespace

void addShelfDriverRows()
{
    QTest::addColumn<QString>("driver");
    QTest::newRow(kEmbedded) << QString::fromLatin1(kEmbedded);
    QTest::newRow(kOdbc) << QString::fromLatin1(kOdbc);
}

DriverDatabase::DriverDatabase() = default;
DriverDatabase::~DriverDatabase() { tearDown(); }

bool DriverDatabase::setUp(const QString &name, const QStringList &rows)
{
    tearDown();
    driver = name;
    m_db = std::make_unique<TempSqlite>(shelfSchema());
    for (const QString &row : rows)
        m_db->exec(row);
    // The alias is unique per test process: parallel test programs never share one.
    const QString alias = QStringLiteral("DRV%1").arg(QCoreApplication::applicationPid());
    if (name == QLatin1String(kEmbedded))
        m_db->defineAlias(alias);
    else if (name == QLatin1String(kOdbc))
        m_db->defineOdbcAlias(alias);
    else
        return false;
    vorbel::ConnectDatabase(connection, alias, QString());
    vorbel::setLibraryConnection(&connection);
    return true;
}

void DriverDatabase::tearDown()
{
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
    m_db->exec(QStringLiteral("create trigger %1 before %2 on %3 %4 begin select raise(abort, '%5'); end")
                   .arg(triggerName(table, operation), operation, table,
                        when.isEmpty() ? QString() : QStringLiteral("when ") + when, message));
}

void DriverDatabase::allow(const QString &table, const QString &operation)
{
    m_db->exec(QStringLiteral("drop trigger if exists %1").arg(triggerName(table, operation)));
}

} // namespace testing_support
