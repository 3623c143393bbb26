// The library's connection: transactions across query objects, the user list and the system
// parameters (read through the back office's tables), on real databases: embedded, embedded through ODBC and the private PostgreSQL
// server through psqlODBC.

#include "host_link/back_office_tables.h"
#include "host_link/library_connection.h"
#include "host_link/system_params.h"
#include "platform/error.h"
#include "test_database.h"
#include "test_schema.h"

#include <QTest>
#include <memory>

using namespace testing_support;
using namespace vorbel;

class TestConnection : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<plat::Connection> connection;

    void connect()
    {
        connection = std::make_unique<plat::Connection>();
        ConnectDatabase(*connection, QStringLiteral("ZELCONN"), QStringLiteral("pw"));
        setLibraryConnection(connection.get());
    }

    // The library's connection on a fresh database with the tables, on this driver.
    void on(Driver driver)
    {
        setLibraryConnection(nullptr);
        connection.reset();
        db = std::make_unique<TestDatabase>(driver, shelfSchema(driver));
        db->defineAlias(QStringLiteral("ZELCONN"));
        connect();
    }

    // The message LoadSystemParams raises; empty when it read all.
    static QString loadFailure()
    {
        try {
            LoadSystemParams();
        } catch (const plat::Error &e) {
            return e.message();
        }
        return QString();
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>(Driver::Embedded, shelfSchema());
        db->defineAlias(QStringLiteral("ZELCONN"));
        connect();
        SystemParams() = TSystemParams();
    }
    void cleanup()
    {
        connection.reset();
        db.reset();
    }

    void transactionSpansQueryObjects_data() { addDriverRows(); }
    void transactionSpansQueryObjects()
    {
        VORBEL_FETCH_DRIVER(driver);
        on(driver);
        db->exec("insert into shelfspdz (ShelfCode, InCode) values ('A01','0000000000001'), ('A01','0000000000002')");
        BeginTransaction();
        plat::Query del;
        PrepareQuery(del, QStringLiteral("delete from shelfspdz where ShelfCode=:ShelfCode "));
        del.setParam(QStringLiteral("shelfcode"), QStringLiteral("A01"));
        del.execSql();
        plat::Query count;
        PrepareQuery(count, QStringLiteral("select count(*) as n from shelfspdz"));
        count.open();
        QCOMPARE(count.field(QStringLiteral("N")).asInteger(), 0); // seen inside the transaction
        RollbackTransaction();
        count.open();
        QCOMPARE(count.field(QStringLiteral("n")).asInteger(), 2);

        BeginTransaction();
        del.execSql();
        CommitTransaction();
        QCOMPARE(db->scalar("select count(*) from shelfspdz").toInt(), 0);
    }

    // A commit that the server refuses is an error, not a success: here a foreign key that is
    // checked only at commit. The caller's roll back ends the transaction; nothing of it stays
    // and the next transaction works.
    void failingCommitIsAnError_data() { addDriverRows(); }
    void failingCommitIsAnError()
    {
        VORBEL_FETCH_DRIVER(driver);
        on(driver);
        db->exec("create table parent (id integer primary key)");
        db->exec("create table child (id integer primary key, parent integer references parent (id) deferrable initially deferred)");
        BeginTransaction();
        plat::Query q;
        PrepareQuery(q, QStringLiteral("insert into child values (1, 99)"));
        q.execSql(); // accepted for now: checked at commit
        QVERIFY_THROWS_EXCEPTION(plat::Error, CommitTransaction());
        RollbackTransaction();
        QCOMPARE(db->scalar("select count(*) from child").toInt(), 0);

        BeginTransaction();
        PrepareQuery(q, QStringLiteral("insert into parent values (99)"));
        q.execSql();
        PrepareQuery(q, QStringLiteral("insert into child values (1, 99)"));
        q.execSql();
        CommitTransaction();
        QCOMPARE(db->scalar("select count(*) from child").toInt(), 1);

        // Outside a transaction a commit or roll back has nothing to end: an error, said.
        QVERIFY_THROWS_EXCEPTION(plat::Error, CommitTransaction());
        QVERIFY_THROWS_EXCEPTION(plat::Error, RollbackTransaction());
        BeginTransaction();
        QVERIFY_THROWS_EXCEPTION(plat::Error, BeginTransaction()); // no nesting
        RollbackTransaction();
    }

    void userListInUserNameOrder_data() { addDriverRows(); }
    void userListInUserNameOrder()
    {
        VORBEL_FETCH_DRIVER(driver);
        on(driver);
        db->exec("insert into muser values ('zhao','赵敏'), ('chen','陈晨'), ('li','李娜')");
        QCOMPARE(BackOfficeTables::userDescriptions(), (QStringList{QStringLiteral("陈晨"), QStringLiteral("李娜"), QStringLiteral("赵敏")}));
    }

    void connectionErrorsNeverShowThePassword()
    {
        plat::aliases::define(QStringLiteral("NOSERVER"),
                              {plat::AliasDefinition::Kind::Odbc, QStringLiteral("VorbelNoSuchDataSource")});
        plat::Connection c;
        try {
            ConnectDatabase(c, QStringLiteral("NOSERVER"), QStringLiteral("Sekr3t-pw"));
            QFAIL("connected to a data source that does not exist");
        } catch (const plat::Error &e) {
            QVERIFY(!e.message().isEmpty());
            QVERIFY2(!e.message().contains(QStringLiteral("Sekr3t-pw")), qPrintable(e.message()));
        }
    }

    void systemParamsAreNormalisedByKind()
    {
        db->exec("insert into Important values ('  0101 ','总店\t',3,'yes','n','',12,'a',5,'y','lower',1,2,2,3,2,0,'')");
        QCOMPARE(loadFailure(), QString());
        const TSystemParams &p = SystemParams();
        QCOMPARE(p.shopno, QStringLiteral("0101"));
        QCOMPARE(p.p1, QStringLiteral("总店"));
        QCOMPARE(p.p2, 3);
        QCOMPARE(p.SPFlag, QStringLiteral("Y"));
        QCOMPARE(p.PLFlag, QStringLiteral("N"));
        QCOMPARE(p.DHFlag, QString());
        QCOMPARE(p.ShopMode, QStringLiteral("A"));
        QCOMPARE(p.IsLxKc, QStringLiteral("l")); // stored as it is, not upper-cased
        QCOMPARE(p.PrintRpt, 1);
        QCOMPARE(p.PrtRptMode, 2);
        QCOMPARE(p.Rprecision, 3);
        QCOMPARE(p.SysType, QStringLiteral("0")); // empty becomes "0"
    }

    // The same read on every driver.
    void systemParamsOnEachDriver_data() { addDriverRows(); }
    void systemParamsOnEachDriver()
    {
        VORBEL_FETCH_DRIVER(driver);
        on(driver);
        db->exec(importantRow(1, 2, 3));
        QCOMPARE(loadFailure(), QString());
        QCOMPARE(SystemParams().PrintRpt, 1);
        QCOMPARE(SystemParams().PrtRptMode, 2);
        QCOMPARE(SystemParams().Rprecision, 3);
        QCOMPARE(SystemParams().SPFlag, QStringLiteral("Y"));
    }

    void systemParamsOfAnEmptyTable()
    {
        SystemParams().PrintRpt = 1;
        SystemParams().SysType = QStringLiteral("5");
        QCOMPARE(loadFailure(), QString());
        QCOMPARE(SystemParams().PrintRpt, 0);
        QCOMPARE(SystemParams().shopno, QString());
        QCOMPARE(SystemParams().SysType, QStringLiteral("0"));
    }

    // A missing column fails the read there, with the database layer's message (the window
    // shows it): earlier columns have their new values, that one and all after it keep their
    // old ones (0 on the first read, so printing stays off).
    void systemParamsWithAMissingColumn()
    {
        db->exec("alter table Important drop column PrintRpt");
        db->exec("insert into Important (shopno, p2, PrtRptMode, Rprecision, SysType) values ('0102', 7, 1, 2, '')");
        SystemParams().PrtRptMode = 9;
        QCOMPARE(loadFailure(), QStringLiteral("Field 'PrintRpt' not found"));
        QCOMPARE(SystemParams().shopno, QStringLiteral("0102"));
        QCOMPARE(SystemParams().p2, 7);
        QCOMPARE(SystemParams().PrintRpt, 0);
        QCOMPARE(SystemParams().PrtRptMode, 9);
        QCOMPARE(SystemParams().Rprecision, 0);
        QCOMPARE(SystemParams().SysType, QString()); // the "0" default is not applied
    }

    void systemParamsWithTextWhereANumberBelongs()
    {
        db->exec(importantRow(1, 0, 2));
        db->exec("update Important set LogSaveMonth = 'twelve'");
        QVERIFY(loadFailure().contains(QStringLiteral("twelve")));
        QCOMPARE(SystemParams().DHFlag, QStringLiteral("Y"));
        QCOMPARE(SystemParams().PrintRpt, 0);
    }

    // A number beyond the 32-bit range fails the read with the database layer's text instead
    // of wrapping; the ends of the range read as they are.
    void systemParamsNumbersOutOfRange_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown"); // as the database hands it back
        QTest::newRow("3000000000") << "3000000000" << true << 0 << "3000000000";
        QTest::newRow("-2147483649") << "-2147483649" << true << 0 << "-2147483649";
        QTest::newRow("1e10") << "'1e10'" << true << 0 << "10000000000";
        QTest::newRow("4294967296.5") << "4294967296.5" << true << 0 << "4294967296.5";
        QTest::newRow("2147483647") << "2147483647" << false << 2147483647 << "";
        QTest::newRow("-2147483648") << "-2147483648" << false << int(-2147483647 - 1) << "";
        QTest::newRow("12.0") << "'12.0'" << false << 12 << "";
    }
    void systemParamsNumbersOutOfRange()
    {
        QFETCH(QString, value);
        QFETCH(bool, fails);
        QFETCH(int, stored);
        QFETCH(QString, shown);
        db->exec(importantRow(1, 0, 2));
        db->exec(QStringLiteral("update Important set LogSaveMonth = %1").arg(value));
        const QString failure = loadFailure();
        if (fails) {
            QCOMPARE(failure, QStringLiteral("'%1' is not a valid integer value for field 'LogSaveMonth'").arg(shown));
            QCOMPARE(SystemParams().LogSaveMonth, 0);
            QCOMPARE(SystemParams().PrintRpt, 0); // columns after it keep their old values
        } else {
            QCOMPARE(failure, QString());
            QCOMPARE(SystemParams().LogSaveMonth, stored);
            QCOMPARE(SystemParams().PrintRpt, 1);
        }
    }

    void laterReadsSeeChangedValues()
    {
        db->exec(importantRow(0, 0, 2));
        QCOMPARE(loadFailure(), QString());
        QCOMPARE(SystemParams().PrintRpt, 0);
        db->exec("update Important set PrintRpt = 1, Rprecision = 3");
        QCOMPARE(loadFailure(), QString());
        QCOMPARE(SystemParams().PrintRpt, 1);
        QCOMPARE(SystemParams().Rprecision, 3);
    }
};

QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
