// The reader under the data lists, on every driver: pages that grow up to the largest, each one
// statement; the rows the list holds already left out by key as the same code, without losing
// the place in the result; the rest in one statement; the count; a statement read whole; the
// parameters bound on every page.

#include "platform/database.h"
#include "platform/error.h"
#include "platform/paged_reader.h"
#include "test_database.h"

#include <QTest>

using plat::PagedReader;
using testing_support::Driver;
using testing_support::ConnectedDatabase;

namespace {

constexpr int kRows = 23;
const char *const kAlias = "READERDB";

// Codes A001..A023.
QStringList itemStatements()
{
    QStringList s{QStringLiteral("create table readitem (code varchar(13) not null primary key, name varchar(30))")};
    for (int i = 1; i <= kRows; ++i)
        s << QStringLiteral("insert into readitem (code, name) values ('A%1', 'n%2')").arg(i, 3, 10, QLatin1Char('0')).arg(i % 3);
    return s;
}

QString code(int i)
{
    return QStringLiteral("A%1").arg(i, 3, 10, QLatin1Char('0'));
}

QStringList codes(const QVector<QVector<QVariant>> &rows)
{
    QStringList out;
    for (const auto &row : rows)
        out << row.at(0).toString();
    return out;
}

// The codes from..to, both included.
QStringList range(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << code(i);
    return out;
}

QSet<QString> held(const QStringList &keys)
{
    QSet<QString> out;
    for (const QString &key : keys)
        out.insert(PagedReader::keyOf({key}, {0}));
    return out;
}

} // namespace

class PagedReaderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ConnectedDatabase> db;

    void connect(Driver driver) { db = std::make_unique<ConnectedDatabase>(driver, itemStatements(), QLatin1String(kAlias)); }

    static void setUp(PagedReader &reader, const QString &statement, int first, int largest)
    {
        reader.setDatabaseName(QLatin1String(kAlias));
        reader.setStatement(statement);
        reader.setKeyColumns({QStringLiteral("code")});
        reader.setPageSize(first);
        reader.setLargestPage(largest);
    }

    quint64 sent() const { return db->connection.statementCount(); }

private slots:
    void cleanup() { db.reset(); }

    // 2, then 4, then 8, and 8 from there on; each page one statement, each row once, in order.
    void pagesGrowUpToTheLargest_data() { testing_support::addDriverRows(); }
    void pagesGrowUpToTheLargest()
    {
        VORBEL_FETCH_DRIVER(driver);
        connect(driver);
        PagedReader reader;
        setUp(reader, QStringLiteral("select code, name from readitem order by code"), 2, 8);
        quint64 before = sent();
        QStringList all = codes(reader.open());
        QCOMPARE(sent() - before, quint64(1));
        QCOMPARE(all, range(1, 2));
        QVERIFY(reader.isPaged());
        const QList<int> expected{4, 8, 8, 1};
        QList<int> pages;
        while (reader.canFetchMore()) {
            before = sent();
            const QVector<QVector<QVariant>> page = reader.fetch(false);
            QCOMPARE(sent() - before, quint64(1));
            pages << int(page.size());
            all << codes(page);
        }
        QCOMPARE(pages, expected);
        QCOMPARE(all, range(1, kRows));
        before = sent();
        QVERIFY(reader.fetch(false).isEmpty()); // nothing left: nothing sent
        QCOMPARE(sent(), before);
    }

    // Rows held already are left out whatever their case or padding, and the next page still
    // starts after the last row of the page, also when that row was left out or the whole page
    // was.
    void heldRowsAreLeftOutAsTheSameCode_data() { testing_support::addDriverRows(); }
    void heldRowsAreLeftOutAsTheSameCode()
    {
        VORBEL_FETCH_DRIVER(driver);
        connect(driver);
        PagedReader reader;
        setUp(reader, QStringLiteral("select code, name from readitem order by code"), 4, 4);
        QCOMPARE(codes(reader.open()), range(1, 4));
        QCOMPARE(codes(reader.fetch(false, held({QStringLiteral("a005"), QStringLiteral("A006  "), code(8)}))),
                 QStringList{code(7)});
        QCOMPARE(codes(reader.fetch(false, held({QStringLiteral(" A010"), QStringLiteral("A01")}))), range(9, 12));
        QVERIFY(reader.fetch(false, held(range(13, 16))).isEmpty());
        QVERIFY(reader.canFetchMore());
        QCOMPARE(codes(reader.fetch(false)), range(17, 20));
        // The count is the result's, the rows left out included.
        QCOMPARE(reader.count(), kRows);
    }

    // The rest in one statement; the count a statement while rows remain, the rows read after.
    void restAndCount_data() { testing_support::addDriverRows(); }
    void restAndCount()
    {
        VORBEL_FETCH_DRIVER(driver);
        connect(driver);
        // In the statement's order, then the key's.
        plat::Query q;
        q.setDatabaseName(QLatin1String(kAlias));
        q.setSql(QStringLiteral("select code from readitem order by name desc, code"));
        q.open();
        QStringList order;
        for (q.first(); !q.eof(); q.next())
            order << q.field(QStringLiteral("code")).asString();

        PagedReader reader;
        setUp(reader, QStringLiteral("select * from readitem order by name desc"), 4, 8);
        const QStringList first = codes(reader.open());
        quint64 before = sent();
        QCOMPARE(reader.count(), kRows);
        QCOMPARE(sent() - before, quint64(1));
        before = sent();
        const QStringList rest = codes(reader.fetch(true, held({order.at(10)})));
        QCOMPARE(sent() - before, quint64(1));
        QVERIFY(!reader.canFetchMore());
        order.removeAt(10);
        QCOMPARE(first + rest, order);
        before = sent();
        QCOMPARE(reader.count(), kRows);
        QCOMPARE(sent(), before);
    }

    // A statement that cannot be paged is read whole at open; one without key columns too.
    void statementsReadWhole_data()
    {
        QTest::addColumn<Driver>("driver");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("keyed");
        for (Driver d : {Driver::Embedded, Driver::SqliteOdbc, Driver::PostgreSql}) {
            const QString n = testing_support::driverName(d);
            QTest::newRow(qPrintable(n + ", ordered by an expression"))
                << d << QStringLiteral("select * from readitem order by upper(name), code") << true;
            QTest::newRow(qPrintable(n + ", a limit of its own"))
                << d << QStringLiteral("select * from readitem order by code limit 30") << true;
            QTest::newRow(qPrintable(n + ", no key")) << d << QStringLiteral("select * from readitem order by code") << false;
        }
    }
    void statementsReadWhole()
    {
        VORBEL_FETCH_DRIVER(driver);
        QFETCH(QString, statement);
        QFETCH(bool, keyed);
        connect(driver);
        PagedReader reader;
        setUp(reader, statement, 4, 8);
        if (!keyed)
            reader.setKeyColumns({});
        const quint64 before = sent();
        QCOMPARE(reader.open().size(), kRows);
        QCOMPARE(sent() - before, quint64(1));
        QVERIFY(!reader.isPaged());
        QVERIFY(!reader.canFetchMore());
        QCOMPARE(reader.count(), kRows);
        QCOMPARE(sent() - before, quint64(1));
    }

    // Every page and the count are bound with the statement's parameters; a new statement keeps
    // the values of the parameters it has again, names blind to case.
    void parametersOnEveryPage_data() { testing_support::addDriverRows(); }
    void parametersOnEveryPage()
    {
        VORBEL_FETCH_DRIVER(driver);
        connect(driver);
        PagedReader reader;
        setUp(reader, QStringLiteral("select * from readitem where code >= :from and name <> :name order by code"), 2, 4);
        reader.setParam(QStringLiteral("FROM"), code(10));
        reader.setParam(QStringLiteral("name"), QStringLiteral("n0"));
        QVERIFY_THROWS_EXCEPTION(plat::Error, reader.setParam(QStringLiteral("nothing"), 1));
        QStringList all = codes(reader.open());
        while (reader.canFetchMore())
            all << codes(reader.fetch(false));
        QStringList expected;
        for (int i = 10; i <= kRows; ++i)
            if (i % 3 != 0)
                expected << code(i);
        QCOMPARE(all, expected);

        reader.setStatement(QStringLiteral("select * from readitem where code < :From order by code"));
        QCOMPARE(reader.param(QStringLiteral("from")).toString(), code(10));
        QVERIFY(reader.param(QStringLiteral("name")).isNull());
        QCOMPARE(codes(reader.open()), range(1, 2));
        QCOMPARE(reader.count(), 9);
    }
};

QTEST_GUILESS_MAIN(PagedReaderTest)
#include "test_paged_reader.moc"
