#pragma once
// The tables of the back-office database for test databases, from the project's schema file.

#include <QString>
#include <QStringList>

namespace testing_support {

// The CREATE statements of db/schema_sqlite.sql.
QStringList shelfSchema();
// An Important row with plausible values and the three that steer the window.
QString importantRow(int printRpt, int prtRptMode, int rprecision);

} // namespace testing_support
