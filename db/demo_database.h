#pragma once
// The demo database: the back-office tables as an embedded SQLite file, filled with a shop's
// worth of Chinese sample data, for the demo host, the tests and the benchmarks.
//
// The data comes from a fixed-seed generator: the same sizes give the same rows on every run
// and every machine. Every shelf belongs to an existing sales department, its person in charge
// is the description of an existing user, and every goods on a shelf exists in the catalogue.
//
// This is tooling beside the library: it works on a QSqlDatabase directly. The statements it
// sends are plain SQL with bound parameters, so fillDemoData and fillBenchData also fill a
// test server set up with schema_sqlserver.sql. Call from one thread at a time.

#include <QSqlDatabase>
#include <QString>

#include <stdexcept>

namespace vorbel::demo {

// A statement of the demo tooling failed; the text names what was being done and carries the
// database's own message.
class DemoDatabaseError : public std::runtime_error {
public:
    explicit DemoDatabaseError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

struct DemoSize {
    int goods = 2000;        // catalogue rows
    int shelves = 30;        // A01..A10, B01..B10, C01..C10, then D01.. and so on
    // The most goods on one shelf. Each shelf gets at least 3 (or every goods, when there are
    // fewer), taken from the categories it stands for while they have three or more goods.
    int goodsPerShelf = 60;
};

// The SQLite schema as embedded in this library (the text of schema_sqlite.sql).
QString sqliteSchemaText();

// Creates every table of schema_sqlite.sql on an open SQLite database that has none of them.
// Throws DemoDatabaseError.
void createSchema(QSqlDatabase &db);
// The same with the schema of the server that `db` reached (schema_sqlite.sql,
// schema_postgresql.sql or schema_sqlserver.sql).
void createSchemaForServer(QSqlDatabase &db);

// Fills empty tables with the demo data in one transaction: departments, users, the system
// parameters row, the query items, the report templates, size.goods goods, size.shelves
// shelves and the goods on them. Throws DemoDatabaseError (the transaction is rolled back)
// when a size is out of range (goods < 1, shelves < 1, goodsPerShelf < 3) or a statement fails.
void fillDemoData(QSqlDatabase &db, const DemoSize &size = {});

// The host developer's kit: a workstation's embedded database with the tables of
// `schemaFile` (the kit's share/vorbel/schema_sqlite.sql; empty: the schema built into this
// library) and the rows the window needs and no host product fills in: the system parameters
// row of table Important (without it "打印&P" does nothing; printing allowed, preview, two
// price decimals), the query items of the add-goods search (querycs, key "goods") and the
// report's name. No shelves, goods, departments or users. Made when the file is missing,
// complete or not at all; a file that exists is left as it is. Returns true when the file
// exists afterwards; otherwise false, with the reason in *error.
bool createWorkstationDatabase(const QString &file, const QString &schemaFile = QString(), QString *error = nullptr);

// Makes the demo database file with schema and data when the file is missing; a file that
// exists is left exactly as it is. The file appears complete or not at all (it is built under
// another name and renamed), so a run that breaks off never leaves a half-filled demo file.
// Returns true when the file exists afterwards; otherwise false, with the reason in *error.
bool createDemoDatabase(const QString &file, const DemoSize &size = {}, QString *error = nullptr);

// The demo on an ODBC data source (a data source name or a connection string) reached with
// `password`: creates the tables when the database has no table shelf, and fills them with the
// demo data when they hold no shelf and no goods; a database with data is left as it is.
// Returns true when the demo data is there afterwards; otherwise false, with the reason in
// *error (never the password).
bool createDemoDataOnOdbc(const QString &target, const QString &password, const DemoSize &size = {},
                          QString *error = nullptr);

// Fills empty tables with data for measurements, in one transaction with prepared
// statements: the same reference rows as the demo, `goods` goods, `shelves` shelves of which
// one has the code `bigShelf` and holds `goodsOnBigShelf` goods, while each other shelf holds
// 1 to 20. For instance 100,000 goods, 5,000 shelves and one shelf with 10,000 goods.
// Throws DemoDatabaseError for goods < 1, shelves < 1, an empty bigShelf, goodsOnBigShelf
// outside 0..goods, or a failing statement.
void fillBenchData(QSqlDatabase &db, int goods, int shelves, const QString &bigShelf,
                   int goodsOnBigShelf);

// Makes a measurement database file with fillBenchData, as createDemoDatabase makes the demo's:
// a file that exists is left as it is, one that is being built never shows half-filled.
bool createBenchDatabase(const QString &file, int goods, int shelves, const QString &bigShelf,
                         int goodsOnBigShelf, QString *error = nullptr);

} // namespace vorbel::demo
