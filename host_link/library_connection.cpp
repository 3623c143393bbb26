#include "library_connection.h"

#include "platform/error.h"

#include <QComboBox>
#include <QPointer>
#include <QtDebug>

namespace vorbel {
namespace {
QPointer<plat::Connection> libraryConnection;

void runOnce(const QString &statement)
{
    plat::Query q;
    PrepareQuery(q, statement);
    q.execSql();
}
} // namespace

plat::Connection *LibraryConnection() { return libraryConnection; }
void setLibraryConnection(plat::Connection *connection) { libraryConnection = connection; }

void PrepareQuery(plat::Query &query, const QString &statement)
{
    query.close();
    query.setDatabaseName(libraryConnection ? libraryConnection->databaseName() : QString());
    query.setSql(statement);
}

void ConnectDatabase(plat::Connection &connection, const QString &alias, const QString &password)
{
    connection.setHandleShared(true);
    connection.setAliasName(alias);
    connection.setLoginPrompt(false);
    connection.setParam(QStringLiteral("Password"), password);
    connection.setDatabaseName(alias);
    connection.setKeepConnection(false);
    if (!connection.isOpen())
        connection.open();
}

void FillUserList(QComboBox &box)
{
    box.clear();
    plat::Query q;
    PrepareQuery(q, QStringLiteral("select username,userscrip from muser order by username "));
    q.open();
    for (q.first(); !q.eof(); q.next())
        box.addItem(q.field(QStringLiteral("userscrip")).asString());
}

void BeginTransaction() { runOnce(QStringLiteral("BEGIN TRANSACTION ")); }
void CommitTransaction() { runOnce(QStringLiteral("COMMIT TRANSACTION ")); }
void RollbackTransaction() { runOnce(QStringLiteral("ROLLBACK TRANSACTION ")); }

Transaction::Transaction()
{
    BeginTransaction();
    m_open = true;
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        rollback();
    } catch (...) {
        qWarning("Roll back failed: %s", qPrintable(plat::messageOf(std::current_exception())));
    }
}

void Transaction::commit()
{
    CommitTransaction();
    m_open = false;
}

void Transaction::rollback()
{
    m_open = false;
    RollbackTransaction();
}

} // namespace vorbel
