/*
 * Creates the tables of the demo database and fills them with generated rows, either in a new
 * SQLite file or on a server reached through ODBC. The file builders pass a fill function to
 * buildDatabaseFile, which runs the schema and then the fill on a temporary connection; the ODBC
 * path does the same on a live database once it has found it without shelves and goods. Inside a
 * fill, one Random is threaded through the generators, and prepared statements write their rows
 * under a single FillTransaction. Errors travel as DemoDatabaseError up to the functions returning
 * bool, which turn them into false and a text.
 */
#include "db/demo_database.h"

#include "db/demo_catalogue.h"
#include "platform/server_kind.h"
#include "schema_postgresql_sql.h"
#include "schema_sqlite_sql.h"
#include "schema_sqlserver_sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <functional>

namespace vorbel::demo {

using namespace detail;

namespace {

// One seed for the demo and one for the bench data, so that changing one leaves the other alone.
constexpr std::uint64_t kDemoSeed = 20040218;
constexpr std::uint64_t kBenchSeed = 19990101;

// Turns a driver error into the one exception type that the bool functions below catch. It never
// returns, so callers need no code after it.
[[noreturn]] void fail(const QString &what, const QSqlError &error)
{
    // Both texts go in with one arg call, so a %1 or %2 that happens to stand in the quoted SQL is
    // not taken for a place to fill.
    throw DemoDatabaseError(QStringLiteral("%1: %2").arg(what, error.text()));
}

// The statements of a schema text: each ends with a semicolon at the end of a line; comment
// lines are dropped.
QStringList schemaStatements(const QString &text)
{
    // For example, the lines "create table a (", "x int);" and "GO" give one statement of two
    // lines: the first line is held in current, the semicolon closes it, and GO is skipped.
    QStringList statements;
    QString current;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // GO ends a batch in SQL Server's scripts; here each statement is sent on its own.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")) || trimmed.compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0)
            continue;
        // The line break is kept, as runSchema quotes only the first line of a statement in its
        // error text.
        current += line + QLatin1Char('\n');
        // Only a semicolon at the very end of a line closes a statement. Two statements on one
        // line would be sent as one, and a semicolon followed by a comment closes nothing.
        if (trimmed.endsWith(QLatin1Char(';'))) {
            statements.append(current.trimmed());
            current.clear();
        }
    }
    // A last statement without its semicolon still counts.
    if (!current.trimmed().isEmpty())
        statements.append(current.trimmed());
    return statements;
}

// One prepared statement, run once per row, so that the SQL is parsed once for a whole table. The
// text is kept only for the error message.
class Statement {
public:
    Statement(QSqlDatabase &db, const QString &text) : m_query(db), m_text(text)
    {
        if (!m_query.prepare(text))
            fail(QStringLiteral("Cannot prepare \"%1\"").arg(text), m_query.lastError());
    }

    void run(const QVariantList &values)
    {
        // Values go to the question marks by position, so the order of each list passed to run
        // must be that of the columns in the insert.
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values.at(i));
        if (!m_query.exec())
            fail(QStringLiteral("Cannot run \"%1\"").arg(m_text), m_query.lastError());
    }

private:
    QSqlQuery m_query;
    QString m_text;
};

// A transaction over the whole fill: committed at the end, rolled back when anything throws.
class FillTransaction {
public:
    explicit FillTransaction(QSqlDatabase &db) : m_db(db)
    {
        // When this throws, the object was never constructed and its destructor does not run, so
        // there is no rollback of a transaction that did not begin.
        if (!m_db.transaction())
            fail(QStringLiteral("Cannot begin a transaction"), m_db.lastError());
    }
    ~FillTransaction()
    {
        // Reached without commit when an exception unwinds the fill. The result of the rollback is
        // not looked at, since the exception already under way carries the reason.
        if (!m_done)
            m_db.rollback();
    }
    void commit()
    {
        if (!m_db.commit())
            fail(QStringLiteral("Cannot commit the demo data"), m_db.lastError());
        // Set only after the commit has succeeded: a failed one throws above and leaves the flag
        // false, so the destructor still rolls back.
        m_done = true;
    }

private:
    // A reference, so the connection must outlive this object.
    QSqlDatabase &m_db;
    bool m_done = false;
};

// Binds an empty text as a null of string type, so the column holds NULL and not an empty string.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// The rows that the window needs and a host product does not fill in.
void insertWindowRows(QSqlDatabase &db);

// Opens no transaction of its own; the fills call it inside theirs, before any goods or shelves
// are written.
void insertReferenceData(QSqlDatabase &db)
{
    Statement dept(db, QStringLiteral("insert into dept (code, describ, dtype) values (?, ?, ?)"));
    for (const DeptRow &row : departments())
        dept.run({row.code, row.describ, row.dtype});

    Statement user(db, QStringLiteral("insert into muser (username, userscrip) values (?, ?)"));
    for (const UserRow &row : users())
        user.run({row.username, row.userscrip});
    insertWindowRows(db);
}

void insertWindowRows(QSqlDatabase &db)
{
    Statement important(db, QStringLiteral(
        "insert into Important (shopno, p1, p2, SPFlag, PLFlag, DHFlag, LogSaveMonth, ShopMode,"
        " DJNum, CheckBarCode, IsLxKc, PrintRpt, PrtRptMode, Iprecision, Rprecision, Mprecision,"
        " Nprecision, SysType) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Eighteen values for eighteen columns, matched by position alone: the 1 and 0 near the end
    // are PrintRpt and PrtRptMode, then come the precisions 2, 2, 2 and 3. A column added above
    // needs its value at the same place here.
    important.run({QStringLiteral("0101"), QString::fromUtf8("惠民超市中关村店"), 30,
                   QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral("Y"), 6,
                   QStringLiteral("M"), 5, QStringLiteral("Y"), QStringLiteral("N"),
                   1, 0, 2, 2, 2, 3, QStringLiteral("1")});

    Statement item(db, QStringLiteral(
        "insert into querycs (Item, ItemIndex, ItemName, FieldName, Fieldtype, Expr1, Expr2, Expr3,"
        " Mark, DefValue) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The three expressions and the default become null when empty; mark is bound as it is.
    for (const QueryItemRow &row : queryItems())
        item.run({row.item, row.itemIndex, row.itemName, row.fieldName, row.fieldtype,
                  textOrNull(row.expr1), textOrNull(row.expr2), textOrNull(row.expr3), row.mark,
                  textOrNull(row.defValue)});

    Statement report(db, QStringLiteral("insert into xtprnreport (RptName) values (?)"));
    for (const QString &name : reportNames())
        report.run({name});
}

void insertGoods(QSqlDatabase &db, const QVector<GoodsRow> &goods)
{
    Statement insert(db, QStringLiteral(
        "insert into goods (incode, barcode, fname, specs, snprc, indate, IsPosted)"
        " values (?, ?, ?, ?, ?, ?, ?)"));
    for (const GoodsRow &row : goods)
        insert.run({row.incode, row.barcode, row.fname, row.specs, row.snprc, row.indate,
                    row.isPosted});
}

// Holds both inserts prepared over all the shelves of a fill. It must be made after the tables
// exist, because its constructor prepares against them.
class ShelfWriter {
public:
    explicit ShelfWriter(QSqlDatabase &db)
        : m_shelf(db, QStringLiteral(
              "insert into shelf (ShelfCode, ShelfName, ShelfType, ShelfSpecs, GrpNo, FzPep, Remark)"
              " values (?, ?, ?, ?, ?, ?, ?)")),
          m_onShelf(db, QStringLiteral(
              "insert into shelfspdz (ShelfCode, InCode, Qty) values (?, ?, ?)"))
    {
    }

    // The numbers in stock are positions in goods, not codes, so goods must be the same list that
    // the positions were picked from. The shelf row goes in before the rows that refer to it.
    void write(const ShelfRow &shelf, const QVector<GoodsRow> &goods, const QVector<int> &stock)
    {
        m_shelf.run({shelf.code, shelf.name, shelf.type, shelf.specs, shelf.grpNo, shelf.fzPep,
                     textOrNull(shelf.remark)});
        // The system never sets a quantity: rows stand with none, as the window writes them.
        const QVariant noQty(QMetaType::fromType<double>());
        for (const int g : stock)
            m_onShelf.run({shelf.code, goods.at(g).incode, noQty});
    }

private:
    Statement m_shelf;
    Statement m_onShelf;
};

// The file and ODBC functions catch only DemoDatabaseError, so a length_error from the generator
// is translated here; otherwise it would pass through them to the caller.
QVector<GoodsRow> makeGoodsChecked(int count, Random &random)
{
    try {
        return makeGoods(count, random);
    } catch (const std::length_error &e) {
        throw DemoDatabaseError(QString::fromUtf8(e.what()));
    }
}

} // namespace

QString sqliteSchemaText()
{
    return QString::fromUtf8(kSchemaSqlite);
}

namespace {
// Sends the statements in the order of the text, so a table must stand before whatever refers to
// it. The first failure stops the run.
void runSchema(QSqlDatabase &db, const QString &text)
{
    QSqlQuery query(db);
    for (const QString &statement : schemaStatements(text)) {
        if (!query.exec(statement))
            fail(QStringLiteral("Cannot create the demo schema (\"%1\")").arg(statement.section(QLatin1Char('\n'), 0, 0)),
                 query.lastError());
    }
}
} // namespace

void createSchema(QSqlDatabase &db)
{
    runSchema(db, sqliteSchemaText());
}

void createSchemaForServer(QSqlDatabase &db)
{
    // Anything that is neither PostgreSQL nor SQL Server gets the SQLite text.
    switch (plat::serverKindOf(db)) {
    case plat::ServerKind::PostgreSql: runSchema(db, QString::fromUtf8(kSchemaPostgresql)); break;
    case plat::ServerKind::SqlServer: runSchema(db, QString::fromUtf8(kSchemaSqlserver)); break;
    default: runSchema(db, sqliteSchemaText()); break;
    }
}

bool createDemoDataOnOdbc(const QString &target, const QString &password, const DemoSize &size, QString *error)
{
    // A fresh name for each call, because adding a connection under a name already in use would
    // replace that connection.
    const QString connectionName = QStringLiteral("vorbel_demo_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    QString why;
    {
        // The block ends the life of db and its queries before removeDatabase below; Qt warns
        // about a connection that is still in use when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
        db.setDatabaseName(target);
        db.setPassword(password);
        if (!db.isValid()) {
            why = QStringLiteral("The ODBC database driver is not installed");
        } else if (!db.open()) {
            why = QStringLiteral("Cannot connect to %1: %2").arg(target, db.lastError().text());
        } else {
            try {
                bool hasTables = false;
                // Compared without regard to case, since servers differ in how they store and
                // report table names.
                for (const QString &table : db.tables())
                    hasTables = hasTables || table.compare(QLatin1String("shelf"), Qt::CaseInsensitive) == 0;
                if (!hasTables)
                    createSchemaForServer(db);
                QSqlQuery count(db);
                // The sum is zero only when both tables are empty: no shelves and 5 goods give 5,
                // and nothing is filled in.
                if (!count.exec(QStringLiteral("select (select count(*) from shelf) + (select count(*) from goods)")) || !count.next())
                    fail(QStringLiteral("Cannot read the demo tables"), count.lastError());
                const bool empty = count.value(0).toInt() == 0;
                // Lets go of the select before the fill begins its transaction on the same
                // connection, where an open result could get in the way.
                count = QSqlQuery();
                if (empty)
                    fillDemoData(db, size);
            } catch (const DemoDatabaseError &e) {
                why = e.message();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    // An empty text stands for success throughout: each failure above sets it, and a database that
    // already holds data leaves it empty.
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    return true;
}

void fillDemoData(QSqlDatabase &db, const DemoSize &size)
{
    // The lower limit of 3 comes from random.between(3, goodsPerShelf) below: 3 gives below(1),
    // which is valid, while 2 would give below(0), outside its range.
    if (size.goods < 1 || size.shelves < 1 || size.goodsPerShelf < 3)
        throw DemoDatabaseError(QStringLiteral("Demo size out of range: %1 goods, %2 shelves, %3 goods per shelf")
                                    .arg(size.goods).arg(size.shelves).arg(size.goodsPerShelf));
    // The rows depend on the order of the draws: first all goods, then for each shelf its own
    // data, its count and its goods. An added, dropped or moved draw changes the rows that follow
    // it.
    Random random(kDemoSeed);
    const QVector<GoodsRow> goods = makeGoodsChecked(size.goods, random);
    const CategoryIndex index = indexByCategory(goods);

    // Begun after the goods are generated, so a failure there touches no table. It is declared
    // before the writer, so on an exception the writer's statements are gone before the rollback.
    FillTransaction transaction(db);
    insertReferenceData(db);
    insertGoods(db, goods);
    ShelfWriter writer(db);
    QHash<QString, int> zoneCounts;
    for (int i = 0; i < size.shelves; ++i) {
        const ShelfRow shelf = makeShelf(i, random, zoneCounts);
        // Drawn in a statement of its own: as an argument beside random in the next call, its
        // place among the draws would not be fixed by the language.
        const int count = random.between(3, size.goodsPerShelf);
        writer.write(shelf, goods, pickGoodsForShelf(shelf, index, int(goods.size()), count, random));
    }
    transaction.commit();
}

void fillBenchData(QSqlDatabase &db, int goodsCount, int shelves, const QString &bigShelf,
                   int goodsOnBigShelf)
{
    if (goodsCount < 1 || shelves < 1 || bigShelf.trimmed().isEmpty() || goodsOnBigShelf < 0
        || goodsOnBigShelf > goodsCount)
        throw DemoDatabaseError(QStringLiteral("Bench size out of range: %1 goods, %2 shelves, shelf \"%3\" with %4 goods")
                                    .arg(goodsCount).arg(shelves).arg(bigShelf).arg(goodsOnBigShelf));
    Random random(kBenchSeed);
    const QVector<GoodsRow> goods = makeGoodsChecked(goodsCount, random);
    const CategoryIndex index = indexByCategory(goods);

    FillTransaction transaction(db);
    insertReferenceData(db);
    insertGoods(db, goods);
    ShelfWriter writer(db);

    // The big shelf holds goods spread over the whole catalogue, not one category's.
    ShelfRow big;
    big.code = bigShelf;
    big.name = QString::fromUtf8("主通道大货架");
    big.type = QString::fromUtf8("重型货架");
    big.specs = QStringLiteral("6000*600*2200 6层");
    // Takes the first department and the first user, so both lists must have an entry.
    big.grpNo = departments().first().code;
    big.fzPep = users().first().userscrip;
    QVector<int> bigStock;
    bigStock.reserve(goodsOnBigShelf);
    // Even steps through the catalogue: 100,000 goods and 10,000 on the shelf give 0, 10, 20 up to
    // 99,990. The positions are distinct because goodsOnBigShelf is at most goodsCount. The
    // product needs 64 bits, as 9,999 times 1,000,000 does not fit an int. With 0 goods the loop,
    // and so the division, never runs.
    for (int i = 0; i < goodsOnBigShelf; ++i)
        bigStock.append(int(qint64(i) * goodsCount / goodsOnBigShelf));
    writer.write(big, goods, bigStock);

    // The others are numbered as in the demo, passing over a code equal to the big shelf's.
    QHash<QString, int> zoneCounts;
    // Starts at 1 for the big shelf, so shelves counts it too; with shelves at 1 the loop writes
    // nothing more.
    int written = 1;
    for (int i = 0; written < shelves; ++i) {
        const ShelfRow shelf = makeShelf(i, random, zoneCounts);
        // A skipped position is not counted in written, so the total still comes out right: with
        // big shelf "A01" and 3 shelves, the loop passes over index 0 and writes A02 and A03.
        if (shelf.code.compare(bigShelf.trimmed(), Qt::CaseInsensitive) == 0)
            continue;
        const int count = random.between(1, 20);
        writer.write(shelf, goods, pickGoodsForShelf(shelf, index, int(goods.size()), count, random));
        ++written;
    }
    transaction.commit();
}

namespace {
// Builds the file under another name and renames it, so that it appears complete or not at all.
bool buildDatabaseFile(const QString &file, const std::function<void(QSqlDatabase &)> &fill, QString *error,
                       const QString &schema = QString())
{
    // Only the presence of the file is tested; its contents are not opened or compared.
    if (QFileInfo::exists(file))
        return true;

    const QFileInfo target(file);
    if (!QDir().mkpath(target.absolutePath())) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1").arg(target.absolutePath());
        return false;
    }
    const QString connectionName = QStringLiteral("vorbel_demo_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    // Stands in the same folder as the target, so the rename does not cross file systems. The last
    // eight characters of the random name keep two builders apart, giving a name such as
    // demo.db.1a2b3c4d.part.
    const QString building = target.absoluteFilePath() + QLatin1Char('.') + connectionName.right(8) + QStringLiteral(".part");
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(building);
        if (!db.isValid()) {
            why = QStringLiteral("The SQLite database driver is not installed");
        } else if (!db.open()) {
            why = QStringLiteral("Cannot create %1: %2").arg(building, db.lastError().text());
        } else {
            try {
                // An empty schema text selects the built-in one. The tables are made before fill
                // runs, since fills prepare their inserts at once.
                runSchema(db, schema.isEmpty() ? sqliteSchemaText() : schema);
                fill(db);
            } catch (const DemoDatabaseError &e) {
                why = e.message();
            }
            db.close();
        }
    }
    // The connection is closed and removed before the rename, because some platforms refuse to
    // rename a file that is open.
    QSqlDatabase::removeDatabase(connectionName);

    // QFile::rename does not overwrite, so it fails when the target has appeared since the check
    // at the top.
    if (why.isEmpty() && !QFile::rename(building, file)) {
        // Another process may have made the same file meanwhile; that one stands.
        if (!QFileInfo::exists(file))
            why = QStringLiteral("Cannot rename %1 to %2").arg(building, file);
    }
    // After a successful rename nothing has this name any more and the call does nothing; after a
    // failure or a lost race it clears away the partial file.
    QFile::remove(building);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    return true;
}
} // namespace

bool createWorkstationDatabase(const QString &file, const QString &schemaFile, QString *error)
{
    QString schema;
    if (!schemaFile.isEmpty()) {
        QFile text(schemaFile);
        if (!text.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Cannot read the schema %1: %2").arg(schemaFile, text.errorString());
            return false;
        }
        schema = QString::fromUtf8(text.readAll());
    }
    return buildDatabaseFile(
        file,
        [](QSqlDatabase &db) {
            // insertWindowRows opens no transaction, so this fill brings its own, unlike the two
            // below, whose fill functions begin theirs.
            FillTransaction transaction(db);
            insertWindowRows(db);
            transaction.commit();
        },
        error, schema);
}

bool createDemoDatabase(const QString &file, const DemoSize &size, QString *error)
{
    // Capturing by reference is enough, as the fill is called before buildDatabaseFile returns.
    return buildDatabaseFile(file, [&](QSqlDatabase &db) { fillDemoData(db, size); }, error);
}

bool createBenchDatabase(const QString &file, int goods, int shelves, const QString &bigShelf,
                         int goodsOnBigShelf, QString *error)
{
    return buildDatabaseFile(
        file, [&](QSqlDatabase &db) { fillBenchData(db, goods, shelves, bigShelf, goodsOnBigShelf); }, error);
}

} // namespace vorbel::demo
