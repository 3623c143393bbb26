#pragma once
// The tables of the back-office database for test databases, from the project's schema file.

#include "test_database.h"

#include <QString>
#include <QStringList>

namespace testing_support {

// The CREATE statements of db/schema_sqlite.sql.
QStringList shelfSchema();
// The CREATE statements of the schema file of that driver's server (db/schema_postgresql.sql
// for PostgreSQL).
QStringList shelfSchema(Driver driver);
// An Important row with plausible values and the three that steer the window.
QString importantRow(int printRpt, int prtRptMode, int rprecision);

} // namespace testing_support
