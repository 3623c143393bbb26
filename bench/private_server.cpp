#include "private_server.h"

#include "db/demo_database.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

namespace bench {
namespace {
const QString kPgScript = QStringLiteral(VORBEL_SOURCE_DIR "/tests/support/pg_cluster.sh");
} // namespace

PrivateServer::PrivateServer() : m_state(m_dir.filePath(QStringLiteral("pg.env")))
{
    QProcess start;
    start.start(QStringLiteral("bash"), {kPgScript, QStringLiteral("start"), m_state});
    if (!start.waitForFinished(120000) || start.exitCode() != 0) {
        m_error = QString::fromLocal8Bit(start.readAllStandardError()).trimmed();
        return;
    }
    m_port = QString::fromLatin1(start.readAllStandardOutput()).trimmed().toInt();
}

PrivateServer::~PrivateServer()
{
    if (!isRunning())
        return;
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
        if (admin.open()
            && QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE vorbel_template").arg(database))) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("pgfill"));
            db.setDatabaseName(connectionString(database));
            try {
                if (!db.open())
                    throw vorbel::demo::DemoDatabaseError(db.lastError().text());
                fill(db);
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
    QSqlDatabase::removeDatabase(QStringLiteral("pgfill"));
    QSqlDatabase::removeDatabase(QStringLiteral("pgadmin"));
    return why;
}

} // namespace bench
