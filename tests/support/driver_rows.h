#pragma once
// The shelf tables on one driver row (see addDriverRows in test_database.h): a fresh database
// with the test's own rows, the library's connection on it, and a second, separate connection
// that plays another workstation (and sets up faults).

#include "platform/database.h"
#include "test_database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace testing_support {

// The message of the plat::Error that `operation` raises; "(no error)" when it raises none.
QString failureOf(const std::function<void()> &operation);

class DriverDatabase {
public:
    DriverDatabase();
    ~DriverDatabase();

    // Makes the shelf tables on a fresh database of `driver`, runs `rows` there, opens
    // `connection` on it and makes it the library's connection.
    // With `writesReturn` off, the library's writes read what they wrote (TestDatabase::defineAlias).
    void setUp(Driver driver, const QStringList &rows, bool writesReturn = true);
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
    Driver driver = Driver::Embedded;

private:
    std::unique_ptr<TestDatabase> m_db;
};

} // namespace testing_support
