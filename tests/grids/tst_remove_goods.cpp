// "删除商品" on several goods at once, marked in the goods grid with the mouse and keys: the
// question names their number and the first of them, "否" is its default, and they go in one
// transaction with one statement whatever their number (and one that reads them for undoing);
// one goods keeps its own question
// with its name below. Afterwards the goods list is what the database holds, also after a
// conflict with another workstation. A row per driver.

#include "every_right.h"
#include "numbered_rows.h"
#include "test_schema.h"

#include "host_link/library_connection.h"
#include "platform/application.h"
#include "platform/data_list.h"
#include "platform/db_grid.h"
#include "platform/db_navigator.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace testing_support;
using namespace vorbel;

namespace {

// Shelf C10001 holds `n` goods G100001 ... (named 商品1 ...), shelf C10002 one goods.
QStringList rowsFor(int n)
{
    return {
        importantRow(1, 0, 2),
        numbersUpTo(n + 1) + QStringLiteral("insert into goods (incode, barcode, fname, specs, snprc) "
                                            "select 'G' || (100000 + i), '69' || (100000 + i), '商品' || i, '1L', i from n"),
        "insert into shelf (ShelfCode, ShelfName, ShelfType, ShelfSpecs, FzPep) values ('C10001','饮料','立式','4层','张伟'), "
        "('C10002','零食','卧式','3层','李娜')",
        numbersUpTo(n) + QStringLiteral("insert into shelfspdz (ShelfCode, InCode) select 'C10001', 'G' || (100000 + i) from n"),
        QStringLiteral("insert into shelfspdz (ShelfCode, InCode) values ('C10002', 'G%1')").arg(100001 + n),
    };
}

void clickRow(plat::DbGrid *grid, int row, Qt::KeyboardModifiers modifiers = {})
{
    grid->scrollTo(grid->model()->index(row, 2)); // as the user scrolls to it first
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->visualRect(grid->model()->index(row, 2)).center());
}

} // namespace

class TestRemoveGoods : public QObject {
    Q_OBJECT
    DriverWindowFixture f;

    bool open(Driver driver, int goods)
    {
        if (!f.setUp(driver, rowsFor(goods)))
            return false;
        withEveryRight(f);
        if (!QTest::qWaitForWindowExposed(f.window))
            return false;
        f.app->clear();
        f.window->DBGrid2->setFocus();
        return true;
    }
    QStringList onShelf() const
    {
        return f.db.rows(QStringLiteral("select InCode from shelfspdz where ShelfCode = 'C10001' order by InCode"));
    }
    QStringList listed() const
    {
        QStringList codes;
        for (int r = 0; r < f.window->QueryBody->recordCount(); ++r)
            codes << f.window->QueryBody->fieldValue(r, QStringLiteral("InCode")).toString();
        return codes;
    }
    // The goods list holds what the database holds for the shelf, nothing queued.
    void listMatchesTheDatabase()
    {
        f.window->QueryBody->fetchAll();
        QVERIFY(!f.window->QueryBody->updatesPending());
        QCOMPARE(listed(), onShelf());
    }
    quint64 statements() const { return LibraryConnection()->statementCount(); }

private slots:
    void cleanup() { f.tearDown(); }

    void oneGoodsKeepsItsQuestionWithItsName_data() { addDriverRows(); }
    void oneGoodsKeepsItsQuestionWithItsName()
    {
        VORBEL_FETCH_DRIVER(driver);
        QVERIFY(open(driver, 5));
        plat::DbGrid *grid = f.window->DBGrid2;
        clickRow(grid, 1);
        QCOMPARE(grid->selectedRowsInOrder(), QList<int>{1});
        f.app->queueAnswer(plat::IDNO);
        QTest::mouseClick(f.window->btnDelSp, Qt::LeftButton);
        QCOMPARE(f.app->texts(), QStringList{QStringLiteral("确定从该货架删除商品G100002吗？")});
        QCOMPARE(f.app->boxes.first().details, QStringLiteral("商品2"));
        QVERIFY(!(f.app->boxes.first().style & plat::MB_DEFBUTTON2)); // Yes is the default, as ever
        QCOMPARE(onShelf().size(), 5);

        // The navigator moves the mark with the current row: the question is about that row.
        f.window->DBNavigator1->button(plat::DbNavigator::Last)->click();
        QCOMPARE(grid->selectedRowsInOrder(), QList<int>{4});
        QSignalSpy removed(f.window->shelfRegister(), &ShelfRegister::goodsRemoved);
        QTest::mouseClick(f.window->btnDelSp, Qt::LeftButton);
        QCOMPARE(f.app->texts().last(), QStringLiteral("确定从该货架删除商品G100005吗？"));
        QCOMPARE(onShelf(), (QStringList{"G100001", "G100002", "G100003", "G100004"}));
        listMatchesTheDatabase();
        QCOMPARE(removed.size(), 1);
    }

    // Shift and Ctrl with the mouse mark several; the question names them; they go together.
    void severalGoodsGoInOneStatement_data() { addDriverRows(); }
    void severalGoodsGoInOneStatement()
    {
        VORBEL_FETCH_DRIVER(driver);
        QVERIFY(open(driver, 12));
        plat::DbGrid *grid = f.window->DBGrid2;
        clickRow(grid, 1);
        clickRow(grid, 3, Qt::ShiftModifier);
        clickRow(grid, 10, Qt::ControlModifier);
        QCOMPARE(grid->selectedRowsInOrder().size(), 4);

        f.app->queueAnswer(plat::IDNO);
        QTest::mouseClick(f.window->btnDelSp, Qt::LeftButton);
        QCOMPARE(f.app->texts(), QStringList{QStringLiteral("确定从该货架删除选中的4种商品吗？")});
        QCOMPARE(f.app->boxes.first().details,
                 QStringLiteral("共 4 种商品：\nG100002  商品2\nG100003  商品3\nG100004  商品4\nG100011  商品11"));
        QVERIFY(f.app->boxes.first().style & plat::MB_DEFBUTTON2);
        QCOMPARE(onShelf().size(), 12);

        QSignalSpy removed(f.window->shelfRegister(), &ShelfRegister::goodsRemoved);
        const quint64 before = statements();
        QTest::mouseClick(f.window->btnDelSp, Qt::LeftButton);
        // Begin, the delete that tells the rows as stored (for undoing it), and commit; the goods
        // list is not read again.
        QCOMPARE(statements() - before, quint64(3));
        QCOMPARE(onShelf(), (QStringList{"G100001", "G100005", "G100006", "G100007", "G100008", "G100009", "G100010", "G100012"}));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.first().at(0).toString(), QStringLiteral("C10001"));
        QCOMPARE(removed.first().at(1).toInt(), 4);
        QCOMPARE(f.window->hintText(), QStringLiteral("已从货架C10001删除商品4种"));
        // The row where the first of them stood is current, and marked.
        QCOMPARE(f.window->QueryBody->currentRow(), 1);
        QCOMPARE(grid->selectedRowsInOrder(), QList<int>{1});
        listMatchesTheDatabase();

        // One change to undo: the four are back.
        f.window->shelfRegister()->undoLast();
        QCOMPARE(onShelf().size(), 12);
        listMatchesTheDatabase();
    }

    // Ctrl+A marks the shelf's every goods, also those not read yet; the same one statement.
    void everyGoodsOfALongShelf_data() { addDriverRows(); }
    void everyGoodsOfALongShelf()
    {
        VORBEL_FETCH_DRIVER(driver);
        QVERIFY(open(driver, 600));
        plat::DbGrid *grid = f.window->DBGrid2;
        QVERIFY(f.window->QueryBody->canFetchMore());
        clickRow(grid, 0);
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(grid->isWholeResultSelected());
        const quint64 before = statements();
        QTest::mouseClick(f.window->btnDelSp, Qt::LeftButton);
        QCOMPARE(f.app->texts(), QStringList{QStringLiteral("确定从该货架删除选中的600种商品吗？")});
        QVERIFY(f.app->boxes.first().details.endsWith(QStringLiteral("……另有 592 种")));
        // The rest read (one statement), then as for a few goods.
        QCOMPARE(statements() - before, quint64(4));
        QCOMPARE(onShelf(), QStringList());
        QCOMPARE(f.db.count(QStringLiteral("select count(*) from shelfspdz")), 1); // the other shelf's
        listMatchesTheDatabase();
    }

    // A goods that another workstation took off meanwhile: nothing is removed, the conflict is
    // told, and the list shows what the database holds.
    void aGoodsGoneMeanwhileRemovesNothing_data() { addDriverRows(); }
    void aGoodsGoneMeanwhileRemovesNothing()
    {
        VORBEL_FETCH_DRIVER(driver);
        QVERIFY(open(driver, 5));
        plat::DbGrid *grid = f.window->DBGrid2;
        clickRow(grid, 0);
        clickRow(grid, 2, Qt::ShiftModifier);
        f.db.exec(QStringLiteral("delete from shelfspdz where ShelfCode = 'C10001' and InCode = 'G100002'"));
        QTest::mouseClick(f.window->btnDelSp, Qt::LeftButton);
        QCOMPARE(f.app->texts(), (QStringList{QStringLiteral("确定从该货架删除选中的3种商品吗？"),
                                              QStringLiteral("该记录已被其他用户修改或删除！\n"
                                                             "商品G100002已不在货架C10001上：已被其他用户删除。")}));
        QCOMPARE(onShelf(), (QStringList{"G100001", "G100003", "G100004", "G100005"}));
        listMatchesTheDatabase();
    }
};

QTEST_MAIN(TestRemoveGoods)
#include "tst_remove_goods.moc"
