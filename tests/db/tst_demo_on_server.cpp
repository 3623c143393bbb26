// The demo data on a database server reached through ODBC, as "--demo --alias" makes it: the
// server's own schema, the same rows as the embedded demo, and the production collation's
// comparisons (without regard to case, LIKE on values without padding).

#include "db/demo_database.h"
#include "test_database.h"

#include <QTest>

using namespace testing_support;

class TestDemoOnServer : public QObject {
    Q_OBJECT
private slots:
    void demoOnAnOdbcDataSource_data()
    {
        QTest::addColumn<Driver>("driver");
        for (Driver d : {Driver::SqliteOdbc, Driver::PostgreSql})
            QTest::newRow(qPrintable(driverName(d))) << d;
    }
    void demoOnAnOdbcDataSource()
    {
        VORBEL_FETCH_DRIVER(driver);
        QString why;
        TestDatabase db(driver);
        QVERIFY2(vorbel::demo::createDemoDataOnOdbc(db.target(), QString(), {}, &why), qPrintable(why));
        QCOMPARE(db.scalar("select count(*) from shelf").toInt(), 30);
        QCOMPARE(db.scalar("select count(*) from goods").toInt(), 2000);
        QVERIFY(db.scalar("select count(*) from shelfspdz").toInt() >= 90);
        QCOMPARE(db.scalar("select count(*) from shelfspdz where InCode not in (select incode from goods)").toInt(), 0);

        // Without regard to case, as the production collation compares.
        QCOMPARE(db.scalar("select count(*) from shelf where ShelfCode = 'a01'").toInt(), 1);
        QCOMPARE(db.scalar("select count(*) from shelf where ShelfCode like 'a%'").toInt(), 10);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, db.exec("insert into shelf (ShelfCode) values ('a01')"));
        // "右边含有": values are kept without padding, so a pattern anchored at the end finds them.
        QVERIFY(db.scalar("select count(*) from goods where fname like '%1.5L'").toInt() > 0);

        // A database that holds data is left as it is.
        db.exec("delete from shelfspdz where ShelfCode = 'A01'");
        const int goodsOnShelves = db.scalar("select count(*) from shelfspdz").toInt();
        QVERIFY2(vorbel::demo::createDemoDataOnOdbc(db.target(), QString(), {}, &why), qPrintable(why));
        QCOMPARE(db.scalar("select count(*) from shelfspdz").toInt(), goodsOnShelves);
        QCOMPARE(db.scalar("select count(*) from goods").toInt(), 2000);
    }

    void demoOnAServerThatCannotBeReached()
    {
        QString why;
        QVERIFY(!vorbel::demo::createDemoDataOnOdbc(QStringLiteral("VorbelNoSuchDataSource"), QStringLiteral("Sekr3t"), {}, &why));
        QVERIFY(why.contains(QStringLiteral("VorbelNoSuchDataSource")));
        QVERIFY2(!why.contains(QStringLiteral("Sekr3t")), qPrintable(why));
    }
};

QTEST_GUILESS_MAIN(TestDemoOnServer)
#include "tst_demo_on_server.moc"
