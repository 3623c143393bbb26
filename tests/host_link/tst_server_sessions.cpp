// The library's connection against a real server, as workstations of a shop meet it: a second
// workstation that changed or holds a row, a session that the server ends in the middle of an
// action or while idle. Each case runs on every driver where the thing can happen; statements
// are the window's own (the shelf list's select and delete, the goods-of-a-shelf delete).

#include "host_link/library_connection.h"
#include "platform/data_list.h"
#include "platform/error.h"
#include "test_database.h"
#include "test_schema.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <memory>

using namespace testing_support;
using namespace vorbel;

namespace {
const QString kGoodsOfShelfDelete = QStringLiteral("delete from shelfspdz where ShelfCode=:ShelfCode ");
const QString kShelfSelect = QStringLiteral("select * from shelf order by shelfcode ");
const QStringList kShelfModify{QStringLiteral("update shelf"), QStringLiteral("set"),
                               QStringLiteral("  ShelfCode = :ShelfCode,"), QStringLiteral("  ShelfName = :ShelfName"),
                               QStringLiteral("where"), QStringLiteral("  ShelfCode = :OLD_ShelfCode")};
const QStringList kShelfDelete{QStringLiteral("delete from shelf"), QStringLiteral("where"),
                               QStringLiteral("  ShelfCode = :OLD_ShelfCode")};
constexpr int kLockTimeoutMs = 1500;
} // namespace

class TestServerSessions : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<plat::Connection> connection; // the library's, on this workstation
    std::unique_ptr<plat::Connection> other;      // another workstation's

    void on(Driver driver)
    {
        db = std::make_unique<TestDatabase>(driver, shelfSchema(driver));
        db->exec("insert into shelf (ShelfCode, ShelfName) values ('A01', '饮料架'), ('A02', '零食架')");
        db->exec("insert into shelfspdz (ShelfCode, InCode, Qty) values ('A01', '0000000000001', 1), ('A01', '0000000000002', 1)");
        db->defineAlias(QStringLiteral("ZELSESSION"), kLockTimeoutMs);
        db->defineAlias(QStringLiteral("ZELOTHER"), kLockTimeoutMs);
        connection = std::make_unique<plat::Connection>();
        ConnectDatabase(*connection, QStringLiteral("ZELSESSION"), QStringLiteral("pw"));
        setLibraryConnection(connection.get());
        other = std::make_unique<plat::Connection>();
        other->setAliasName(QStringLiteral("ZELOTHER"));
        other->setDatabaseName(QStringLiteral("ZELOTHER"));
        other->open();
    }

    // A statement of the other workstation, outside the library.
    void elsewhere(const QString &statement)
    {
        plat::Query q;
        q.setDatabaseName(QStringLiteral("ZELOTHER"));
        q.setSql(statement);
        q.execSql();
    }

    void deleteGoodsOfShelf(const QString &code)
    {
        plat::Query q;
        PrepareQuery(q, kGoodsOfShelfDelete);
        q.setParam(QStringLiteral("ShelfCode"), code);
        q.execSql();
    }

    std::unique_ptr<plat::DataList> shelves()
    {
        auto list = std::make_unique<plat::DataList>();
        list->setDatabaseName(LibraryConnection()->databaseName());
        list->setSql(kShelfSelect);
        list->setModifySql(kShelfModify);
        list->setDeleteSql(kShelfDelete);
        list->open();
        return list;
    }

    int count(const QString &sql) const { return db->scalar(sql).toInt(); }

    // Delete-shelf of the shelf the list stands on, as the command runs it: the goods of the
    // shelf, then the shelf through the list, in one transaction. The caller rolls back.
    void deleteShelf(plat::DataList &list)
    {
        const QString code = list.fieldValue(QStringLiteral("ShelfCode")).toString();
        BeginTransaction();
        deleteGoodsOfShelf(code);
        list.deleteRow();
        list.applyUpdates();
        CommitTransaction();
        list.commitUpdates();
    }

    // After an action that worked: A01 and its goods are gone, A02 stays.
    void shelfA01IsDeleted()
    {
        QCOMPARE(count("select count(*) from shelfspdz where ShelfCode = 'A01'"), 0);
        QCOMPARE(count("select count(*) from shelf"), 1);
    }

    static QString failureOf(const std::function<void()> &work)
    {
        try {
            work();
        } catch (const plat::Error &e) {
            return e.message();
        }
        return QString();
    }

    QTemporaryDir odbcIni; // the user's odbc.ini of this test (ODBCINI)
    static QString dsnName() { return QStringLiteral("VTESTDSN%1").arg(QCoreApplication::applicationPid()); }
    static QString dsnDatabase() { return QStringLiteral("vt_dsn_%1").arg(QCoreApplication::applicationPid()); }

private slots:
    void initTestCase()
    {
        // The driver manager reads it once: the data source is written before any connection.
        const QString file = odbcIni.filePath(QStringLiteral("odbc.ini"));
        QFile ini(file);
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[%1]\nDriver = PostgreSQL Unicode\nServername = 127.0.0.1\nPort = %2\nDatabase = %3\n"
                                 "Username = vorbel\n")
                      .arg(dsnName())
                      .arg(privateServerPort())
                      .arg(dsnDatabase())
                      .toUtf8());
        ini.close();
        qputenv("ODBCINI", file.toLocal8Bit());
    }

    void cleanup()
    {
        setLibraryConnection(nullptr);
        connection.reset();
        other.reset();
        db.reset();
    }

    // The other workstation removed the shelf after this one read it: the delete-shelf action
    // fails after its first statement, and the goods of the shelf are still there.
    void deleteShelfRefusedBetweenItsStatements_data() { addDriverRows(); }
    void deleteShelfRefusedBetweenItsStatements()
    {
        VORBEL_FETCH_DRIVER(driver);
        on(driver);
        auto list = shelves();
        elsewhere(QStringLiteral("delete from shelf where ShelfCode = 'A01'"));
        const QString failure = failureOf([&] { deleteShelf(*list); }); // A01, the first shelf
        QCOMPARE(failure, QStringLiteral("该记录已被其他用户修改或删除！"));
        RollbackTransaction();
        list->cancelUpdates();
        QCOMPARE(count("select count(*) from shelfspdz where ShelfCode = 'A01'"), 2);
        QCOMPARE(count("select count(*) from shelf"), 1);
    }

    // An edit of a row that the other workstation has changed under it is refused, and
    // nothing of either edit is lost.
    void concurrentEditRefused_data() { addDriverRows(); }
    void concurrentEditRefused()
    {
        VORBEL_FETCH_DRIVER(driver);
        on(driver);
        auto list = shelves();
        elsewhere(QStringLiteral("update shelf set ShelfCode = 'B09', ShelfName = '冷柜' where ShelfCode = 'A01'"));
        list->edit();
        list->setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("饮料架（新）"));
        list->post();
        const QString failure = failureOf([&] {
            BeginTransaction();
            list->applyUpdates();
            CommitTransaction();
        });
        QCOMPARE(failure, QStringLiteral("该记录已被其他用户修改或删除！"));
        RollbackTransaction();
        list->cancelUpdates();
        QCOMPARE(db->scalar("select ShelfName from shelf where ShelfCode = 'B09'").toString(), QStringLiteral("冷柜"));
        QCOMPARE(count("select count(*) from shelf where ShelfCode = 'A01'"), 0);
        list->open();
        QCOMPARE(list->recordCount(), 2);
        QCOMPARE(list->fieldValue(1, QStringLiteral("ShelfCode")).toString(), QStringLiteral("B09"));
    }

    // A row that the other workstation holds in its open transaction: the action fails once
    // the lock timeout has passed, with the server's message, never waits on; both shelf and
    // goods stay; once the other workstation is done the same action works.
    void rowLockEndsInTimeout_data() { addDriverRows(); }
    void rowLockEndsInTimeout()
    {
        VORBEL_FETCH_DRIVER(driver);
        on(driver);
        auto list = shelves();
        other->beginTransaction();
        elsewhere(QStringLiteral("update shelf set ShelfName = '锁住' where ShelfCode = 'A01'"));
        QElapsedTimer waited;
        waited.start();
        const QString failure = failureOf([&] { deleteShelf(*list); });
        const qint64 ms = waited.elapsed();
        QVERIFY2(!failure.isEmpty(), "the locked row was changed");
        QVERIFY2(ms >= kLockTimeoutMs / 2 && ms < kLockTimeoutMs + 5000,
                 qPrintable(QStringLiteral("failed after %1 ms: %2").arg(ms).arg(failure)));
        // The embedded database waits for its write lock at the begin, which then fails: no
        // transaction is left to roll back.
        if (connection->inTransaction())
            RollbackTransaction();
        list->cancelUpdates();
        other->rollbackTransaction();
        QCOMPARE(count("select count(*) from shelfspdz where ShelfCode = 'A01'"), 2);
        QCOMPARE(count("select count(*) from shelf"), 2);

        list->open();
        deleteShelf(*list);
        shelfA01IsDeleted();
    }

    // The server ends the library's session between the two statements of delete-shelf: the
    // action fails with the server's message, the server has undone its first statement, and
    // the next action works on a new connection, without a restart.
    void sessionEndedInTheMiddleOfAnAction()
    {
        VORBEL_REQUIRE_DRIVER(Driver::PostgreSql);
        on(Driver::PostgreSql);
        auto list = shelves();
        const QString failure = failureOf([&] {
            BeginTransaction();
            deleteGoodsOfShelf(QStringLiteral("A01"));
            QCOMPARE(db->terminateOtherSessions(), 2); // both workstations
            list->deleteRow();
            list->applyUpdates();
            CommitTransaction();
        });
        QVERIFY2(failure.contains(QStringLiteral("terminating connection"), Qt::CaseInsensitive), qPrintable(failure));
        RollbackTransaction(); // nothing left to undo: not an error
        list->cancelUpdates();
        QCOMPARE(count("select count(*) from shelfspdz where ShelfCode = 'A01'"), 2);
        QCOMPARE(count("select count(*) from shelf"), 2);
        QVERIFY(connection->isOpen());

        list->open(); // the window's re-read
        QCOMPARE(list->recordCount(), 2);
        deleteShelf(*list);
        shelfA01IsDeleted();
    }

    // A session ended while the window stood idle: the next read and the next action work,
    // on a connection opened again with the load's alias and password.
    void sessionEndedWhileIdle()
    {
        VORBEL_REQUIRE_DRIVER(Driver::PostgreSql);
        on(Driver::PostgreSql);
        auto list = shelves();
        QCOMPARE(db->terminateOtherSessions(), 2);
        list->open(); // read once more on the new connection
        QCOMPARE(list->recordCount(), 2);
        QCOMPARE(connection->reconnectCount(), 1);
        QVERIFY(connection->isOpen());

        QCOMPARE(db->terminateOtherSessions(), 1); // the other workstation has not come back
        deleteShelf(*list); // nothing of the transaction had reached the server: begun again
        shelfA01IsDeleted();
        QCOMPARE(connection->reconnectCount(), 2);
    }

    // A session ended while idle is opened again for every form an alias takes: a data
    // source name (its entry in odbc.ini), a connection string that names it with DSN=, and
    // one that names the database; the server's options go with each.
    void sessionEndedForEveryAliasForm_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("data source name") << "name";
        QTest::newRow("connection string with DSN=") << "dsn";
        QTest::newRow("connection string with Database=") << "database";
    }
    void sessionEndedForEveryAliasForm()
    {
        QFETCH(QString, form);
        if (!driverAvailable(Driver::PostgreSql))
            QSKIP("the private PostgreSQL server is not running");
        // The database the data source names (odbc.ini is read once, before the first test).
        db = std::make_unique<TestDatabase>(Driver::PostgreSql, shelfSchema(Driver::PostgreSql), dsnDatabase());
        db->exec("insert into shelf (ShelfCode, ShelfName) values ('A01', '饮料架'), ('A02', '零食架')");
        db->exec("insert into shelfspdz (ShelfCode, InCode, Qty) values ('A01', '0000000000001', 1), ('A01', '0000000000002', 1)");
        const QString target = db->target();
        plat::AliasDefinition def;
        def.kind = plat::AliasDefinition::Kind::Odbc;
        def.target = form == QLatin1String("name") ? dsnName() : form == QLatin1String("dsn") ? QStringLiteral("DSN=") + dsnName() : target;
        def.lockTimeoutMs = kLockTimeoutMs;
        plat::aliases::define(QStringLiteral("ZELFORM"), def);
        plat::Connection c;
        ConnectDatabase(c, QStringLiteral("ZELFORM"), QString());
        QCOMPARE(c.server().kind, plat::ServerKind::PostgreSql);
        setLibraryConnection(&c);
        auto list = shelves();
        QCOMPARE(db->terminateOtherSessions(), 1);
        list->open(); // "刷新&Q"
        QCOMPARE(list->recordCount(), 2);
        QCOMPARE(c.reconnectCount(), 1);
        deleteShelf(*list);
        shelfA01IsDeleted();
        list.reset();
        setLibraryConnection(nullptr);
    }

    // The options for the server are added to every form, unless the text or its data
    // source's entry sets them; a bare name is said with DSN=.
    void connectionStringsForEveryForm_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bare name, PostgreSQL") << "ZELPG" << int(plat::ServerKind::PostgreSql)
                                               << "DSN=ZELPG;Protocol=7.4-1;UseServerSidePrepare=0";
        QTest::newRow("DSN=") << "DSN=ZELPG;Uid=shop" << int(plat::ServerKind::PostgreSql)
                              << "DSN=ZELPG;Uid=shop;Protocol=7.4-1;UseServerSidePrepare=0";
        QTest::newRow("Database=, an option named already")
            << "DRIVER={PostgreSQL Unicode};Server=h;Database=zel;useserversideprepare=1" << int(plat::ServerKind::PostgreSql)
            << "DRIVER={PostgreSQL Unicode};Server=h;Database=zel;useserversideprepare=1;Protocol=7.4-1";
        QTest::newRow("SQL Server: nothing added") << "DRIVER={FreeTDS};Server=h;Database=zel;TDS_Version=7.4"
                                                   << int(plat::ServerKind::SqlServer)
                                                   << "DRIVER={FreeTDS};Server=h;Database=zel;TDS_Version=7.4";
        QTest::newRow("SQLite through ODBC") << "DRIVER={SQLite3};Database=/tmp/x.db" << int(plat::ServerKind::Embedded)
                                             << "DRIVER={SQLite3};Database=/tmp/x.db;Timeout=10000";
    }
    void connectionStringsForEveryForm()
    {
        QFETCH(QString, target);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        QCOMPARE(plat::odbcConnectionString(target, plat::ServerKind(kind), 10000), expected);
        if (target.contains(QLatin1String("DRIVER=")))
            QCOMPARE(int(plat::odbcServerKindOf(target)), kind);
    }

    // The connection is opened again with the password of the load, which the server asks for.
    void reopenedWithTheLoadsPassword()
    {
        VORBEL_REQUIRE_DRIVER(Driver::PostgreSql);
        on(Driver::PostgreSql);
        const QString password = QUuid::createUuid().toString(QUuid::Id128);
        const QString login = db->addPasswordLogin(password);
        db->defineAlias(QStringLiteral("ZELPASSWORD"), kLockTimeoutMs, login);
        plat::Connection refused;
        try {
            ConnectDatabase(refused, QStringLiteral("ZELPASSWORD"), QStringLiteral("not-") + password);
            QFAIL("connected with a wrong password");
        } catch (const plat::Error &e) {
            QVERIFY2(!e.message().contains(password), qPrintable(e.message()));
        }
        plat::Connection c;
        ConnectDatabase(c, QStringLiteral("ZELPASSWORD"), password);
        setLibraryConnection(&c);
        auto list = shelves();
        QCOMPARE(db->terminateOtherSessions(), 3);
        list->open();
        QCOMPARE(list->recordCount(), 2);
        QCOMPARE(c.reconnectCount(), 1);
        setLibraryConnection(connection.get());
    }

    // A change sent outside a transaction is not sent twice: it fails, and the connection is
    // ready for the next one.
    void changeOutsideATransactionIsNotRepeated()
    {
        VORBEL_REQUIRE_DRIVER(Driver::PostgreSql);
        on(Driver::PostgreSql);
        QCOMPARE(db->terminateOtherSessions(), 2);
        QVERIFY(!failureOf([&] { deleteGoodsOfShelf(QStringLiteral("A01")); }).isEmpty());
        QCOMPARE(count("select count(*) from shelfspdz"), 2);
        deleteGoodsOfShelf(QStringLiteral("A01"));
        QCOMPARE(count("select count(*) from shelfspdz"), 0);
    }
};

QTEST_GUILESS_MAIN(TestServerSessions)
#include "tst_server_sessions.moc"
