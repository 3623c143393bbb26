// The grids of the shelf–goods window and the add-goods dialog as a shop worker uses them,
// real widgets with keys and the mouse: which grid is active, the grid tools naming their
// grid, every grid's own menu, and copying rows for a spreadsheet. A row per driver where
// data is read.

#include "every_right.h"
#include "test_schema.h"
#include "tests/bridges/modal_driver.h"

#include "platform/data_list.h"
#include "platform/db_grid.h"
#include "shelf/add_shelf_sp.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHash>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace testing_support;
using namespace vorbel;

namespace {

// Shelf C10001 holds goods G100001 to G100003 of a catalogue of six.
const QStringList kRows = {
    importantRow(1, 0, 2),
    "insert into goods (incode, barcode, fname, specs, snprc) values ('G100001','6901','可乐','330ml',2.5), "
    "('G100002','6902','雪碧','500ml',3), ('G100003','6903','矿泉水','550ml',1234.5), ('G100004','6904','橙汁','1L',8.8), "
    "('G100005','6905','绿茶','500ml',4), ('G100006','6906','乌龙茶','500ml',5)",
    "insert into shelf (ShelfCode, ShelfName, ShelfType, ShelfSpecs, FzPep) values ('C10001','饮料','立式','4层','张伟'), "
    "('C10002','零食','卧式','3层','李娜')",
    "insert into shelfspdz (ShelfCode, InCode) values ('C10001','G100001'), ('C10001','G100002'), ('C10001','G100003')",
};

// The colour in the middle of a grid's first title, as the screen shows it, above its text.
QColor titleColour(plat::DbGrid *grid)
{
    QHeaderView *header = grid->horizontalHeader();
    const QImage image = header->grab().toImage();
    return image.pixelColor(header->sectionPosition(0) + 3, 3);
}

void clickCell(plat::DbGrid *grid, int row, int column, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers,
                      grid->visualRect(grid->model()->index(row, column)).center());
}

// The texts of the menu's entries as shown, a line between groups as "-".
QStringList shownMenu(QMenu *menu)
{
    QStringList entries;
    for (QAction *a : menu->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return entries;
}

// Opens the grid's menu as a right click on a cell does, and hands it to `look` before it
// closes with Escape.
void withMenu(plat::DbGrid *grid, int row, const std::function<void(QMenu *)> &look)
{
    bool seen = false;
    QTimer::singleShot(0, qApp, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        seen = true;
        look(menu);
        if (menu->isVisible())
            QTest::keyClick(menu, Qt::Key_Escape);
    });
    const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
    QTest::mousePress(grid->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &event);
    QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, at);
    QVERIFY(seen);
}

} // namespace

class TestGridUse : public QObject {
    Q_OBJECT
    DriverWindowFixture f;

    bool open(Driver driver = Driver::Embedded)
    {
        if (!f.setUp(driver, kRows))
            return false;
        withEveryRight(f);
        return QTest::qWaitForWindowExposed(f.window);
    }

private slots:
    void cleanup()
    {
        QGuiApplication::clipboard()->clear();
        f.tearDown();
    }

    // The grid the user works in has tinted titles; it keeps them while a tool's dialog is over
    // the window, and the dialog names the grid it works on.
    void theActiveGridIsMarkedAndNamedByItsTools()
    {
        QVERIFY(open());
        plat::DbGrid *shelves = f.window->DBGrid1;
        plat::DbGrid *goods = f.window->DBGrid2;
        clickCell(shelves, 0, 1);
        QVERIFY(shelves->isActiveGrid() && !goods->isActiveGrid());
        const QColor marked = titleColour(shelves);
        const QColor plain = titleColour(goods);
        QVERIFY2(marked != plain, qPrintable(marked.name()));

        clickCell(goods, 1, 2);
        QVERIFY(goods->isActiveGrid() && !shelves->isActiveGrid());
        QCOMPARE(titleColour(goods), marked);
        QCOMPARE(titleColour(shelves), plain);

        const QList<QPair<QToolButton *, QString>> tools{{f.window->TBtnPoint, QStringLiteral("定位 – 本货架商品")},
                                                         {f.window->TBtnFilter, QStringLiteral("过滤 – 本货架商品")},
                                                         {f.window->TBtnSet, QStringLiteral("选择列 – 本货架商品")}};
        for (const auto &[button, caption] : tools) {
            // Back in the window once the last dialog has gone, the grid has the focus again.
            f.main->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(f.main.get()));
            QTRY_VERIFY(goods->hasFocus());
            bool stillMarked = false;
            const auto watch = onNextModal([&](QDialog &) { stillMarked = goods->isActiveGrid() && !shelves->isActiveGrid(); });
            QTest::mouseClick(button, Qt::LeftButton);
            settle();
            QCOMPARE(watch->caption, caption);
            QVERIFY(stillMarked);
        }
        // Tab moves on to a button: no grid is marked then.
        f.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.main.get()));
        QTRY_VERIFY(goods->hasFocus());
        QTest::keyClick(goods, Qt::Key_Tab);
        QVERIFY(!goods->isActiveGrid() && !shelves->isActiveGrid());

        clickCell(shelves, 0, 1);
        const auto watch = onNextModal();
        QTest::mouseClick(f.window->TBtnSet, Qt::LeftButton);
        settle();
        QCOMPARE(watch->caption, QStringLiteral("选择列 – 货架"));
    }

    // Every grid has the same menu, on its rows and on its titles; its tools act on that grid.
    void everyGridOffersItsMenu()
    {
        QVERIFY(open());
        TfrmAddShelfSp dialog(f.window->shelfRegister());
        dialog.TargetShelfCode = QStringLiteral("C10001"); // leaving the box finds the shelf
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        f.window->shelfRegister()->searchGoods(*dialog.Query1, QStringLiteral("C10001"), QString());
        const QStringList common{"复制(&C)", "-", "定位(&O)…", "查找下一个", "过滤(&T)…", "清除过滤(&L)", "-", "选择列(&Z)…",
                                 "恢复默认列(&D)", "-", "输出EXCEL文件"};
        // The window's grids add what is done with the rows they show: labels, price tags, a check.
        const QHash<plat::DbGrid *, QStringList> menus{{f.window->DBGrid1, common + QStringList{"标签…", "盘点货架…"}},
                                                       {f.window->DBGrid2, common + QStringList{"标签…"}},
                                                       {dialog.DBGridEh1, common}};
        for (plat::DbGrid *grid : {f.window->DBGrid1, f.window->DBGrid2, dialog.DBGridEh1}) {
            const QStringList &expected = menus[grid];
            grid->window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(grid->window()));
            QStringList shown;
            bool clearEnabled = true;
            // (Row 0 of the shelves: another shelf would leave the goods grid empty.)
            const int row = grid == f.window->DBGrid1 ? 0 : 1;
            withMenu(grid, row, [&](QMenu *menu) {
                shown = shownMenu(menu);
                clearEnabled = grid->clearFilterAction()->isEnabled();
            });
            QCOMPARE(shown, expected);
            QVERIFY(!clearEnabled); // nothing filtered
            QCOMPARE(grid->currentIndex().row(), row); // the row clicked on is the one meant
            QVERIFY2(grid->isActiveGrid(), qPrintable(grid->objectName()));
        }
        // On the titles too.
        plat::DbGrid *goods = f.window->DBGrid2;
        const QStringList &expected = menus[goods];
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window->window()));
        bool seen = false;
        QTimer::singleShot(0, qApp, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                seen = shownMenu(menu) == expected;
                menu->close();
            }
        });
        emit goods->horizontalHeader()->customContextMenuRequested(QPoint(10, 5));
        QVERIFY(seen);

        // "选择列" from the menu works on the grid clicked, and names it.
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QAction *columns = nullptr;
        withMenu(dialog.DBGridEh1, 0, [&](QMenu *menu) {
            for (QAction *a : menu->actions())
                if (a->objectName() == QLatin1String("actGridColumns"))
                    columns = a;
        });
        QVERIFY(columns);
        const auto watch = onNextModal();
        columns->trigger(); // as the entry chosen
        settle();
        QVERIFY(watch->shown);
        QCOMPARE(watch->caption, QStringLiteral("选择列 – 查询结果"));
    }

    // "清除过滤" and "恢复默认列" of the menu.
    void theMenuClearsTheFilterAndBringsBackTheColumns()
    {
        QVERIFY(open());
        plat::DbGrid *goods = f.window->DBGrid2;
        f.window->QueryBody->setFilter(QStringLiteral("InCode = 'G100002'"));
        f.window->QueryBody->setFiltered(true);
        QCOMPARE(f.window->QueryBody->recordCount(), 1);
        goods->setColumnVisible(3, false);
        bool enabled = false;
        withMenu(goods, 0, [&](QMenu *) { enabled = goods->clearFilterAction()->isEnabled(); });
        QVERIFY(enabled);
        goods->clearFilterAction()->trigger();
        QCOMPARE(f.window->QueryBody->recordCount(), 3);
        QVERIFY(!f.window->QueryBody->isFiltered());
        goods->defaultColumnsAction()->trigger();
        QVERIFY(goods->isColumnVisible(3));
    }

    // "定位" then "查找下一个" (F3 in the grid, or the dialog's own button) go on from the row
    // after the current one; past the last match the current row stays and the user is told.
    void findNextGoesOnFromTheCurrentRow_data() { addDriverRows(); }
    void findNextGoesOnFromTheCurrentRow()
    {
        VORBEL_FETCH_DRIVER(driver);
        QVERIFY(f.setUp(driver, kRows + QStringList{
            "insert into shelf (ShelfCode, ShelfName, ShelfType, ShelfSpecs, FzPep) values ('A1','甲一','立式','4层','张伟'), "
            "('A2','甲二','立式','4层','张伟'), ('B1','乙','立式','4层','张伟'), ('B2','甲三','立式','4层','张伟')"}));
        withEveryRight(f);
        QVERIFY(QTest::qWaitForWindowExposed(f.window));
        plat::DbGrid *shelves = f.window->DBGrid1;
        clickCell(shelves, 0, 1);
        const auto shelf = [&] { return f.window->QueryShelf->fieldValue(QStringLiteral("ShelfCode")).toString(); };
        const auto locate = [&](const char *button) {
            const auto watch = onNextModal([button](QDialog &d) {
                // The value box has the focus: Chinese as an input method commits it.
                QInputMethodEvent commit;
                commit.setCommitString(QStringLiteral("甲"));
                QApplication::sendEvent(d.focusWidget(), &commit);
                QTest::mouseClick(d.findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
            });
            QTest::mouseClick(f.window->TBtnPoint, Qt::LeftButton);
            settle();
            QVERIFY(watch->shown);
            f.main->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(f.main.get()));
            QTRY_VERIFY(shelves->hasFocus());
        };
        locate("btnOK");
        QCOMPARE(shelf(), QStringLiteral("A1"));
        QTest::keyClick(shelves, Qt::Key_F3);
        QCOMPARE(shelf(), QStringLiteral("A2"));
        QTest::keyClick(shelves, Qt::Key_F3);
        QCOMPARE(shelf(), QStringLiteral("B2"));
        QTest::keyClick(shelves, Qt::Key_F3);
        QCOMPARE(shelf(), QStringLiteral("B2"));
        QCOMPARE(f.app->texts().last(), QStringLiteral("没有找到相应的数据行！"));
        // From the dialog: the next after the current row.
        clickCell(shelves, 0, 1);
        locate("btnNext");
        QCOMPARE(shelf(), QStringLiteral("A2"));
    }

    // Ctrl+C puts the selected rows on the clipboard under the titles of the columns shown, in
    // the order shown, values as the grid shows them; with no row selected, the current cell.
    void ctrlCCopiesRowsForASpreadsheet_data() { addDriverRows(); }
    void ctrlCCopiesRowsForASpreadsheet()
    {
        VORBEL_FETCH_DRIVER(driver);
        QVERIFY(open(driver));
        plat::DbGrid *goods = f.window->DBGrid2;
        clickCell(goods, 2, 2);
        QTest::keyClick(goods, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("货架编号\t商品编码\t商品名称\t商品条码\t规格\t零售价\n"
                                "C10001\tG100003\t矿泉水\t6903\t550ml\t1,234.50\n"));

        TfrmAddShelfSp dialog(f.window->shelfRegister());
        dialog.TargetShelfCode = QStringLiteral("C10001"); // leaving the box finds the shelf
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        f.window->shelfRegister()->searchGoods(*dialog.Query1, QStringLiteral("C10001"), QString());
        plat::DbGrid *found = dialog.DBGridEh1;
        found->setColumnVisible(3, false);                 // 规格 is not copied
        found->horizontalHeader()->moveSection(2, 0);      // 商品名称 first
        found->setFocus();
        QTest::keyClick(found, Qt::Key_C, Qt::ControlModifier); // nothing selected: the current cell
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("G100004"));
        clickCell(found, 2, 1);
        clickCell(found, 0, 1, Qt::ControlModifier);
        QTest::keyClick(found, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("商品名称\t商品编码\t商品条码\t零售价\n"
                                "橙汁\tG100004\t6904\t8.80\n"
                                "乌龙茶\tG100006\t6906\t5.00\n"));
    }
};

QTEST_MAIN(TestGridUse)
#include "tst_grid_use.moc"
