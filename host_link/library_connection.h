#pragma once
// The library's one database connection. Every query object of the library is pointed at it,
// so all statements share one server connection and one server transaction.

#include "platform/database.h"

#include <QString>

namespace vorbel {

// The connection opened at load time (nullptr before).
plat::Connection *LibraryConnection();
void setLibraryConnection(plat::Connection *connection);

// Closes the query object, points it at LibraryConnection and sets its statement: the first
// steps of sending any statement. Parameters are set and the query opened or executed after.
void PrepareQuery(plat::Query &query, const QString &statement);

// Configures the connection (handle sharing on, alias, login dialog off, the "Password"
// parameter, the connection's name, keep-connection off) and opens it when it is not open.
void ConnectDatabase(plat::Connection &connection, const QString &alias, const QString &password);

// Begin, commit and roll back the server transaction of LibraryConnection, through the
// connection's own transaction calls on every server. A commit or roll back that fails, and
// a begin while a transaction is open, raise; errors pass on to the caller. A roll back after
// the connection was lost succeeds (the server has undone the transaction), and the next
// action runs on a new connection.
void BeginTransaction();
void CommitTransaction();
void RollbackTransaction();

// A server transaction as an object: begun (BeginTransaction) when made, rolled back
// (RollbackTransaction) when it goes out of scope neither committed nor rolled back. Built on
// the three calls above, so it speaks to the server exactly as they do. Not copyable; one
// per operation, on the user-interface thread.
class Transaction {
public:
    // Begins; an error of BeginTransaction passes on (nothing is open then).
    Transaction();
    // Rolls back when still open. A failing roll back cannot be raised from here: it is
    // written to the warning log; call rollback() where its error must reach the user.
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // CommitTransaction. On an error the transaction still counts as open (a server that
    // refuses a commit may keep it open), so it is rolled back later all the same.
    void commit();
    // RollbackTransaction now; it counts as ended even when that fails (the error passes on).
    void rollback();
    bool isOpen() const { return m_open; }

private:
    bool m_open = false;
};

} // namespace vorbel
