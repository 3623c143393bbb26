// A query object reads what the database holds at the moment of the read, on every driver:
// values of each kind in and out, a table altered or made anew between two reads of the same
// statement, a failed read that leaves the connection usable, reads inside a transaction, and
// a connection that closes cleanly after many statements.

#include "platform/database.h"
#include "platform/error.h"
#include "test_database.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using testing_support::Driver;
using testing_support::TestDatabase;

namespace {
const char *const kAlias = "READSDB";

QStringList readAll(const QString &statement, const QVariantMap &params = {})
{
    plat::Query q;
    q.setDatabaseName(QLatin1String(kAlias));
    q.setSql(statement);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    QStringList out{q.fieldNames().join(QLatin1Char(',')).toLower()};
    for (const auto &row : q.rows()) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QString failureOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const plat::Error &e) {
        return e.message();
    }
    return QString();
}
} // namespace

class QueryReadsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<plat::Connection> connection;

    void on(Driver driver)
    {
        db = std::make_unique<TestDatabase>(
            driver, QStringList{QStringLiteral("create table item (code varchar(13) not null primary key, name varchar(30), qty integer, price decimal(12,2))"),
                                QStringLiteral("insert into item values ('1001', '货架甲', 3, 2.5)"),
                                QStringLiteral("insert into item values ('1002', null, null, null)")});
        db->defineAlias(QLatin1String(kAlias));
        connection = std::make_unique<plat::Connection>();
        connection->setAliasName(QLatin1String(kAlias));
        connection->setDatabaseName(QLatin1String(kAlias));
        connection->open();
    }

private slots:
    void cleanup()
    {
        connection.reset();
        db.reset();
    }

    void valuesOfEachKindComeAndGo_data() { testing_support::addDriverRows(); }
    void valuesOfEachKindComeAndGo()
    {
        VORBEL_FETCH_DRIVER(driver);
        on(driver);
        QCOMPARE(readAll(QStringLiteral("select code, name, qty, price from item order by code")),
                 (QStringList{"code,name,qty,price", "1001|货架甲|3|2.5", "1002|<null>|<null>|<null>"}));
        // Parameters of each kind select the rows they name.
        QCOMPARE(readAll(QStringLiteral("select code from item where name = :name"), {{"name", QStringLiteral("货架甲")}}),
                 (QStringList{"code", "1001"}));
        QCOMPARE(readAll(QStringLiteral("select code from item where qty = :qty"), {{"qty", 3}}), (QStringList{"code", "1001"}));
        QCOMPARE(readAll(QStringLiteral("select code from item where price > :p"), {{"p", 2.25}}), (QStringList{"code", "1001"}));
        // A statement with no row still names its columns.
        QCOMPARE(readAll(QStringLiteral("select code, name from item where 1 = 0")), QStringList{"code,name"});
    }

    void theSameStatementReadsTheTableAsItIsNow_data() { testing_support::addDriverRows(); }
    void theSameStatementReadsTheTableAsItIsNow()
    {
        VORBEL_FETCH_DRIVER(driver);
        on(driver);
        const auto change = [](const QString &statement) {
            plat::Query q;
            q.setDatabaseName(QLatin1String(kAlias));
            q.setSql(statement);
            q.execSql();
        };
        const QString all = QStringLiteral("select * from item where code = :c");
        const QVariantMap first{{"c", QStringLiteral("1001")}};
        QCOMPARE(readAll(all, first), (QStringList{"code,name,qty,price", "1001|货架甲|3|2.5"}));
        change(QStringLiteral("alter table item add column shelf varchar(10)"));
        change(QStringLiteral("update item set shelf = 'A1' where code = '1001'"));
        QCOMPARE(readAll(all, first), (QStringList{"code,name,qty,price,shelf", "1001|货架甲|3|2.5|A1"}));
        // Made anew with fewer columns: read with those.
        change(QStringLiteral("drop table item"));
        change(QStringLiteral("create table item (code varchar(13) not null primary key, qty integer)"));
        change(QStringLiteral("insert into item values ('1001', 7)"));
        QCOMPARE(readAll(all, first), (QStringList{"code,qty", "1001|7"}));
        // Gone: the read fails with the database's word for it, and reads on once it is back.
        change(QStringLiteral("drop table item"));
        const QString why = failureOf([&] { readAll(all, first); });
        QVERIFY2(why.contains(QStringLiteral("item"), Qt::CaseInsensitive), qPrintable(why));
        change(QStringLiteral("create table item (code varchar(13) not null primary key)"));
        change(QStringLiteral("insert into item values ('1001')"));
        QCOMPARE(readAll(all, first), (QStringList{"code", "1001"}));
        // Changed by another workstation, between two reads of the embedded file. (The SQLite
        // ODBC driver describes a statement's columns from the schema it knew before, so it is
        // left out here.)
        if (driver == Driver::Embedded) {
            db->exec(QStringLiteral("alter table item add column aisle integer"));
            db->exec(QStringLiteral("update item set aisle = 5"));
            QCOMPARE(readAll(all, first), (QStringList{"code,aisle", "1001|5"}));
        }
    }

    void aFailedReadLeavesTheConnectionUsable_data() { testing_support::addDriverRows(); }
    void aFailedReadLeavesTheConnectionUsable()
    {
        VORBEL_FETCH_DRIVER(driver);
        on(driver);
        QVERIFY(!failureOf([] { readAll(QStringLiteral("select nosuchcolumn from item")); }).isEmpty());
        QCOMPARE(failureOf([] {
                     plat::Query q;
                     q.setDatabaseName(QLatin1String(kAlias));
                     q.setSql(QStringLiteral("select code from item where code = :c"));
                     q.open();
                 }),
                 QStringLiteral("No value for parameter 'c'"));
        // Nothing of the failed reads holds the table: another workstation writes at once.
        db->exec(QStringLiteral("insert into item values ('1003', 'x', 1, 1)"));
        QCOMPARE(readAll(QStringLiteral("select count(*) as n from item")), (QStringList{"n", "3"}));
    }

    void readsInsideATransactionSeeItsWrites_data() { testing_support::addDriverRows(); }
    void readsInsideATransactionSeeItsWrites()
    {
        VORBEL_FETCH_DRIVER(driver);
        on(driver);
        const QString count = QStringLiteral("select count(*) as n from item");
        QCOMPARE(readAll(count), (QStringList{"n", "2"}));
        connection->beginTransaction();
        plat::Query write;
        write.setDatabaseName(QLatin1String(kAlias));
        write.setSql(QStringLiteral("insert into item (code) values (:c)"));
        write.setParam(QStringLiteral("c"), QStringLiteral("1009"));
        write.execSql();
        QCOMPARE(readAll(count), (QStringList{"n", "3"}));
        connection->commitTransaction(); // no read left in progress stops the commit
        QCOMPARE(db->scalar(count).toInt(), 3);
        connection->beginTransaction();
        write.setParam(QStringLiteral("c"), QStringLiteral("1010"));
        write.execSql();
        QCOMPARE(readAll(count), (QStringList{"n", "4"}));
        connection->rollbackTransaction();
        QCOMPARE(readAll(count), (QStringList{"n", "3"}));
    }

    void manyStatementsReadAndTheConnectionClosesCleanly_data() { testing_support::addDriverRows(); }
    void manyStatementsReadAndTheConnectionClosesCleanly()
    {
        VORBEL_FETCH_DRIVER(driver);
        on(driver);
        // More distinct statements than any connection keeps ready, then the first ones again.
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < 100; ++i)
                QCOMPARE(readAll(QStringLiteral("select qty + %1 as n from item where code = :c").arg(i), {{"c", QStringLiteral("1001")}}),
                         (QStringList{"n", QString::number(3 + i)}));
        connection->close();
        QVERIFY(!connection->database().isOpen());
        QCOMPARE(connection->database().lastError().text(), QString()); // closed, not left open
        connection->open();
        QCOMPARE(readAll(QStringLiteral("select code from item where code = :c"), {{"c", QStringLiteral("1002")}}),
                 (QStringList{"code", "1002"}));
    }

    void anEmbeddedReadRunsOneStatementOnly()
    {
        on(Driver::Embedded);
        const QString why = failureOf([] { readAll(QStringLiteral("select code from item; delete from item")); });
        QVERIFY2(!why.isEmpty(), "a second statement was run");
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from item")).toInt(), 2);
    }
};

QTEST_GUILESS_MAIN(QueryReadsTest)
#include "test_query_reads.moc"
