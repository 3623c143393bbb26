/*
 * Prepares databases for benchmarks, either on a temporary PostgreSQL server or in an SQLite file.
 * PrivateServer runs a shell script to start the server, keeps the port that the script prints,
 * and runs it again with the same state file to stop. onPrivateServer ties the steps together:
 * start, create and fill, define the alias, measure. A server that does not start is reported and
 * skips the measurement, whereas openBare and makeEmbeddedDatabase end the process when their
 * connection cannot be opened.
 */
#include "private_server.h"

#include "db/demo_database.h"
#include "platform/database.h"

#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <cstdlib>

namespace bench {
namespace {
const QString kPgScript = QStringLiteral(VORBEL_SOURCE_DIR "/tests/support/pg_cluster.sh");
} // namespace

// The path can be built here because m_dir is declared before m_state and so is constructed first.
PrivateServer::PrivateServer() : m_state(m_dir.filePath(QStringLiteral("pg.env")))
{
    QProcess start;
    start.start(QStringLiteral("bash"), {kPgScript, QStringLiteral("start"), m_state});
    // On failure m_port keeps its 0, which is what isRunning() reads as not started.
    if (!start.waitForFinished(120000) || start.exitCode() != 0) {
        m_error = QString::fromLocal8Bit(start.readAllStandardError()).trimmed();
        return;
    }
    // toInt gives 0 for output that is no number, so that too counts as not running.
    m_port = QString::fromLatin1(start.readAllStandardOutput()).trimmed().toInt();
}

PrivateServer::~PrivateServer()
{
    if (!isRunning())
        return;
    // The temporary folder is removed only after this body, as a member, so the script still finds
    // its state file.
    QProcess stop;
    stop.start(QStringLiteral("bash"), {kPgScript, QStringLiteral("stop"), m_state});
    stop.waitForFinished(60000);
}

QString PrivateServer::connectionString(const QString &database) const
{
    return QStringLiteral("DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=%2;Uid=vorbel;Protocol=7.4-1")
        .arg(m_port)
        .arg(database);
}

QString PrivateServer::createDatabase(const QString &database, const std::function<void(QSqlDatabase &)> &fill) const
{
    QString why;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("pgadmin"));
        admin.setDatabaseName(connectionString(QStringLiteral("postgres")));
        // The name goes into the statement unquoted, where PostgreSQL folds it to lower case, but
        // into the connection string unchanged: pass a plain lower-case identifier.
        if (admin.open()
            && QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE vorbel_template").arg(database))) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("pgfill"));
            db.setDatabaseName(connectionString(database));
            try {
                // Thrown as the type that fill raises, so both failures end in `why` through the
                // one handler.
                if (!db.open())
                    throw vorbel::demo::DemoDatabaseError(db.lastError().text());
                fill(db);
                // Refreshes the planner's statistics after the bulk fill, so that measured queries
                // are planned for the rows really there.
                QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
            } catch (const vorbel::demo::DemoDatabaseError &e) {
                why = e.message();
            }
            db.close();
        } else {
            why = admin.lastError().text();
        }
        admin.close();
    }
    // Qt wants no QSqlDatabase handle left when a connection is removed; the block above exists to
    // end both first.
    QSqlDatabase::removeDatabase(QStringLiteral("pgfill"));
    QSqlDatabase::removeDatabase(QStringLiteral("pgadmin"));
    return why;
}

QSqlDatabase openBare(const QString &driver, const QString &target, const QString &name)
{
    QSqlDatabase bare = QSqlDatabase::addDatabase(driver, name);
    bare.setDatabaseName(target);
    if (!bare.open()) {
        std::fprintf(stderr, "bare connection: %s\n", qPrintable(bare.lastError().text()));
        std::exit(1);
    }
    return bare;
}

QString makeEmbeddedDatabase(const QString &folder, const std::function<void(QSqlDatabase &)> &fill)
{
    const QString file = QDir(folder).filePath(QStringLiteral("bench.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(file);
        if (!db.open()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(db.lastError().text()));
            std::exit(1);
        }
        vorbel::demo::createSchema(db);
        fill(db);
    }
    // The handle has gone with its block, so the name is free for another call.
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return file;
}

void onPrivateServer(const QString &database, const QString &alias, const std::function<void(QSqlDatabase &)> &fill,
                     const std::function<void(const QString &target)> &measure)
{
    if (qEnvironmentVariable("VORBEL_BENCH_NO_SERVER") == QLatin1String("1"))
        return;
    // Lives until this function returns, so `measure` runs against a live server and the stop
    // comes after it.
    const PrivateServer server;
    if (!server.isRunning()) {
        std::printf("PostgreSQL  not measured: %s\n", qPrintable(server.error()));
        return;
    }
    const QString why = server.createDatabase(database, [&](QSqlDatabase &db) {
        vorbel::demo::createSchemaForServer(db);
        fill(db);
    });
    if (!why.isEmpty()) {
        std::printf("PostgreSQL  not measured: %s\n", qPrintable(why));
        return;
    }
    const QString target = server.connectionString(database);
    plat::aliases::define(alias, {plat::AliasDefinition::Kind::Odbc, target});
    measure(target);
}

} // namespace bench
