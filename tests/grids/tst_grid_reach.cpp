// Every row of every grid of the shelf–goods window can be reached, whatever the footer row, the
// frozen columns and the paging do: scrolled to its end (Ctrl+End, the scroll bar, ▶|), a grid
// shows its list's last database row whole, inside the rows' area and clear of the footer and
// the scroll bar, and that row is current. One body per grid, a row per driver and list length.

#include "every_right.h"
#include "numbered_rows.h"

#include "platform/data_list.h"
#include "platform/db_grid.h"
#include "platform/application.h"
#include "platform/db_navigator.h"
#include "shelf/add_shelf_sp.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

using namespace testing_support;
using namespace vorbel;

namespace {

// n shelves; the first, C10001, holds goods G100001 ... of a catalogue of 2n goods, so that a
// search for it finds the other n.
QStringList rowsFor(int n)
{
    return {
        numbersUpTo(2 * n) + QStringLiteral("insert into goods (incode, barcode, fname, specs, snprc) "
                                            "select 'G' || (100000 + i), '69' || (100000 + i), '商品' || i, '1L', i from n"),
        numbersUpTo(n) + QStringLiteral("insert into shelf (ShelfCode, ShelfName, ShelfType, ShelfSpecs, FzPep) "
                                        "select 'C' || (10000 + i), '货架' || i, '立式', '4层', '张伟' from n"),
        numbersUpTo(n) + QStringLiteral("insert into shelfspdz (ShelfCode, InCode) select 'C10001', 'G' || (100000 + i) from n"),
    };
}

enum class Grid { Shelves, Goods, Found };
enum class Way { CtrlEnd, ScrollBar, Navigator };

} // namespace

Q_DECLARE_METATYPE(Grid)
Q_DECLARE_METATYPE(Way)

class TestGridReach : public QObject {
    Q_OBJECT
    DriverWindowFixture f;

    // The grid shows row `row` whole, inside its rows' area, under nothing else of the grid.
    static void showsWhole(plat::DbGrid *grid, int row)
    {
        const QRect area = grid->viewport()->geometry();
        for (int column : {0, grid->model()->columnCount() - 1}) {
            if (grid->isColumnHidden(column))
                continue;
            const QRect cell = grid->visualRect(grid->model()->index(row, column)).translated(area.topLeft());
            QVERIFY2(cell.top() >= area.top() && cell.bottom() <= area.bottom(),
                     qPrintable(QStringLiteral("row %1 at %2..%3, rows' area %4..%5")
                                    .arg(row).arg(cell.top()).arg(cell.bottom()).arg(area.top()).arg(area.bottom())));
            if (grid->footer()->isVisible())
                QVERIFY(!grid->footer()->geometry().intersects(cell));
            const QScrollBar *bar = grid->horizontalScrollBar();
            if (bar->isVisible())
                QVERIFY(!QRect(bar->mapTo(grid, QPoint(0, 0)), bar->size()).intersects(cell));
        }
    }

private slots:
    void cleanup() { f.tearDown(); }

    void theLastRowIsReachedAndShown_data()
    {
        QTest::addColumn<Driver>("driver");
        QTest::addColumn<int>("rows");
        QTest::addColumn<Grid>("grid");
        QTest::addColumn<Way>("way");
        const QList<QPair<Grid, const char *>> grids{{Grid::Shelves, "shelves"}, {Grid::Goods, "goods"}, {Grid::Found, "found"}};
        for (Driver driver : {Driver::Embedded, Driver::SqliteOdbc, Driver::PostgreSql})
            for (int rows : {1, 47, 65, 256, 257, 10000})
                for (const auto &[grid, gridName] : grids) {
                    QList<QPair<Way, const char *>> ways{{Way::CtrlEnd, "Ctrl+End"}, {Way::ScrollBar, "scroll bar"}};
                    if (grid == Grid::Goods)
                        ways.append({Way::Navigator, "last button"});
                    for (const auto &[way, wayName] : ways)
                        QTest::addRow("%s %d %s %s", qPrintable(driverName(driver)), rows, gridName, wayName)
                            << driver << rows << grid << way;
                }
    }
    void theLastRowIsReachedAndShown()
    {
        VORBEL_FETCH_DRIVER(driver);
        QFETCH(int, rows);
        QFETCH(Grid, grid);
        QFETCH(Way, way);
        QVERIFY(f.setUp(driver, rowsFor(rows)));
        TfrmSpShelfAssign *w = withEveryRight(f);
        QVERIFY(QTest::qWaitForWindowExposed(w));

        std::unique_ptr<TfrmAddShelfSp> dialog;
        plat::DbGrid *view = grid == Grid::Shelves ? w->DBGrid1 : w->DBGrid2;
        plat::DataList *list = grid == Grid::Shelves ? w->QueryShelf : w->QueryBody;
        QString last = grid == Grid::Shelves ? QStringLiteral("C%1").arg(10000 + rows) : QStringLiteral("G%1").arg(100000 + rows);
        const QString field = grid == Grid::Shelves ? QStringLiteral("ShelfCode") : QStringLiteral("InCode");
        if (grid == Grid::Found) {
            dialog = std::make_unique<TfrmAddShelfSp>(w->shelfRegister());
            dialog->TargetShelfCode = QStringLiteral("C10001");
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            w->shelfRegister()->searchGoods(*dialog->Query1, QStringLiteral("C10001"), QString());
            view = dialog->DBGridEh1;
            list = dialog->Query1;
            last = QStringLiteral("G%1").arg(100000 + 2 * rows);
        }
        QCoreApplication::processEvents();
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());

        switch (way) {
        case Way::CtrlEnd:
            QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
            break;
        case Way::ScrollBar: {
            // As a user drags the bar down again and again while more rows come in.
            QScrollBar *bar = view->verticalScrollBar();
            for (int i = 0; i < 200 && (bar->value() < bar->maximum() || list->canFetchMore()); ++i) {
                bar->setValue(bar->maximum());
                QCoreApplication::processEvents();
            }
            // Then a click on the last row shown makes it current.
            int row = view->rowAt(view->viewport()->height() - 2);
            if (row < 0) // the rows end above the bottom
                row = view->model()->rowCount() - 1;
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->model()->index(row, 0)).center());
            break;
        }
        case Way::Navigator:
            w->DBNavigator1->button(plat::DbNavigator::Last)->click();
            break;
        }
        QCoreApplication::processEvents();

        QVERIFY(!list->canFetchMore());
        QCOMPARE(list->recordCount(), rows);
        const int lastRow = rows - 1;
        QCOMPARE(list->fieldValue(lastRow, field).toString(), last);
        QCOMPARE(list->currentRow(), lastRow);
        QCOMPARE(view->currentIndex().row(), lastRow);
        showsWhole(view, lastRow);
        if (QTest::currentTestFailed())
            return;
        if (view->selectionMode() == QAbstractItemView::SingleSelection)
            QVERIFY(view->selectionModel()->isRowSelected(lastRow, QModelIndex()));
    }

    // A command asks about the row the user sees as current: a current row scrolled out of
    // sight is brought back into view before the question.
    void aCommandShowsTheRowItActsOn_data() { addDriverRows(); }
    void aCommandShowsTheRowItActsOn()
    {
        VORBEL_FETCH_DRIVER(driver);
        QVERIFY(f.setUp(driver, rowsFor(300)));
        TfrmSpShelfAssign *w = withEveryRight(f);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QList<QPair<plat::DbGrid *, QPushButton *>> commands{
            {w->DBGrid1, w->btnDelShelf}, {w->DBGrid1, w->dxButton1}, {w->DBGrid2, w->btnDelSp}};
        for (const auto &[grid, button] : commands) {
            QTRY_VERIFY(grid->verticalScrollBar()->maximum() > 0); // laid out
            grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
            QCoreApplication::processEvents();
            const int current = grid->currentIndex().row();
            QVERIFY(grid->rowAt(0) > current); // out of sight
            bool shown = false;
            const auto connection = QObject::connect(f.app.get(), &RecordingApplication::boxShown, [&] {
                const QRect cell = grid->visualRect(grid->model()->index(current, 0));
                shown = cell.top() >= 0 && cell.bottom() < grid->viewport()->height();
            });
            f.app->queueAnswer(plat::IDNO);
            QTest::mouseClick(button, Qt::LeftButton);
            QObject::disconnect(connection);
            QVERIFY2(shown, qPrintable(button->text()));
        }
    }

    // A goods pane narrower than its frozen columns and its name together, as a splitter kept
    // from a larger window leaves it: after moving to another shelf every row still shows its
    // frozen shelf code, and every column can be scrolled into view and clicked.
    void aNarrowPaneShowsEveryRowAndColumn_data() { addDriverRows(); }
    void aNarrowPaneShowsEveryRowAndColumn()
    {
        VORBEL_FETCH_DRIVER(driver);
        QVERIFY(f.setUp(driver, rowsFor(30) + QStringList{
            "insert into shelfspdz (ShelfCode, InCode) select 'C10002', incode from goods where incode > 'G100048'"}));
        TfrmSpShelfAssign *w = withEveryRight(f);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        plat::DbGrid *goods = w->DBGrid2;
        // Too narrow for the frozen columns to stay, and wide enough.
        for (int pane : {120, 160, 320}) {
            w->Splitter1->setSizes({w->Splitter1->width() - pane, pane});
            QCoreApplication::processEvents();
            w->QueryShelf->first();
            QCoreApplication::processEvents();
            // Scrolled to the end of the shelf's goods and sideways to the last column.
            goods->setFocus();
            QTest::keyClick(goods, Qt::Key_End, Qt::ControlModifier);
            QCoreApplication::processEvents();
            w->QueryShelf->moveTo(1);
            QCoreApplication::processEvents();
            QCOMPARE(w->QueryBody->fieldValue(0, QStringLiteral("ShelfCode")).toString(), QStringLiteral("C10002"));

            // The shelf code is drawn on every row shown (the first is the current one), in
            // place where the frozen columns stay, else once scrolled back to it.
            if (goods->visualRect(goods->model()->index(1, 0)).left() < 0)
                goods->scrollTo(goods->model()->index(1, 0));
            QCoreApplication::processEvents();
            // What the event loop painted, as the screen shows it.
            QWidget *top = goods->window();
            const QPoint at = goods->viewport()->mapTo(top, QPoint(0, 0));
            const QImage shown = goods->screen()
                                     ->grabWindow(top->winId(), at.x(), at.y(), goods->viewport()->width(),
                                                  goods->viewport()->height())
                                     .toImage();
            const auto darkPixels = [&](const QRect &cell) {
                const QRect inside = cell.adjusted(2, 2, -2, -2) & shown.rect();
                int dark = 0;
                for (int y = inside.top(); y <= inside.bottom(); ++y)
                    for (int x = inside.left(); x <= inside.right(); ++x)
                        dark += QColor(shown.pixel(x, y)).lightness() < 100 ? 1 : 0;
                return dark;
            };
            for (int row = 1; row < goods->model()->rowCount(); ++row) {
                const QRect cell = goods->visualRect(goods->model()->index(row, 0));
                if (cell.bottom() >= goods->viewport()->height())
                    break;
                QVERIFY2(darkPixels(cell) > 5, qPrintable(QStringLiteral("pane %1, row %2 shows no shelf code").arg(pane).arg(row)));
            }

            // Each column can be brought into view, and a click on it makes its row current.
            for (int column = 0; column < goods->model()->columnCount(); ++column) {
                const QModelIndex target = goods->model()->index(3, column);
                goods->scrollTo(target);
                QCoreApplication::processEvents();
                const QRect visible = goods->visualRect(target) & goods->viewport()->rect();
                QVERIFY2(visible.width() >= 8, qPrintable(QStringLiteral("pane %1, column %2 out of view").arg(pane).arg(column)));
                QCOMPARE(goods->indexAt(visible.center()), target);
                w->QueryBody->first();
                QTest::mouseClick(goods->viewport(), Qt::LeftButton, {}, visible.center());
                QCOMPARE(w->QueryBody->currentRow(), 3);
            }
        }
    }
};

QTEST_MAIN(TestGridReach)
#include "tst_grid_reach.moc"
