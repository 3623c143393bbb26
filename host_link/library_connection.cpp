/*
 * Holds the library's shared connection and directs queries and transactions to it.
 * ConnectDatabase configures and opens a connection but does not register it; setLibraryConnection
 * does that. Without a registered connection PrepareQuery sets an empty database name, whereas the
 * transaction calls raise through connected().
 */
#include "library_connection.h"

#include "platform/error.h"

#include <QPointer>
#include <QtDebug>

namespace vorbel {
namespace {
// Does not own the connection, and turns null by itself once the owner deletes it.
QPointer<plat::Connection> libraryConnection;

plat::Connection &connected()
{
    if (!libraryConnection)
        throw plat::Error(QStringLiteral("The library's database connection is not open"));
    return *libraryConnection;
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

// Through the driver, not as statement texts: under ODBC a textual BEGIN does not switch the
// driver's autocommit off, so each later statement would still be committed on its own.
void BeginTransaction() { connected().beginTransaction(); }
void CommitTransaction() { connected().commitTransaction(); }
void RollbackTransaction() { connected().rollbackTransaction(); }

Transaction::Transaction()
{
    BeginTransaction();
    // Reached only when the begin succeeded; if it raised, the object was never made and no
    // destructor runs.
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
    // Cleared first, so a roll back that raises is not tried again by the destructor.
    m_open = false;
    RollbackTransaction();
}

} // namespace vorbel
