// A data list that reads its result in pages, on every driver: the rows come in the statement's
// order whatever page they are on, walking and searching read on, cached changes keep their
// meaning, and no server result stays open between pages. Pages of 4 rows over 23 rows, so that
// every case crosses pages, and they keep that size (they do not grow as reading goes on) so
// that it crosses many; how pages grow has tests of its own below.

#include "platform/data_list.h"
#include "platform/database.h"
#include "platform/db_grid.h"
#include "platform/db_navigator.h"
#include "platform/error.h"
#include "test_database.h"

#include <QApplication>
#include <QScrollBar>
#include <QToolButton>
#include <QSignalSpy>
#include <QTest>

using plat::DataList;
using testing_support::Driver;
using testing_support::TestDatabase;

namespace {

constexpr int kRows = 23;
constexpr int kPage = 4;
const char *const kAlias = "PAGEDB";

// 10,000 rows, codes 100001..110000, made by the server itself.
QStringList walkStatements()
{
    return {QStringLiteral("create table walkitem (code varchar(13) not null primary key, name varchar(30))"),
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 10000) "
                           "insert into walkitem (code, name) select cast(100000 + i as varchar(13)), 'n' from n")};
}

// Codes 1001..1023; names repeat and some are NULL, so that the ordering needs the key.
QStringList itemStatements()
{
    QStringList s{QStringLiteral("create table pageitem (code char(13) not null primary key, name varchar(30), price decimal(12,2))")};
    for (int i = 1; i <= kRows; ++i) {
        const QString name = i % 5 == 0 ? QStringLiteral("null") : QStringLiteral("'n%1'").arg(i % 7);
        s << QStringLiteral("insert into pageitem (code, name, price) values ('%1', %2, %3)").arg(1000 + i).arg(name).arg(i % 4 == 0 ? QStringLiteral("null") : QString::number(i * 1.5));
    }
    return s;
}

} // namespace

class DataListPagingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<plat::Connection> connection;
    // The list under the controls' tests: the items in code order, on the embedded database.
    DataList items;
    plat::DataSource itemSource{&items};

    void on(Driver driver, const QStringList &statements = itemStatements())
    {
        db = std::make_unique<TestDatabase>(driver, statements);
        db->defineAlias(QLatin1String(kAlias));
        connection = std::make_unique<plat::Connection>();
        connection->setAliasName(QLatin1String(kAlias));
        connection->setDatabaseName(QLatin1String(kAlias));
        connection->open();
    }

    static void setUp(DataList &list, const QString &statement)
    {
        list.setDatabaseName(QLatin1String(kAlias));
        list.setSql(statement);
        list.setKeyFields({QStringLiteral("code")});
        list.setPageSize(kPage);
        list.setLargestPage(kPage);
        list.setInsertSql({QStringLiteral("insert into pageitem (code, name, price) values (:code, :name, :price)")});
        list.setModifySql({QStringLiteral("update pageitem set code = :code, name = :name, price = :price where code = :OLD_code")});
        list.setDeleteSql({QStringLiteral("delete from pageitem where code = :OLD_code")});
    }

    static QStringList codesHeld(const DataList &list)
    {
        QStringList codes;
        for (int r = 0; r < list.recordCount(); ++r)
            codes << list.fieldValue(r, QStringLiteral("code")).toString().trimmed();
        return codes;
    }

    // The codes in the order the server gives for the same ordering, NULL first, key last.
    QStringList serverOrder(const QString &where, const QString &order)
    {
        plat::Query q;
        q.setDatabaseName(QLatin1String(kAlias));
        q.setSql(QStringLiteral("select code from pageitem %1 order by %2").arg(where, order));
        q.open();
        QStringList codes;
        for (q.first(); !q.eof(); q.next())
            codes << q.field(QStringLiteral("code")).asString().trimmed();
        return codes;
    }

    void itemsOnEmbedded()
    {
        on(Driver::Embedded);
        setUp(items, QStringLiteral("select * from pageitem order by code"));
    }

private slots:
    void cleanup()
    {
        items.close();
        connection.reset();
        db.reset();
    }

    void pagesFollowTheStatementsOrder_data()
    {
        QTest::addColumn<Driver>("driver");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("expected");
        for (Driver d : {Driver::Embedded, Driver::SqliteOdbc, Driver::PostgreSql}) {
            const QString n = testing_support::driverName(d);
            QTest::newRow(qPrintable(n + ", no order")) << d << QString() << QStringLiteral("code asc");
            QTest::newRow(qPrintable(n + ", by the key descending")) << d << QStringLiteral(" order by code desc ") << QStringLiteral("code desc");
            QTest::newRow(qPrintable(n + ", by a column with NULLs")) << d << QStringLiteral(" order by name asc")
                                                                       << QStringLiteral("case when name is null then 0 else 1 end, name, code");
            QTest::newRow(qPrintable(n + ", descending, qualified")) << d << QStringLiteral(" order by pageitem.name desc ")
                                                                      << QStringLiteral("case when name is null then 0 else 1 end desc, name desc, code");
            QTest::newRow(qPrintable(n + ", two columns")) << d << QStringLiteral(" order by price desc, name")
                                                            << QStringLiteral("case when price is null then 0 else 1 end desc, price desc, "
                                                                              "case when name is null then 0 else 1 end, name, code");
        }
    }
    void pagesFollowTheStatementsOrder()
    {
        VORBEL_FETCH_DRIVER(driver);
        QFETCH(QString, order);
        QFETCH(QString, expected);
        on(driver);
        DataList list;
        setUp(list, QStringLiteral("select * from pageitem where code <> :skip ") + order);
        list.setParam(QStringLiteral("skip"), QStringLiteral("1002"));
        const QStringList all = serverOrder(QStringLiteral("where code <> '1002'"), expected);
        const quint64 before = connection->statementCount();
        list.open();
        QCOMPARE(connection->statementCount(), before + 1);
        QCOMPARE(list.recordCount(), kPage);
        QVERIFY(list.canFetchMore());
        QCOMPARE(codesHeld(list), all.mid(0, kPage));

        // Walking reads on, one statement a page, and meets every row once.
        QStringList walked;
        for (list.first(); !list.eof(); list.next())
            walked << list.fieldValue(QStringLiteral("code")).toString().trimmed();
        QCOMPARE(walked, all);
        QVERIFY(!list.canFetchMore());
        QCOMPARE(int(connection->statementCount() - before), (kRows - 1) / kPage + 1);
    }

    void movingSearchingAndCountingReadWhatTheyNeed_data() { testing_support::addDriverRows(); }
    void movingSearchingAndCountingReadWhatTheyNeed()
    {
        VORBEL_FETCH_DRIVER(driver);
        on(driver);
        DataList list;
        setUp(list, QStringLiteral("select * from pageitem order by code"));
        list.open();
        QCOMPARE(list.totalCount(), kRows); // a count statement: nothing more is read
        QCOMPARE(list.recordCount(), kPage);

        list.moveTo(9); // reads up to the row
        QCOMPARE(list.recordCount(), 3 * kPage);
        QCOMPARE(list.fieldValue(QStringLiteral("code")).toString().trimmed(), QStringLiteral("1010"));

        QSignalSpy changed(&list, &DataList::dataChanged);
        QVERIFY(list.locate(QStringLiteral("code"), QStringLiteral("1019"), false, false));
        QCOMPARE(list.recordCount(), 5 * kPage);
        QCOMPARE(list.currentRow(), 18);
        QCOMPARE(changed.count(), 1); // the move; reading more is no data change
        QVERIFY(!list.locate(QStringLiteral("code"), QStringLiteral("9999"), false, false));
        QCOMPARE(list.currentRow(), 18);
        QCOMPARE(list.recordCount(), kRows);

        // A filter that hides every row of the first page reads on until a row shows.
        list.open();
        list.setFilter(QStringLiteral("code = '1014'"));
        list.setFiltered(true);
        QCOMPARE(codesHeld(list), QStringList{QStringLiteral("1014")});
        QCOMPARE(list.totalCount(), 1);
        list.setFiltered(false);
        list.last();
        QCOMPARE(list.recordCount(), kRows);
        QCOMPARE(list.fieldValue(QStringLiteral("code")).toString().trimmed(), QStringLiteral("1023"));
    }

    // Rows appended, re-keyed or deleted here are not read twice, nor missed, when the pages
    // that hold their keys come later; the OLD_ values are those read.
    void cachedChangesAcrossPages_data() { testing_support::addDriverRows(); }
    void cachedChangesAcrossPages()
    {
        VORBEL_FETCH_DRIVER(driver);
        on(driver);
        DataList list;
        setUp(list, QStringLiteral("select * from pageitem order by code"));
        list.open();
        list.append();
        list.setFieldValue(QStringLiteral("code"), QStringLiteral("1015a"));
        list.setFieldValue(QStringLiteral("name"), QStringLiteral("new"));
        list.post();
        QCOMPARE(list.totalCount(), kRows + 1);
        list.moveTo(1);
        list.setFieldValue(QStringLiteral("code"), QStringLiteral("1020a")); // moves into a later page
        list.moveTo(2);
        list.deleteRow(); // 1003
        QCOMPARE(list.totalCount(), kRows);
        list.applyUpdates();
        list.commitUpdates();
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from pageitem")).toInt(), kRows);
        QCOMPARE(db->scalar(QStringLiteral("select count(*) from pageitem where code = '1002'")).toInt(), 0);

        list.fetchAll();
        QStringList codes = codesHeld(list);
        QCOMPARE(codes.size(), kRows);
        QCOMPARE(codes.count(QStringLiteral("1015a")), 1);
        QCOMPARE(codes.count(QStringLiteral("1020a")), 1);
        QVERIFY(!codes.contains(QStringLiteral("1003")));
        // Rows read later come before the row appended here, as a re-read would show them, but
        // the appended row stays last until then.
        QCOMPARE(codes.last(), QStringLiteral("1015a"));

        // Cancelling drops what was not applied, also for rows read after the change.
        list.open();
        list.moveTo(0);
        list.setFieldValue(QStringLiteral("name"), QStringLiteral("changed"));
        list.post();
        list.fetchAll();
        list.cancelUpdates();
        list.moveTo(0);
        QCOMPARE(list.fieldValue(QStringLiteral("name")).toString(), QStringLiteral("n1"));
        QCOMPARE(list.recordCount(), kRows);
    }

    // Rows the caller's own statement deleted are taken out with no statement: the count, the
    // current row, a filter and the pages read later follow, as after a deletion committed here.
    void rowsRemovedAsDone_data() { testing_support::addDriverRows(); }
    void rowsRemovedAsDone()
    {
        VORBEL_FETCH_DRIVER(driver);
        on(driver);
        DataList list;
        setUp(list, QStringLiteral("select * from pageitem order by code"));
        list.open();
        QCOMPARE(list.totalCount(), kRows); // counted before: the count must move
        list.appendRowsAsRead({QStringLiteral("code"), QStringLiteral("name")}, {{QStringLiteral("1050"), QStringLiteral("n")}});
        const auto statements = [&] { return connection->statementCount(); };
        plat::Query q;
        q.setDatabaseName(QLatin1String(kAlias));
        q.setSql(QStringLiteral("delete from pageitem where code in ('1002', '1004')"));
        QCOMPARE(q.execSql(), 2);
        QSignalSpy reset(&list, &DataList::rowsReset);
        const quint64 before = statements();
        list.removeRowsAsDone({3, 1}); // read rows 1004 and 1002; 1050 was appended as read
        QCOMPARE(statements(), before);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(list.currentRow(), 1);
        QCOMPARE(list.fieldValue(QStringLiteral("code")).toString(), QStringLiteral("1003"));
        QCOMPARE(list.totalCount(), kRows - 1);
        list.fetchAll();
        QStringList codes = codesHeld(list);
        QCOMPARE(codes.size(), kRows - 1);
        QVERIFY(!codes.contains(QStringLiteral("1002")) && !codes.contains(QStringLiteral("1004")));
        // The row appended as read goes too (it was never read from the server).
        list.removeRowsAsDone({int(codes.indexOf(QStringLiteral("1050")))});
        QCOMPARE(list.recordCount(), kRows - 2);

        // Under a filter the visible rows are meant; the last visible one going leaves the one
        // before it current.
        list.open();
        list.setFilter(QStringLiteral("name = 'n1'"));
        list.setFiltered(true);
        list.fetchAll();
        const int shown = list.recordCount();
        QCOMPARE(shown, 3); // 1001, 1008, 1022 (the name of 1015 is null)
        list.removeRowsAsDone({shown - 1});
        QCOMPARE(list.recordCount(), shown - 1);
        QCOMPARE(list.currentRow(), shown - 2);
        list.setFiltered(false);

        // Not while the list has changes of its own, nor for a row out of range: nothing moves.
        list.open();
        list.moveTo(0);
        list.setFieldValue(QStringLiteral("name"), QStringLiteral("edited"));
        QVERIFY_THROWS_EXCEPTION(plat::Error, list.removeRowsAsDone({1}));
        list.post();
        QVERIFY_THROWS_EXCEPTION(plat::Error, list.removeRowsAsDone({1}));
        list.cancelUpdates();
        QVERIFY_THROWS_EXCEPTION(plat::Error, list.removeRowsAsDone({list.recordCount()}));
        QCOMPARE(list.recordCount(), kPage);
    }

    // Between two pages the connection is free: other statements run, and the next page shows
    // what they changed.
    void noResultStaysOpenBetweenPages_data() { testing_support::addDriverRows(); }
    void noResultStaysOpenBetweenPages()
    {
        VORBEL_FETCH_DRIVER(driver);
        on(driver);
        DataList list;
        setUp(list, QStringLiteral("select * from pageitem order by code"));
        list.open();
        plat::Query q;
        q.setDatabaseName(QLatin1String(kAlias));
        q.setSql(QStringLiteral("update pageitem set name = 'seen' where code = '1006'"));
        QCOMPARE(q.execSql(), 1);
        list.fetchMore();
        QCOMPARE(list.fieldValue(5, QStringLiteral("name")).toString(), QStringLiteral("seen"));
    }

    // A statement whose ordering is not plain columns is read whole; its errors are its own.
    void statementsThatCannotBePaged_data() { testing_support::addDriverRows(); }
    void statementsThatCannotBePaged()
    {
        VORBEL_FETCH_DRIVER(driver);
        on(driver);
        DataList list;
        setUp(list, QStringLiteral("select * from pageitem order by upper(name), code"));
        list.open();
        QCOMPARE(list.recordCount(), kRows);
        QVERIFY(!list.canFetchMore());

        QString own;
        plat::Query q;
        q.setDatabaseName(QLatin1String(kAlias));
        q.setSql(QStringLiteral("select * from pageitem where nosuchcolumn = 1"));
        try {
            q.open();
        } catch (const plat::Error &e) {
            own = e.message();
        }
        setUp(list, QStringLiteral("select * from pageitem where nosuchcolumn = 1"));
        try {
            list.open();
            QFAIL("no error");
        } catch (const plat::Error &e) {
            QCOMPARE(e.message(), own);
        }
        QVERIFY(!list.isOpen());
    }

    // A long list read on row by row fetches larger pages as it goes: 256 rows first (what the
    // grid shows at once), then 512, 1024, 2048 and 4096 a page; walking 10,000 rows is six
    // statements however it walks.
    void longWalksReadGrowingPages_data()
    {
        QTest::addColumn<Driver>("driver");
        QTest::addColumn<QString>("walk");
        QTest::addColumn<int>("statements");
        for (Driver d : {Driver::Embedded, Driver::SqliteOdbc, Driver::PostgreSql}) {
            const QString n = testing_support::driverName(d);
            QTest::newRow(qPrintable(n + ", row by row")) << d << "next" << 6;
            QTest::newRow(qPrintable(n + ", as a grid scrolls")) << d << "fetchMore" << 6;
            QTest::newRow(qPrintable(n + ", to the last row by number")) << d << "moveTo" << 6;
            QTest::newRow(qPrintable(n + ", a search for the last row")) << d << "locate" << 6;
            QTest::newRow(qPrintable(n + ", to the end at once")) << d << "last" << 2;
        }
    }
    void longWalksReadGrowingPages()
    {
        VORBEL_FETCH_DRIVER(driver);
        QFETCH(QString, walk);
        QFETCH(int, statements);
        on(driver, walkStatements());
        constexpr int kWalk = 10000;
        DataList list;
        list.setDatabaseName(QLatin1String(kAlias));
        list.setSql(QStringLiteral("select * from walkitem order by code"));
        list.setKeyFields({QStringLiteral("code")});
        const quint64 before = connection->statementCount();
        list.open();
        QCOMPARE(connection->statementCount() - before, quint64(1));
        QCOMPARE(list.recordCount(), 256);
        if (walk == QLatin1String("next")) {
            int walked = 0;
            for (list.first(); !list.eof(); list.next())
                ++walked;
            QCOMPARE(walked, kWalk);
        } else if (walk == QLatin1String("fetchMore")) {
            QList<int> held;
            while (list.canFetchMore()) {
                list.fetchMore();
                held << list.recordCount();
            }
            QCOMPARE(held, (QList<int>{768, 1792, 3840, 7936, kWalk}));
        } else if (walk == QLatin1String("moveTo")) {
            list.moveTo(kWalk - 1);
        } else if (walk == QLatin1String("locate")) {
            QVERIFY(list.locate(QStringLiteral("code"), QStringLiteral("110000"), false, false));
        } else {
            list.last();
        }
        QCOMPARE(list.recordCount(), kWalk);
        QVERIFY(!list.canFetchMore());
        QCOMPARE(int(connection->statementCount() - before), statements);
        if (walk != QLatin1String("fetchMore"))
            QCOMPARE(list.fieldValue(QStringLiteral("code")).toString(), QStringLiteral("110000"));
    }

    // With a filter on, growing pages are read until a row shows and a search reads on until it
    // finds a row that shows; rows the filter hides are never found, appended rows are found
    // after every row read.
    void filterAndLocateAcrossGrowingPages_data() { testing_support::addDriverRows(); }
    void filterAndLocateAcrossGrowingPages()
    {
        VORBEL_FETCH_DRIVER(driver);
        on(driver);
        DataList list;
        setUp(list, QStringLiteral("select * from pageitem order by code"));
        list.setPageSize(2);
        list.setLargestPage(1000);
        list.setFilter(QStringLiteral("name = 'n3'")); // 1003, 1017
        list.setFiltered(true);
        quint64 before = connection->statementCount();
        list.open(); // 1001-1002 show nothing, 1003-1006 show 1003
        QCOMPARE(connection->statementCount() - before, quint64(2));
        QCOMPARE(codesHeld(list), QStringList{QStringLiteral("1003")});
        QVERIFY(list.canFetchMore());

        before = connection->statementCount();
        QVERIFY(list.locate(QStringLiteral("code"), QStringLiteral("1017"), false, false)); // 1007-1014, 1015-1023
        QCOMPARE(connection->statementCount() - before, quint64(2));
        QCOMPARE(codesHeld(list), (QStringList{"1003", "1017"}));
        QCOMPARE(list.currentRow(), 1);
        QVERIFY(!list.canFetchMore());
        QVERIFY(!list.locate(QStringLiteral("code"), QStringLiteral("1004"), false, false));
        QCOMPARE(list.currentRow(), 1);

        list.append();
        list.setFieldValue(QStringLiteral("code"), QStringLiteral("1000"));
        list.setFieldValue(QStringLiteral("name"), QStringLiteral("N3"));
        list.post();
        QVERIFY(list.locate(QStringLiteral("name"), QStringLiteral("n3"), false, false));
        QCOMPARE(list.currentRow(), 0);
        QVERIFY(list.locate(QStringLiteral("code"), QStringLiteral("100"), false, true));
        QCOMPARE(list.fieldValue(QStringLiteral("code")).toString().trimmed(), QStringLiteral("1003"));
        QVERIFY(list.locate(QStringLiteral("code"), QStringLiteral("1000"), false, false));
        QCOMPARE(list.currentRow(), 2);
        list.setFiltered(false);
        QCOMPARE(list.recordCount(), kRows + 1);
    }

    // The grid shows the first page and asks for the next one when it is scrolled to its end.
    void gridFetchesAsItScrolls()
    {
        VORBEL_REQUIRE_DRIVER(Driver::Embedded);
        itemsOnEmbedded();
        DataList &list = items;
        plat::DataSource &source = itemSource;
        plat::DbGrid grid;
        grid.setDataSource(&source);
        grid.resize(300, 60);
        grid.show();
        list.open();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.model()->rowCount(), list.recordCount());
        const int held = list.recordCount();
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        QTRY_VERIFY(list.recordCount() > held);
        QCOMPARE(grid.model()->rowCount(), list.recordCount());
    }

    // The navigator goes on past the rows held: "下一条" reads the next page, "最后一条" the rest.
    void navigatorReadsOn()
    {
        VORBEL_REQUIRE_DRIVER(Driver::Embedded);
        itemsOnEmbedded();
        DataList &list = items;
        plat::DataSource &source = itemSource;
        plat::DbNavigator nav;
        nav.setDataSource(&source);
        list.open();
        list.moveTo(kPage - 1);
        QVERIFY(nav.button(plat::DbNavigator::Next)->isEnabled());
        QTest::mouseClick(nav.button(plat::DbNavigator::Next), Qt::LeftButton);
        QCOMPARE(list.currentRow(), kPage);
        QCOMPARE(list.recordCount(), 2 * kPage);
        QTest::mouseClick(nav.button(plat::DbNavigator::Last), Qt::LeftButton);
        QCOMPARE(list.currentRow(), kRows - 1);
        QVERIFY(!nav.button(plat::DbNavigator::Next)->isEnabled());
    }

    // "Select all" selects the whole result: rows read later join the selection, and any other
    // change of the selection ends it.
    void selectAllSelectsTheWholeResult()
    {
        VORBEL_REQUIRE_DRIVER(Driver::Embedded);
        itemsOnEmbedded();
        DataList &list = items;
        plat::DataSource &source = itemSource;
        plat::DbGrid grid;
        grid.setDataSource(&source);
        grid.setMultiSelect(true);
        list.open();
        QVERIFY(!grid.isWholeResultSelected());
        grid.selectAll();
        QVERIFY(grid.isWholeResultSelected());
        list.fetchMore();
        QCOMPARE(grid.selectedRowsInOrder().size(), 2 * kPage);
        QVERIFY(grid.isWholeResultSelected());
        grid.selectionModel()->select(grid.model()->index(1, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        QVERIFY(!grid.isWholeResultSelected());
        grid.selectAll();
        list.open(); // a new result: nothing selected
        QVERIFY(!grid.isWholeResultSelected());
        QVERIFY(grid.selectedRowsInOrder().isEmpty());
    }
};

QTEST_MAIN(DataListPagingTest)
#include "test_data_list_paging.moc"
