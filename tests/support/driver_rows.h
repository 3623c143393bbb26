#pragma once
// One database test body, one row per way the product reaches a database: the embedded SQLite
// file, and the same file through a real ODBC driver. A test adds the rows with
// addShelfDriverRows() in its _data function and opens the row's database with DriverDatabase:
// the shelf tables with the test's own rows, the library's connection on it, and a second,
// separate connection that plays another workstation (and sets up faults).

#include "platform/database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace testing_support {

class TempSqlite;

// The rows: a QString column "driver" with one row per driver.
void addShelfDriverRows();

class DriverDatabase {
public:
    DriverDatabase();
    ~DriverDatabase();

    // Makes the shelf tables on a fresh database of the driver named by the current row,
    // runs `rows` there, opens `connection` on it and makes it the library's connection.
    // False when the driver is not known.
    bool setUp(const QString &driver, const QStringList &rows);
    // Clears the library's connection and drops the database.
    void tearDown();

    // Another workstation's statements, on a connection of its own.
    void exec(const QString &statement) const;
    QVariant scalar(const QString &statement) const;
    int count(const QString &statement) const { return scalar(statement).toInt(); }
    // The rows of a query over the library's connection (never through a list), each as its
    // columns joined by "|", nulls as "".
    QStringList rows(const QString &statement) const;

    // Fault injection: the server refuses `operation` ("insert", "update" or "delete") on
    // `table`, for the rows `when` selects (a condition on NEW or OLD; empty: every row),
    // with `message`.
    void refuse(const QString &table, const QString &operation, const QString &message, const QString &when = QString());
    void allow(const QString &table, const QString &operation);

    plat::Connection connection;
    QString driver;

private:
    std::unique_ptr<TempSqlite> m_db;
};

} // namespace testing_support
