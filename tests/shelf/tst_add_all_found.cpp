// "Select all" and "增加&A" over a search result larger than what has been read: the register
// adds the whole result with one statement on the server, skipping what the shelf holds, and
// reads none of the result into the client. One test body per driver.

#include "driver_rows.h"
#include "host_link/library_connection.h"
#include "platform/data_list.h"
#include "platform/error.h"
#include "shelf/shelf_register.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace testing_support;
using namespace vorbel;

namespace {
constexpr int kGoods = 600;
constexpr int kPage = 50;

QStringList rows()
{
    QStringList values;
    for (int i = 1; i <= kGoods; ++i)
        values << QStringLiteral("('N%1','商品%1',1.5)").arg(i, 4, 10, QLatin1Char('0'));
    return {QStringLiteral("insert into goods (incode, fname, snprc) values ") + values.join(QLatin1Char(',')),
            "insert into shelf (ShelfCode, ShelfName) values ('A01','饮料一号'), ('A02','饮料二号'), ('B01','零食')",
            "insert into shelfspdz (ShelfCode, InCode) values ('A01','N0001'), ('A01','N0002'), ('A02','N0003'), ('B01','N0600')"};
}
} // namespace

class TestAddAllFound : public QObject {
    Q_OBJECT
    DriverDatabase db;
    std::unique_ptr<ShelfRegister> shelves;
    std::unique_ptr<plat::DataList> found;

    void open(Driver driver)
    {
        db.setUp(driver, rows());
        shelves = std::make_unique<ShelfRegister>();
        shelves->reread();
        found.reset(ShelfRegister::newGoodsSearch(nullptr));
        found->setPageSize(kPage);
    }

private slots:
    void cleanup()
    {
        found.reset();
        shelves.reset();
        db.tearDown();
    }

    // A search with conditions joined by "Or" and an ordering, added whole: exactly the goods
    // it found are written, those the shelf holds skipped, whatever order it was read in.
    void addsWhatTheConditionFound_data() { addDriverRows(); }
    void addsWhatTheConditionFound()
    {
        VORBEL_FETCH_DRIVER(driver);
        open(driver);
        // Not on A01: N0003 to N0099, and N0590 to N0599 (N0001 stands on A01, so its "Or" finds
        // nothing); A02 holds N0003.
        shelves->searchGoods(*found, QStringLiteral("A01"),
                             QStringLiteral(" and  fname like \"商品00%\" Or  fname like \"商品059%\" Or  fname = \"商品0001\"   "
                                            "order by fname desc "));
        QVERIFY(found->canFetchMore());
        const GoodsAdded result = shelves->addAllFound(QStringLiteral("A02"), *found);
        QCOMPARE(result.added, 97 + 10 - 1);
        QCOMPARE(result.skipped, 1);
        QStringList expected;
        for (int i = 3; i <= 99; ++i)
            expected << QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0'));
        for (int i = 590; i <= 599; ++i)
            expected << QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0'));
        QCOMPARE(db.rows("select InCode from shelfspdz where ShelfCode='A02' order by InCode"), expected);
    }

    void addsTheWholeResultOnTheServer_data() { addDriverRows(); }
    void addsTheWholeResultOnTheServer()
    {
        VORBEL_FETCH_DRIVER(driver);
        open(driver);
        // Searched for shelf A01 (all goods but N0001 and N0002), added to A02, which holds
        // N0003 already.
        shelves->searchGoods(*found, QStringLiteral("A01"), QStringLiteral(" order by fname desc "));
        QCOMPARE(found->recordCount(), kPage);
        QVERIFY(found->canFetchMore());
        QSignalSpy added(shelves.get(), &ShelfRegister::goodsAdded);
        const quint64 before = db.connection.statementCount();
        const GoodsAdded result = shelves->addAllFound(QStringLiteral("A02"), *found);
        QCOMPARE(result.added, kGoods - 3);
        QCOMPARE(result.skipped, 1);
        QCOMPARE(added.count(), 1);
        // The transaction, the shelf test, the count, the codes to add (read once, so that the
        // add can be undone row for row) and the insert: no rows of the result came to the
        // client, and the cost does not grow with the goods added.
        const quint64 cost = db.connection.statementCount() - before;
        QVERIFY2(cost <= 6, qPrintable(QString::number(cost)));
        QCOMPARE(found->recordCount(), kPage);
        QCOMPARE(db.count("select count(*) from shelfspdz where ShelfCode='A02'"), kGoods - 2);
        QCOMPARE(db.count("select count(*) from shelfspdz where ShelfCode='A02' and Qty is null"), kGoods - 2);

        // Again: every goods is skipped, at no more cost (the result is counted once).
        const quint64 again = db.connection.statementCount();
        QCOMPARE(shelves->addAllFound(QStringLiteral("A02"), *found).added, 0);
        QCOMPARE(db.connection.statementCount() - again, cost - 1);

        // Onto the current shelf: its goods list is read again and shows them.
        shelves->searchGoods(*found, QStringLiteral("B01"), QString());
        QCOMPARE(shelves->currentShelfCode(), QStringLiteral("A01"));
        QCOMPARE(shelves->addAllFound(QStringLiteral("A01"), *found).added, kGoods - 3);
        QCOMPARE(shelves->goods()->totalCount(), kGoods - 1);
        QCOMPARE(db.count("select count(*) from shelfspdz where ShelfCode='A01'"), kGoods - 1);
        // Read to its end, page after page by shelf and goods code: every row once, in order.
        plat::DataList *goods = shelves->goods();
        QStringList listed;
        for (goods->first(); !goods->eof(); goods->next())
            listed << goods->fieldValue(QStringLiteral("InCode")).toString();
        QCOMPARE(listed, db.rows("select InCode from shelfspdz where ShelfCode='A01' order by InCode"));
    }

    void nothingIsWrittenForAShelfDeletedMeanwhile_data() { addDriverRows(); }
    void nothingIsWrittenForAShelfDeletedMeanwhile()
    {
        VORBEL_FETCH_DRIVER(driver);
        open(driver);
        shelves->searchGoods(*found, QStringLiteral("A01"), QString());
        db.exec("delete from shelf where ShelfCode='B01'");
        try {
            shelves->addAllFound(QStringLiteral("B01"), *found);
            QFAIL("no error");
        } catch (const plat::Error &e) {
            QCOMPARE(e.message(), ShelfRegister::kShelfDeletedMessage); // listed here, gone there
        }
        QCOMPARE(db.count("select count(*) from shelfspdz where ShelfCode='B01'"), 1);
        QVERIFY(!shelves->shelves()->locate(QStringLiteral("ShelfCode"), QStringLiteral("B01"), false, false));
    }
};

QTEST_MAIN(TestAddAllFound)
#include "tst_add_all_found.moc"
