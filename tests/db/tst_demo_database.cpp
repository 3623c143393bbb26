// The demo database: made once, consistent, blind to case, and the bench fill.

#include "db/demo_database.h"
#include "platform/database.h"
#include "platform/error.h"
#include "platform/gbk.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using vorbel::demo::DemoSize;

// Lets addColumn<DemoSize> and QFETCH carry a size in a test data table. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(DemoSize)

namespace {

// An SQLite connection of the test's own, closed and removed with the object.
class SqliteFile {
public:
    // The connection name is a fresh UUID, so several objects can be open at once, even on the
    // same file, as in sameDataEveryRun. SQLite creates a missing file on opening; benchData
    // relies on that. A failed open ends the whole test program.
    explicit SqliteFile(const QString &file)
        : m_name(QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        if (!db.open())
            qFatal("cannot open %s: %s", qPrintable(file), qPrintable(db.lastError().text()));
    }
    // Qt wants no handle or query left on a connection when it is removed. The temporary handle
    // here is gone at the end of its statement; a QSqlQuery or a copy from db() must be declared
    // after this object, so that it is destroyed first.
    ~SqliteFile()
    {
        QSqlDatabase::database(m_name).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name); }

    // All values of the statement's rows, each row's columns joined by a tab.
    QStringList rows(const QString &statement) const
    {
        QSqlQuery query(db());
        if (!query.exec(statement))
            qFatal("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
        QStringList result;
        while (query.next()) {
            QStringList columns;
            // A NULL becomes the text <null>, so that it differs from an empty string in
            // comparisons. Statements that don't want this text filter NULLs out or use coalesce.
            for (int i = 0; i < query.record().count(); ++i)
                columns.append(query.value(i).isNull() ? QStringLiteral("<null>") : query.value(i).toString());
            result.append(columns.join(QLatin1Char('\t')));
        }
        return result;
    }
    // The first row only, its columns still joined by tabs. No row gives an empty string, which
    // looks the same as an empty text value; count then turns it into 0.
    QString value(const QString &statement) const
    {
        const QStringList all = rows(statement);
        return all.isEmpty() ? QString() : all.first();
    }
    int count(const QString &statement) const { return value(statement).toInt(); }

private:
    QString m_name;
};

// Checks the length, the digits and the check digit. For 1234567890128 the digits at even indexes
// add up to 26 and those at odd indexes to 22, so the sum is 26 + 3 * 22 = 92 and the check digit
// 10 - 2 = 8, which is the last digit.
bool validEan13(const QString &code)
{
    // Settles the length before at(12) is read, and admits ASCII digits only, since digitValue
    // also knows the digits of other scripts.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{13}$"));
    if (!digits.match(code).hasMatch())
        return false;
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += code.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    // The outer % 10 is for sums that end in 0: 10 - 0 would give 10, where the check digit is 0.
    return (10 - sum % 10) % 10 == code.at(12).digitValue();
}

// The condition text that the query-condition dialog makes of one item with operator and
// value, ended (no connector), as the add-goods dialog appends it.
QString conditionText(const QString &fieldName, const QString &expr1, const QString &expr2,
                      const QString &expr3, const QString &mark, const QString &op,
                      const QString &value)
{
    // The comparison is built once and placed by mark: alone for 1, between expr1 and expr2 for 2,
    // and twice, around expr2, for 3. Field specs with operator = and value "500g" under mark 1
    // gives ` and  specs = "500g"  `. Any other mark adds nothing after the leading " and  ",
    // which is not valid SQL at the end of a query.
    const QString compare = fieldName + u' ' + op + u' ' + value + u' ';
    QString sql;
    if (mark == u"1")
        sql = compare + u' ';
    else if (mark == u"2")
        sql = expr1 + u' ' + compare + expr2 + u' ' + u' ';
    else if (mark == u"3")
        sql = expr1 + u' ' + compare + expr2 + u' ' + compare + expr3 + u' ' + u' ';
    return QStringLiteral(" and  ") + sql;
}

// Ends inside its where clause, so a text from conditionText, which starts with "and", can follow
// directly, and an order by after that. The parameter names the shelf whose goods are left out.
const QString kAddGoodsQuery = QStringLiteral(
    "select * from goods where incode not in (select incode from ShelfSpDz where shelfcode=:shelfcode) ");

} // namespace

// Qt Test runs initTestCase first, and feeds each slot that has a partner ending in _data once per
// row of that partner. The tests share the database made in initTestCase and leave its contents as
// they are; a test that needs changed data, another size or a fresh file makes its own under
// m_dir, with a name no other test uses.
class TestDemoDatabase : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void createsOnceAndKeepsAnExistingFile();
    void reportsAFileThatCannotBeMade();
    void sameDataEveryRun();
    void dataIsConsistent_data();
    void dataIsConsistent();
    void textsFitTheServerColumns();
    void systemParametersRow();
    void queryItemsCoverEveryKindAndMark();
    void queryItemsRunInTheAddGoodsQuery_data();
    void queryItemsRunInTheAddGoodsQuery();
    void comparisonsAreBlindToCase();
    void reportTemplatesOfTheShelfReport();
    void benchData_data();
    void benchData();
    void rejectsSizesOutOfRange();

private:
    // Removed with everything in it when the test object goes, so no test deletes its files
    // itself.
    QTemporaryDir m_dir;
    // Path of the shared demo database, set in initTestCase; tests open it through a SqliteFile of
    // their own.
    QString m_demoFile;
};

// A failure here makes Qt Test skip the other test functions, which would have no database to
// read.
void TestDemoDatabase::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_demoFile = m_dir.filePath(QStringLiteral("demo.db"));
    QString error;
    QVERIFY2(vorbel::demo::createDemoDatabase(m_demoFile, {}, &error), qPrintable(error));
}

void TestDemoDatabase::createsOnceAndKeepsAnExistingFile()
{
    // Neither folder exists yet, so this also requires createDemoDatabase to make the missing
    // folders.
    const QString file = m_dir.filePath(QStringLiteral("made/once/demo.db"));
    QString error;
    QVERIFY2(vorbel::demo::createDemoDatabase(file, {}, &error), qPrintable(error));
    QVERIFY(QFile::exists(file));
    {
        // The inner block ends the query and closes the connection before the second call, so that
        // call meets a file nobody holds open and the change is already on disk.
        SqliteFile demo(file);
        QVERIFY(demo.count(QStringLiteral("select count(*) from goods")) >= 2000);
        // A change of the user's own must survive the next start.
        QSqlQuery change(demo.db());
        QVERIFY(change.exec(QStringLiteral("update shelf set Remark='mine' where ShelfCode='A01'")));
    }
    // The second call must report success and yet do nothing. If it filled the file anew, the
    // remark read below would no longer be "mine".
    QVERIFY(vorbel::demo::createDemoDatabase(file, {}, &error));
    SqliteFile demo(file);
    QCOMPARE(demo.value(QStringLiteral("select Remark from shelf where ShelfCode='A01'")), QStringLiteral("mine"));

    // Not even a file that is no database is replaced.
    const QString other = m_dir.filePath(QStringLiteral("not-a-database.db"));
    {
        QFile text(other);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("keep me");
    }
    // An existing path is enough for success: the content is no database, and the call still
    // returns true and leaves the bytes alone.
    QVERIFY(vorbel::demo::createDemoDatabase(other));
    QFile text(other);
    QVERIFY(text.open(QIODevice::ReadOnly));
    QCOMPARE(text.readAll(), QByteArray("keep me"));

    // Nothing but the finished files is left in the folder.
    QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("demo.db")});
}

void TestDemoDatabase::reportsAFileThatCannotBeMade()
{
    // A plain file stands where the path needs a folder, so the database below it can't be created
    // on any platform. The message must name the path, so that a user can tell what is in the way.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    {
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QString error;
    QVERIFY(!vorbel::demo::createDemoDatabase(blocker + QStringLiteral("/demo.db"), {}, &error));
    QVERIFY2(error.contains(blocker), qPrintable(error));

    // A failing fill leaves no file behind that a later start would take for the demo.
    const QString file = m_dir.filePath(QStringLiteral("bad-size.db"));
    // Zero goods is out of range, while the path itself is fine, so the failure comes from the
    // size and not from the file system.
    QVERIFY(!vorbel::demo::createDemoDatabase(file, DemoSize{0, 30, 60}, &error));
    QVERIFY2(error.contains(QStringLiteral("out of range")), qPrintable(error));
    QVERIFY(!QFile::exists(file));
    // The pattern also catches files whose names merely start with bad-size, such as one written
    // under a longer, temporary name.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("bad-size*")}, QDir::Files), QStringList{});
}

// Makes a second database and compares the main tables row by row with the shared one. Generated
// data that hung on the clock or on an unseeded random source would differ here, and other tests
// that count on fixed codes and texts would become unreliable.
void TestDemoDatabase::sameDataEveryRun()
{
    const QString again = m_dir.filePath(QStringLiteral("again.db"));
    QVERIFY(vorbel::demo::createDemoDatabase(again));
    SqliteFile first(m_demoFile);
    SqliteFile second(again);
    for (const QString &statement : {
             // Each statement orders by columns that identify a row, so the comparison doesn't
             // depend on the order in which SQLite returns rows.
             QStringLiteral("select * from goods order by incode"),
             QStringLiteral("select * from shelf order by ShelfCode"),
             QStringLiteral("select * from shelfspdz order by ShelfCode, InCode"),
             QStringLiteral("select * from querycs order by Item, ItemIndex"),
         }) {
        const QStringList a = first.rows(statement);
        // Two empty tables would compare equal and prove nothing.
        QVERIFY(!a.isEmpty());
        QCOMPARE(second.rows(statement), a);
    }
}

void TestDemoDatabase::dataIsConsistent_data()
{
    QTest::addColumn<DemoSize>("size");
    QTest::newRow("demo") << DemoSize{};
    QTest::newRow("tiny shop") << DemoSize{7, 4, 5};
    // Ten shelves go to each letter, so the 40th is D10 and the 45th and last is E05.
    QTest::newRow("more shelves than letters A to C") << DemoSize{300, 45, 12};
}

void TestDemoDatabase::dataIsConsistent()
{
    QFETCH(DemoSize, size);
    // The size is part of the name, because createDemoDatabase would keep a file left by another
    // row and the counts would then be wrong.
    const QString file = m_dir.filePath(QStringLiteral("size-%1-%2-%3.db").arg(size.goods).arg(size.shelves).arg(size.goodsPerShelf));
    QString error;
    QVERIFY2(vorbel::demo::createDemoDatabase(file, size, &error), qPrintable(error));
    SqliteFile demo(file);

    QCOMPARE(demo.count(QStringLiteral("select count(*) from goods")), size.goods);
    QCOMPARE(demo.count(QStringLiteral("select count(*) from shelf")), size.shelves);

    const QStringList codes = demo.rows(QStringLiteral("select ShelfCode from shelf order by ShelfCode"));
    // The full list of codes is checked for 30 shelves: A01 to A10, then B and C. The number is
    // padded to two digits, so the text order of the query equals the numeric order; unpadded, A10
    // would sort before A2.
    if (size.shelves == 30) {
        QStringList expected;
        for (const QChar letter : {u'A', u'B', u'C'})
            for (int n = 1; n <= 10; ++n)
                expected.append(QStringLiteral("%1%2").arg(letter).arg(n, 2, 10, QLatin1Char('0')));
        QCOMPARE(codes, expected);
    }
    if (size.shelves == 45)
        QVERIFY(codes.contains(QStringLiteral("D10")) && codes.contains(QStringLiteral("E05")));

    // Shelves belong to sales departments and name an existing user as person in charge.
    QCOMPARE(demo.rows(QStringLiteral(
                 "select ShelfCode from shelf where GrpNo not in (select code from dept where dtype in ('S','C'))"
                 " or FzPep not in (select userscrip from muser) or ShelfName is null or ShelfType is null"
                 " or ShelfSpecs is null")),
             QStringList{});
    // Every goods on a shelf is in the catalogue, on a shelf that exists, without a quantity.
    QCOMPARE(demo.rows(QStringLiteral(
                 "select ShelfCode, InCode from shelfspdz where InCode not in (select incode from goods)"
                 " or ShelfCode not in (select ShelfCode from shelf) or Qty is not null")),
             QStringList{});
    // Each shelf holds from 3 (all goods of a smaller catalogue) up to the size's most.
    const int least = std::min(3, size.goods);
    // The query lists the shelves outside the bounds, so an empty result is the pass. The left
    // join keeps a shelf without goods, and count(d.InCode) skips its NULL and yields 0. For the
    // size of 300, 45 and 12 the bounds are 3 and 12.
    QCOMPARE(demo.rows(QStringLiteral(
                 "select s.ShelfCode, count(d.InCode) from shelf s left join shelfspdz d on d.ShelfCode = s.ShelfCode"
                 " group by s.ShelfCode having count(d.InCode) < %1 or count(d.InCode) > %2")
                           .arg(least).arg(size.goodsPerShelf)),
             QStringList{});

    QSqlQuery goods(demo.db());
    QVERIFY(goods.exec(QStringLiteral("select incode, barcode, fname, specs, snprc, indate, IsPosted from goods")));
    // Collects the bar codes seen so far; a second good with the same one fails the lookup below.
    QSet<QString> barcodes;
    while (goods.next()) {
        const QString incode = goods.value(0).toString();
        QCOMPARE(incode.size(), 13);
        QVERIFY2(validEan13(goods.value(1).toString()), qPrintable(goods.value(1).toString()));
        QVERIFY2(!barcodes.contains(goods.value(1).toString()), qPrintable(goods.value(1).toString()));
        barcodes.insert(goods.value(1).toString());
        QVERIFY(!goods.value(2).toString().isEmpty());
        QVERIFY(!goods.value(3).toString().isEmpty());
        const double price = goods.value(4).toDouble();
        // The price must be positive and a whole number of hundredths. 12.5 gives 1250 and passes;
        // 12.345 gives 1234.5, which is half a unit from the nearest integer, and fails. The
        // tolerance takes up the rounding error of binary fractions.
        QVERIFY2(price > 0 && qAbs(price * 100 - qRound(price * 100)) < 1e-6, qPrintable(incode));
        // Dates are stored as year-month-day text, for which text order is date order. Conditions
        // such as indate<'2023-01-01' depend on that.
        QVERIFY2(QDate::fromString(goods.value(5).toString(), QStringLiteral("yyyy-MM-dd")).isValid(), qPrintable(incode));
        QVERIFY(goods.value(6).toString() == u"0" || goods.value(6).toString() == u"1");
    }
    // These checks hold for the full catalogue and are not asked of the smaller sizes.
    if (size.goods == 2000) {
        // The demo shop stocks each catalogue entry once: no name with the same specs twice.
        QCOMPARE(demo.count(QStringLiteral("select count(*) from (select distinct fname, specs from goods)")), 2000);
        // Both states of the entered flag are there to filter on.
        QVERIFY(demo.count(QStringLiteral("select count(*) from goods where IsPosted='0'")) > 0);
        QVERIFY(demo.count(QStringLiteral("select count(*) from goods where IsPosted='1'")) > 0);
    }
}

void TestDemoDatabase::textsFitTheServerColumns()
{
    // One text column and the most bytes it may take on the server. SQLite doesn't enforce
    // declared text lengths, so a text that is too long would go unnoticed without this test.
    struct Column {
        const char *table;
        const char *column;
        int bytes;
    };
    // A Chinese character takes two bytes in GBK, so the 30 bytes of fname hold 15 of them, and
    // the 12 bytes of specs hold 6.
    const Column columns[] = {
        {"shelf", "ShelfCode", 50}, {"shelf", "ShelfName", 50}, {"shelf", "ShelfType", 50},
        {"shelf", "ShelfSpecs", 50}, {"shelf", "GrpNo", 6}, {"shelf", "FzPep", 12},
        {"shelf", "Remark", 100}, {"shelfspdz", "ShelfCode", 50}, {"shelfspdz", "InCode", 13},
        {"goods", "incode", 13}, {"goods", "barcode", 30}, {"goods", "fname", 30},
        {"goods", "specs", 12}, {"dept", "code", 6}, {"dept", "describ", 30}, {"dept", "dtype", 1},
        {"muser", "username", 5}, {"muser", "userscrip", 12},
    };
    SqliteFile demo(m_demoFile);
    for (const Column &c : columns) {
        // NULLs are filtered out because rows() would return them as the text <null>, which would
        // then be measured like a real value. %1 stands for the column in both places.
        for (const QString &text : demo.rows(QStringLiteral("select %1 from %2 where %1 is not null").arg(c.column, c.table))) {
            // The server's widths count GBK bytes; muser's names must also fit the host's
            // 5-byte user code and the shelf's 12-byte person field.
            QVERIFY2(plat::gbk::fromUnicode(text).size() <= c.bytes,
                     qPrintable(QStringLiteral("%1.%2: %3").arg(c.table, c.column, text)));
            // A character that GBK lacks is lost in the conversion, so the text coming back would
            // differ even where its length fits.
            QCOMPARE(plat::gbk::toUnicode(plat::gbk::fromUnicode(text)), text);
        }
    }
}

void TestDemoDatabase::systemParametersRow()
{
    SqliteFile demo(m_demoFile);
    QCOMPARE(demo.count(QStringLiteral("select count(*) from Important")), 1);
    // All eighteen columns, by name, in the order they are read.
    const QString row = demo.value(QStringLiteral(
        "select shopno, p1, p2, SPFlag, PLFlag, DHFlag, LogSaveMonth, ShopMode, DJNum, CheckBarCode,"
        " IsLxKc, PrintRpt, PrtRptMode, Iprecision, Rprecision, Mprecision, Nprecision, SysType from Important"));
    // rows() joins the columns by tabs, so a position in this list is the position in the select
    // list, counted from 0: PrintRpt is the twelfth column and has index 11. A new column in the
    // middle of the statement shifts the indexes below.
    const QStringList values = row.split(QLatin1Char('\t'));
    QCOMPARE(values.size(), 18);
    QVERIFY(!values.contains(QStringLiteral("<null>")));
    QCOMPARE(values.at(11), QStringLiteral("1")); // PrintRpt
    QCOMPARE(values.at(12), QStringLiteral("0")); // PrtRptMode
    QCOMPARE(values.at(14), QStringLiteral("2")); // Rprecision
    QCOMPARE(values.at(17), QStringLiteral("1")); // SysType
}

void TestDemoDatabase::queryItemsCoverEveryKindAndMark()
{
    SqliteFile demo(m_demoFile);
    // Lists the distinct values, so a kind or mark that is absent fails just as an unexpected one
    // does.
    QCOMPARE(demo.rows(QStringLiteral("select distinct Fieldtype from querycs where Item='goods' order by Fieldtype")),
             (QStringList{"A", "C", "D", "F", "N", "T"}));
    QCOMPARE(demo.rows(QStringLiteral("select distinct Mark from querycs where Item='goods' order by Mark")),
             (QStringList{"1", "2", "3"}));
    // Items that can order the result name a column of goods.
    const QStringList goodsColumns = [&] {
        QStringList names;
        const QSqlRecord record = demo.db().record(QStringLiteral("goods"));
        for (int i = 0; i < record.count(); ++i)
            names.append(record.fieldName(i).toLower());
        return names;
    }();
    // Mark 2 is left out on purpose: for such items queryItemsRunInTheAddGoodsQuery adds no order
    // by, so their field need not be a column of goods.
    for (const QString &field : demo.rows(QStringLiteral("select FieldName from querycs where Item='goods' and Mark in ('1','3')")))
        QVERIFY2(goodsColumns.contains(field.toLower()), qPrintable(field));
    // Every choice list ends in "|", so the dialog offers each choice.
    for (const QString &choices : demo.rows(QStringLiteral("select DefValue from querycs where DefValue is not null")))
        QVERIFY2(choices.endsWith(u'|'), qPrintable(choices));
}

// Each row picks an item by its ItemIndex, gives the operator and the value as the dialog would,
// quotes included, and names an independent statement that counts the same goods. Renumbering the
// items in querycs means changing the first column here.
void TestDemoDatabase::queryItemsRunInTheAddGoodsQuery_data()
{
    QTest::addColumn<int>("itemIndex");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected"); // a statement counting the same goods

    // Repeats in the expected counts what kAddGoodsQuery does with shelf A01 as its parameter;
    // without it the counts would include goods already on that shelf.
    const QString notOnA01 = QStringLiteral(" and incode not in (select InCode from shelfspdz where ShelfCode='A01')");
    QTest::newRow("incode =") << 1 << "=" << "\"1100000000001\""
                              << "select count(*) from goods where incode='1100000000001'" + notOnA01;
    QTest::newRow("fname like") << 3 << "like" << "\"%牛奶%\""
                                << "select count(*) from goods where fname like '%牛奶%'" + notOnA01;
    QTest::newRow("specs =") << 4 << "=" << "\"500g\""
                             << "select count(*) from goods where specs='500g'" + notOnA01;
    QTest::newRow("snprc >=") << 5 << ">=" << "50"
                              << "select count(*) from goods where snprc>=50" + notOnA01;
    QTest::newRow("indate <") << 6 << "<" << "\"2023-01-01\""
                              << "select count(*) from goods where indate<'2023-01-01'" + notOnA01;
    QTest::newRow("posted") << 7 << "=" << "\"1\""
                            << "select count(*) from goods where IsPosted='1'" + notOnA01;
    QTest::newRow("unposted") << 8 << "=" << "\"0\""
                              << "select count(*) from goods where IsPosted='0'" + notOnA01;
    // The operator brings spaces of its own here, so the condition must also stand extra blanks.
    // The pattern % matches any text, so the whole catalogue except the goods on A01 is expected.
    QTest::newRow("all") << 9 << " like " << "\"%\""
                         << "select count(*) from goods where 1=1" + notOnA01;
    QTest::newRow("on shelf B01") << 10 << "=" << "\"B01\""
                                  << "select count(*) from shelfspdz where ShelfCode='B01' and InCode not in"
                                     " (select InCode from shelfspdz where ShelfCode='A01')";
    // A good can stand on several shelves of one department, but the dialog's query lists it once,
    // hence the distinct.
    QTest::newRow("department 03") << 11 << "=" << "\"03\""
                                   << "select count(distinct d.InCode) from shelfspdz d, shelf s where"
                                      " d.ShelfCode=s.ShelfCode and s.GrpNo='03' and d.InCode not in"
                                      " (select InCode from shelfspdz where ShelfCode='A01')";
    QTest::newRow("code and same bar code") << 12 << "=" << "\"1100000000001\""
                                            << "select count(*) from goods where incode='1100000000001'" + notOnA01;
}

void TestDemoDatabase::queryItemsRunInTheAddGoodsQuery()
{
    QFETCH(int, itemIndex);
    QFETCH(QString, op);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    SqliteFile demo(m_demoFile);
    // coalesce turns missing expressions into empty strings; otherwise rows() would put <null>
    // into the SQL. Splitting keeps empty parts, so there are five fields even when all three
    // expressions are empty.
    const QStringList item = demo.value(QStringLiteral(
        "select FieldName, coalesce(Expr1,''), coalesce(Expr2,''), coalesce(Expr3,''), Mark"
        " from querycs where Item='goods' and ItemIndex=%1").arg(itemIndex)).split(QLatin1Char('\t'));
    QCOMPARE(item.size(), 5);
    const int want = demo.count(expected);
    // If the expected count were 0, a condition that wrongly finds nothing would pass.
    QVERIFY2(want > 0, "the case must find goods to show the condition works");

    // Through the platform's query objects, as the add-goods dialog sends it (double-quoted values).
    plat::aliases::define(QStringLiteral("DEMO_QUERY"), {plat::AliasDefinition::Kind::Sqlite, m_demoFile});
    // The name DEMO_QUERY ties the pieces together: the alias leads to the file, the connection
    // opens that alias under the same name, and the query finds the connection by its database
    // name.
    plat::Connection connection;
    connection.setAliasName(QStringLiteral("DEMO_QUERY"));
    connection.setDatabaseName(QStringLiteral("DEMO_QUERY"));
    connection.open();
    const QString condition = conditionText(item.at(0), item.at(1), item.at(2), item.at(3), item.at(4), op, value);
    plat::Query query;
    query.setDatabaseName(QStringLiteral("DEMO_QUERY"));
    QString ordering;
    // Items with mark 1 or 3 are also tried as a sort column, which proves that their field is
    // usable outside the condition.
    if (item.at(4) != u"2")
        ordering = QStringLiteral(" order by ") + item.at(0) + QStringLiteral(" desc ");
    query.setSql(kAddGoodsQuery + condition + ordering);
    query.setParam(QStringLiteral("shelfcode"), QStringLiteral("A01"));
    // The handler adds the complete SQL to the failure, since the database's message alone doesn't
    // show how the parts were joined.
    try {
        query.open();
    } catch (const plat::Error &e) {
        QFAIL(qPrintable(query.sql() + QStringLiteral(": ") + e.message()));
    }
    QCOMPARE(query.recordCount(), want);
    query.close();
    connection.close();
}

void TestDemoDatabase::comparisonsAreBlindToCase()
{
    SqliteFile demo(m_demoFile);
    // The match ignores case but the result keeps the stored spelling: a01 finds the row and A01
    // comes back.
    QCOMPARE(demo.rows(QStringLiteral("select ShelfCode from shelf where ShelfCode='a01'")), QStringList{"A01"});
    // Here both the column name and the value differ in case, and both counts must agree.
    QCOMPARE(demo.count(QStringLiteral("select count(*) from shelfspdz where shelfcode='c10'")),
             demo.count(QStringLiteral("select count(*) from shelfspdz where ShelfCode='C10'")));
    QCOMPARE(demo.count(QStringLiteral("select count(*) from querycs where Item='GOODS'")),
             demo.count(QStringLiteral("select count(*) from querycs where Item='goods'")));
    QCOMPARE(demo.rows(QStringLiteral("select username from muser where username='quilt'")), QStringList{"QUILT"});
    // A key that differs only in case is a duplicate, as on the server.
    QSqlQuery insert(demo.db());
    QVERIFY(!insert.exec(QStringLiteral("insert into shelf (ShelfCode) values ('b02')")));
    // This copies the rows of A01 under the code a01. Each copy clashes with its original, so the
    // statement fails and the shared database stays unchanged for the tests that follow.
    QVERIFY(!insert.exec(QStringLiteral("insert into shelfspdz (ShelfCode, InCode) select 'a01', InCode from shelfspdz where ShelfCode='A01'")));
}

void TestDemoDatabase::reportTemplatesOfTheShelfReport()
{
    SqliteFile demo(m_demoFile);
    // In like, each underscore stands for exactly one character, so the pattern takes names with
    // two characters after the prefix.
    QCOMPARE(demo.rows(QStringLiteral("select RptName from xtprnreport where RptName like '货架商品对照__' order by RptName")),
             (QStringList{"货架商品对照01", "货架商品对照02"}));
    // More than the two above, so templates of other names must be there too.
    QVERIFY(demo.count(QStringLiteral("select count(*) from xtprnreport")) > 2);
}

void TestDemoDatabase::benchData_data()
{
    QTest::addColumn<QString>("bigShelf");
    QTest::newRow("own code") << "BIG";
    // The code of an ordinary shelf, in other case: that shelf is passed over, not doubled.
    QTest::newRow("code of an ordinary shelf") << "a05";
}

void TestDemoDatabase::benchData()
{
    QFETCH(QString, bigShelf);
    const QString file = m_dir.filePath(QStringLiteral("bench-%1.db").arg(bigShelf));
    // Opening creates the empty database file; createSchema and fillBenchData then work on this
    // open connection instead of a path, unlike createDemoDatabase.
    SqliteFile bench(file);
    QSqlDatabase db = bench.db();
    vorbel::demo::createSchema(db);
    // Asks for 3000 goods and 400 shelves, with 700 goods on the big shelf. The big shelf counts
    // among the 400, as the checks below show.
    vorbel::demo::fillBenchData(db, 3000, 400, bigShelf, 700);

    QCOMPARE(bench.count(QStringLiteral("select count(*) from goods")), 3000);
    QCOMPARE(bench.count(QStringLiteral("select count(*) from shelf")), 400);
    // With a05 as the code this also counts rows stored as A05, because comparisons ignore case.
    // An ordinary shelf of that code filled besides the big one would push the count above 700.
    QCOMPARE(bench.count(QStringLiteral("select count(*) from shelfspdz where ShelfCode='%1'").arg(bigShelf)), 700);
    // The ordinary shelves hold 1 to 20 goods each. The left join brings in empty shelves with a
    // count of 0, so they are reported as well.
    QCOMPARE(bench.rows(QStringLiteral(
                 "select s.ShelfCode from shelf s left join shelfspdz d on d.ShelfCode = s.ShelfCode"
                 " where s.ShelfCode <> '%1' group by s.ShelfCode having count(d.InCode) < 1 or count(d.InCode) > 20")
                           .arg(bigShelf)),
             QStringList{});
    // Two checks in one list: goods on shelves that are not in the catalogue, and shelves with an
    // unknown department or person. Either kind makes the result non-empty.
    QCOMPARE(bench.rows(QStringLiteral(
                 "select InCode from shelfspdz where InCode not in (select incode from goods)"
                 " union all select ShelfCode from shelf where GrpNo not in (select code from dept)"
                 " or FzPep not in (select userscrip from muser)")),
             QStringList{});
    // The bench database gets the query items too, as many as the indexes 1 to 12 used in
    // queryItemsRunInTheAddGoodsQuery_data.
    QCOMPARE(bench.count(QStringLiteral("select count(*) from querycs where Item='goods'")),
             12);
    QCOMPARE(bench.count(QStringLiteral("select count(*) from Important")), 1);
}

void TestDemoDatabase::rejectsSizesOutOfRange()
{
    SqliteFile empty(m_dir.filePath(QStringLiteral("rejects.db")));
    QSqlDatabase db = empty.db();
    vorbel::demo::createSchema(db);
    // Each call breaks one rule: 101 goods on the big shelf from a catalogue of 100, then a shelf
    // code that is blank, then at most 2 goods per shelf where 3 is the least.
    QVERIFY_THROWS_EXCEPTION(vorbel::demo::DemoDatabaseError,
                             vorbel::demo::fillBenchData(db, 100, 10, QStringLiteral("BIG"), 101));
    QVERIFY_THROWS_EXCEPTION(vorbel::demo::DemoDatabaseError,
                             vorbel::demo::fillBenchData(db, 100, 10, QStringLiteral(" "), 10));
    QVERIFY_THROWS_EXCEPTION(vorbel::demo::DemoDatabaseError,
                             vorbel::demo::fillDemoData(db, DemoSize{100, 10, 2}));
    // The refused calls must leave the tables empty; rows left behind would also make the valid
    // fill below clash with them.
    QCOMPARE(empty.count(QStringLiteral("select count(*) from dept")), 0);

    // A failing statement rolls the whole fill back and names the database's reason.
    vorbel::demo::fillDemoData(db, DemoSize{20, 3, 5});
    try {
        vorbel::demo::fillDemoData(db, DemoSize{20, 3, 5});
        QFAIL("a second fill into full tables must fail");
    } catch (const vorbel::demo::DemoDatabaseError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("UNIQUE")), qPrintable(e.message()));
    }
    // The numbers are those of the first fill: the failed one neither added rows nor took away
    // what was there.
    QCOMPARE(empty.count(QStringLiteral("select count(*) from goods")), 20);
    QCOMPARE(empty.count(QStringLiteral("select count(*) from dept")), 9);

    // A schema made twice fails with the database's text.
    try {
        vorbel::demo::createSchema(db);
        QFAIL("creating existing tables must fail");
    } catch (const vorbel::demo::DemoDatabaseError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("already exists")), qPrintable(e.message()));
    }
}

// Runs on a QCoreApplication, so no display is needed. The class with Q_OBJECT is defined in a
// .cpp file, which is why the moc output is included after it.
QTEST_GUILESS_MAIN(TestDemoDatabase)
#include "tst_demo_database.moc"
