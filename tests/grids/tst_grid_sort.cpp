// Sorting a grid by a click on a column's title, as a shop worker does it: the order goes to
// the server (one statement, pages following on in the same order, the key after the column),
// the arrow shows it, a second click turns it round, it outlives a re-read and is remembered
// with the layout until "恢复默认列"; type-ahead jumps along the sorted column. A row per driver.

#include "every_right.h"
#include "numbered_rows.h"
#include "test_schema.h"

#include "common/bridges.h"
#include "host_link/library_connection.h"
#include "platform/data_list.h"
#include "platform/db_grid.h"

#include <QHeaderView>
#include <QInputMethodEvent>
#include <QTest>

using namespace testing_support;
using namespace vorbel;

namespace {

// 300 shelves, their names repeating every seven (ties), every fifth without department;
// shelf C10001 holds five goods.
QStringList rows()
{
    return {
        importantRow(1, 0, 2),
        numbersUpTo(300) + QStringLiteral("insert into shelf (ShelfCode, ShelfName, ShelfType, ShelfSpecs, GrpNo, FzPep) "
                                          "select 'C' || (10000 + i), '货架' || (i % 7), '立式', '4层', "
                                          "case when i % 5 = 0 then null else '0' || (i % 3) end, '张伟' from n"),
        "insert into goods (incode, barcode, fname, specs, snprc) values ('G1','6901','可乐','330ml',2.5), "
        "('G2','6902','雪碧','500ml',3), ('G3','6903','矿泉水','550ml',1234.5), ('G4','6904','橙汁','1L',8.8), "
        "('G5','6905','绿茶','500ml',4)",
        "insert into shelfspdz (ShelfCode, InCode) select 'C10001', incode from goods",
        "insert into shelfspdz (ShelfCode, InCode) values ('C10002', 'G2'), ('C10002', 'G5')",
    };
}

QStringList codes(plat::DataList *list, const char *field)
{
    QStringList out;
    for (int r = 0; r < list->recordCount(); ++r)
        out << list->fieldValue(r, QLatin1String(field)).toString();
    return out;
}

void clickTitle(plat::DbGrid *grid, int column)
{
    QHeaderView *header = grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
}

} // namespace

class TestGridSort : public QObject {
    Q_OBJECT
    DriverWindowFixture f;

    bool open(Driver driver)
    {
        if (!f.setUp(driver, rows()))
            return false;
        withEveryRight(f);
        return QTest::qWaitForWindowExposed(f.window);
    }
    quint64 statements() const { return LibraryConnection()->statementCount(); }

private slots:
    void cleanup() { f.tearDown(); }

    // The shelves by name, then by department (where some have none), both ways, read page
    // after page in the server's order.
    void aTitleClickSortsOnTheServer_data() { addDriverRows(); }
    void aTitleClickSortsOnTheServer()
    {
        VORBEL_FETCH_DRIVER(driver);
        QVERIFY(open(driver));
        plat::DbGrid *grid = f.window->DBGrid1;
        plat::DataList *shelves = f.window->QueryShelf;
        const struct {
            int column;
            Qt::SortOrder order;
            const char *serverOrder;
        } steps[] = {
            {1, Qt::AscendingOrder, "ShelfName, ShelfCode"},
            {1, Qt::DescendingOrder, "ShelfName desc, ShelfCode"},
            {4, Qt::AscendingOrder, "GrpNo, ShelfCode"},
            {4, Qt::DescendingOrder, "GrpNo desc, ShelfCode"},
        };
        for (const auto &step : steps) {
            const quint64 before = statements();
            clickTitle(grid, step.column);
            QCOMPARE(grid->sortColumn(), step.column);
            QCOMPARE(grid->sortOrder(), step.order);
            QVERIFY(grid->horizontalHeader()->isSortIndicatorShown());
            QCOMPARE(grid->horizontalHeader()->sortIndicatorSection(), step.column);
            QCOMPARE(grid->horizontalHeader()->sortIndicatorOrder(), step.order);
            // The first page of shelves, and the goods of the shelf now first.
            QCOMPARE(statements() - before, quint64(2));
            QVERIFY(shelves->canFetchMore());
            QCOMPARE(shelves->currentRow(), 0);
            shelves->fetchAll();
            // NULL before every value, as the servers order it by default (PostgreSQL is told).
            QString expected = QStringLiteral("select ShelfCode from shelf order by %1").arg(QLatin1String(step.serverOrder));
            if (driver == Driver::PostgreSql)
                expected.replace(QStringLiteral("GrpNo desc"), QStringLiteral("GrpNo desc nulls last"))
                    .replace(QStringLiteral("GrpNo,"), QStringLiteral("GrpNo nulls first,"));
            QCOMPARE(codes(shelves, "ShelfCode"), f.db.rows(expected));
        }
        // A shelf chosen, then another re-read: still in the order chosen.
        f.window->OpenLists();
        QCOMPARE(grid->sortColumn(), 4);
        QCOMPARE(shelves->sortField(), QStringLiteral("GrpNo"));

        // "恢复默认列" drops the order: the statement's own, no arrow.
        grid->defaultColumnsAction()->trigger();
        QCOMPARE(grid->sortColumn(), -1);
        QVERIFY(!grid->horizontalHeader()->isSortIndicatorShown());
        QCOMPARE(shelves->fieldValue(0, QStringLiteral("ShelfCode")).toString(), QStringLiteral("C10001"));
    }

    // The goods keep their order from shelf to shelf; the order is remembered with the layout.
    void theOrderOutlivesShelvesAndIsRemembered_data() { addDriverRows(); }
    void theOrderOutlivesShelvesAndIsRemembered()
    {
        VORBEL_FETCH_DRIVER(driver);
        QVERIFY(open(driver));
        plat::DbGrid *goods = f.window->DBGrid2;
        clickTitle(goods, 5); // 零售价
        clickTitle(goods, 5);
        QCOMPARE(codes(f.window->QueryBody, "InCode"), (QStringList{"G3", "G4", "G5", "G2", "G1"}));
        f.window->QueryShelf->moveTo(1);
        QCOMPARE(codes(f.window->QueryBody, "InCode"), (QStringList{"G5", "G2"}));
        QCOMPARE(goods->horizontalHeader()->sortIndicatorSection(), 5);

        const QString layout = goods->saveLayout();
        QVERIFY2(layout.contains(QStringLiteral("\"sort\":\"desc\"")), qPrintable(layout));
        goods->resetLayout();
        QCOMPARE(codes(f.window->QueryBody, "InCode"), (QStringList{"G2", "G5"}));
        QVERIFY(goods->restoreLayout(layout));
        QCOMPARE(goods->sortColumn(), 5);
        QCOMPARE(goods->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(codes(f.window->QueryBody, "InCode"), (QStringList{"G5", "G2"}));
    }

    // Typing jumps to the next row whose sorted column begins with what was typed, reading on
    // into rows not read yet; a text typed at once is found from the current row on.
    void typeAheadFollowsTheSortedColumn_data() { addDriverRows(); }
    void typeAheadFollowsTheSortedColumn()
    {
        VORBEL_FETCH_DRIVER(driver);
        QVERIFY(open(driver));
        plat::DbGrid *grid = f.window->DBGrid1;
        plat::DataList *shelves = f.window->QueryShelf;
        clickTitle(grid, 0);
        clickTitle(grid, 0); // by code, descending: C10300 first
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        QTest::keyClicks(grid, QStringLiteral("c1000"));
        QCOMPARE(shelves->fieldValue(QStringLiteral("ShelfCode")).toString(), QStringLiteral("C10009"));
        QVERIFY(shelves->recordCount() > 256); // read on to it
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(grid, QStringLiteral("c1000"));
        QCOMPARE(shelves->fieldValue(QStringLiteral("ShelfCode")).toString(), QStringLiteral("C10008"));

        // Chinese as an input method commits it, along the name once sorted by name.
        clickTitle(grid, 1);
        QCOMPARE(shelves->fieldValue(QStringLiteral("ShelfName")).toString(), QStringLiteral("货架0"));
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("货架3"));
        QApplication::sendEvent(grid, &commit);
        QCOMPARE(shelves->fieldValue(QStringLiteral("ShelfName")).toString(), QStringLiteral("货架3"));
        QCOMPARE(grid->currentIndex().row(), shelves->currentRow());
    }

    // "查找下一个" (F3) walks the matches of the last search in the list's order, on into rows
    // not read yet, and stops at the last one.
    void findNextWalksEveryMatchAcrossPages_data() { addDriverRows(); }
    void findNextWalksEveryMatchAcrossPages()
    {
        VORBEL_FETCH_DRIVER(driver);
        QVERIFY(open(driver));
        plat::DbGrid *grid = f.window->DBGrid1;
        plat::DataList *shelves = f.window->QueryShelf;
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        // As the locate dialog's "确定" left it: 货架名称 begins with 货架3.
        grid->setProperty(kLastLocateProperty, QStringLiteral("L|ShelfName|货架3|0|1"));
        QTest::keyClick(grid, Qt::Key_F3);
        QStringList walked;
        for (int i = 0; i < 60 && f.app->texts().isEmpty(); ++i) {
            walked << shelves->fieldValue(QStringLiteral("ShelfCode")).toString();
            QTest::keyClick(grid, Qt::Key_F3);
        }
        QCOMPARE(f.app->texts(), QStringList{QStringLiteral("没有找到相应的数据行！")});
        QCOMPARE(walked, f.db.rows(QStringLiteral("select ShelfCode from shelf where ShelfName = '货架3' order by ShelfCode")));
        QCOMPARE(shelves->fieldValue(QStringLiteral("ShelfCode")).toString(), walked.last());
    }
};

QTEST_MAIN(TestGridSort)
#include "tst_grid_sort.moc"
