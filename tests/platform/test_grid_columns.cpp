// The grid's columns as a user meets them, in real widgets over a real list: sizing columns
// (frozen ones too), tool tips with the whole text of a cut value, the last column taking the
// spare width, code columns fitted to their codes, Tab leaving the grid, and the layout saved
// and put back per user and window.

#include "shelf_database.h"
#include "header_gestures.h"

#include "platform/data_list.h"
#include "platform/data_source.h"
#include "platform/db_grid.h"
#include "platform/window_layout.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using plat::DataList;
using plat::DataSource;
using plat::DbGrid;
using testing_support::ShelfDatabase;
using testing_support::dragSectionEdge;

// Each test gets a fresh database, list and data source from init(), stacked in that order, and
// builds its own grid on top. The grids live inside the test functions, so they are gone before
// cleanup() takes the source away.
class GridColumnsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ShelfDatabase> db;
    std::unique_ptr<DataList> list;
    std::unique_ptr<DataSource> source;
    QTemporaryDir settingsDir;

    // The designed widths 40, 80 and 59 that the tests count from. They add up to 179, well below
    // the window widths used, so there is spare room for the last column. The grid gets a plain
    // pointer, and the source stays with the test class.
    void setUpGrid(DbGrid &grid)
    {
        grid.setColumns({{QStringLiteral("ShelfCode"), QStringLiteral("货架编号"), 40},
                         {QStringLiteral("ShelfName"), QStringLiteral("货架名称"), 80},
                         {QStringLiteral("GrpNo"), QStringLiteral("所属部门"), 59}});
        grid.setReadOnly(true);
        grid.setFrozenColumns(1);
        grid.setDataSource(source.get());
    }

    // QVERIFY leaves only this function when it fails: the failure is recorded, but the calling
    // test goes on.
    static void show(QWidget &w)
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }


private slots:
    void initTestCase()
    {
        // Set before any test saves or restores a layout, so that the layouts go to the temporary
        // directory and not to the user's own file.
        qputenv("VPLATFORM_LAYOUT_FILE", settingsDir.filePath(QStringLiteral("layouts.ini")).toUtf8());
    }

    void init()
    {
        db = std::make_unique<ShelfDatabase>();
        // Code and name are both far too long for columns of 40 and 80 pixels, while the second
        // row fits. The tests on cut values rely on this pair.
        db->exec(QStringLiteral("insert into shelf values ('1300000000310', 'Shelf with a rather long name indeed', '01', 1)"));
        db->exec(QStringLiteral("insert into shelf values ('S2', 'Short', '02', 2)"));
        list = std::make_unique<DataList>();
        db->setUpShelfList(*list);
        list->open();
        source = std::make_unique<DataSource>(list.get());
    }

    void cleanup()
    {
        // Taken down in the reverse order of init(), since the source points to the list and the
        // list reads from the database.
        source.reset();
        list.reset();
        db.reset();
        // Removed after each test so that a layout saved by one is not found by the next.
        QFile::remove(plat::WindowLayout::settingsFile());
    }

    void everyColumnCanBeSizedAndTheLastTakesTheSpareWidth()
    {
        DbGrid grid;
        setUpGrid(grid);
        grid.resize(400, 200);
        show(grid);
        // The last column fills the grid; the others keep their widths.
        QCOMPARE(grid.columnWidth(0), 40);
        QCOMPARE(grid.columnWidth(1), 80);
        QVERIFY(grid.columnWidth(2) > 59);
        QCOMPARE(grid.columnWidth(0) + grid.columnWidth(1) + grid.columnWidth(2), grid.viewport()->width());
        grid.resize(600, 200);
        // Retried, because the columns may follow the new size only once events have been handled.
        QTRY_COMPARE(grid.columnWidth(0) + grid.columnWidth(1) + grid.columnWidth(2), grid.viewport()->width());

        // A frozen column is widened on its title; the frozen area widens with it.
        QCOMPARE(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        // The last argument is the distance dragged: 40 + 60 gives 100. Column 0 is the only
        // frozen one, so the frozen width must be the same.
        dragSectionEdge(grid.horizontalHeader(), 0, 60);
        QCOMPARE(grid.columnWidth(0), 100);
        QCOMPARE(grid.frozenWidth(), 100);
        dragSectionEdge(grid.horizontalHeader(), 1, 30);
        QCOMPARE(grid.columnWidth(1), 110);

        // The user's widths survive the list being read again.
        list->open();
        QCOMPARE(grid.columnWidth(0), 100);
        QCOMPARE(grid.columnWidth(1), 110);
        // Drops the user's widths and goes back to those given to setColumns().
        grid.resetLayout();
        QCOMPARE(grid.columnWidth(0), 40);
        QCOMPARE(grid.columnWidth(1), 80);
        QCOMPARE(grid.columns().at(0).width, 40); // the design itself is unchanged
    }

    void aCutValueShowsItsWholeTextAsToolTip()
    {
        DbGrid grid;
        setUpGrid(grid);
        grid.resize(400, 200);
        show(grid);
        const QAbstractItemModel *model = grid.model();
        // cutCellText() gives the whole text for a cell too narrow to show it and an empty string
        // for one that shows everything.
        QCOMPARE(grid.cutCellText(model->index(0, 0)), QStringLiteral("1300000000310"));
        QCOMPARE(grid.cutCellText(model->index(0, 1)), QStringLiteral("Shelf with a rather long name indeed"));
        QCOMPARE(grid.cutCellText(model->index(1, 1)), QString()); // "Short" is shown whole
        // The last column has been widened to fill the grid, so its short value fits.
        QCOMPARE(grid.cutCellText(model->index(0, 2)), QString());
    }

    void aCodeColumnFitsTheWidestCode()
    {
        DbGrid grid;
        setUpGrid(grid);
        // The field is named in lower case on purpose: it must find the column ShelfCode.
        grid.setColumnFitsValues(QStringLiteral("shelfcode"));
        grid.resize(400, 200);
        show(grid);
        QVERIFY(grid.columnWidth(0) > 40);
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            QCOMPARE(grid.cutCellText(grid.model()->index(row, 0)), QString());
        // The frozen area has to follow a width set by fitting just as it follows one set by
        // dragging.
        QCOMPARE(grid.frozenWidth(), grid.columnWidth(0));

        // Fitted again when rows are read: a shorter code set keeps the designed width at least.
        db->exec(QStringLiteral("delete from shelf where ShelfCode = '1300000000310'"));
        // Only S2 is left after this. It needs less than 40 pixels, so the designed width is what
        // remains.
        list->open();
        QCOMPARE(grid.columnWidth(0), 40);
    }

    // Widths are summed from the characters' own advances: texts of every kind still fit.
    void aFittedColumnCutsNoTextOfAnyKind_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("wide latin") << QStringLiteral("WWWWMMMMWWWWMM");
        // Kerning draws these pairs closer together than the sum of their advances, so the sum may
        // come out too wide but must not cut the text.
        QTest::newRow("kerning pairs") << QStringLiteral("AVAVAVToTaWAYA");
        QTest::newRow("han") << QStringLiteral("货架商品对照表货架商品");
        QTest::newRow("mixed") << QStringLiteral("A区-货架07 Wmi");
        // Five characters make up the first word but only four are visible, as the accent sits on
        // the letter before it.
        QTest::newRow("combining mark") << QStringLiteral("Cafe\u0301 WWWWWWWWW");
        QTest::newRow("outside the basic plane") << QStringLiteral("\U0001F6D2 WWWWWWWWWW");
    }

    void aFittedColumnCutsNoTextOfAnyKind()
    {
        QFETCH(QString, code);
        // The code is put into the statement as it stands, so the data rows must not contain a
        // single quote.
        db->exec(QStringLiteral("insert into shelf values ('%1', 'x', '03', 3)").arg(code));
        // Read before the grid exists, so the column is fitted to rows that are already there. The
        // test above covers rows read afterwards.
        list->open();
        DbGrid grid;
        setUpGrid(grid);
        grid.setColumnFitsValues(QStringLiteral("shelfcode"));
        grid.resize(600, 200);
        show(grid);
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            QCOMPARE(grid.cutCellText(grid.model()->index(row, 0)), QString());
    }

    // Runs in a real window with a field on either side of the grid, because the test is about
    // where the focus goes. No tab order is set, so the default one applies: before, grid, after.
    void tabLeavesTheGridAndArrowsMoveWithinIt()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QLineEdit;
        auto *grid = new DbGrid;
        setUpGrid(*grid);
        auto *after = new QLineEdit;
        layout->addWidget(before);
        layout->addWidget(grid);
        layout->addWidget(after);
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        // Keyboard focus counts only in the active window, so hasFocus() would stay false without
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        QTest::keyClick(grid, Qt::Key_Down);
        // The key is sent to the grid but the row is checked in the list: moving in the grid must
        // move the list from row 0 to row 1.
        QCOMPARE(list->currentRow(), 1);
        QTest::keyClick(grid, Qt::Key_Right);
        QVERIFY(grid->hasFocus());
        QTest::keyClick(grid, Qt::Key_Tab);
        QVERIFY(after->hasFocus());
        // Leaving with Tab must not change the current row on the way out.
        QCOMPARE(list->currentRow(), 1);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(before->hasFocus());
    }

    void theLayoutIsSavedPerUserAndWindowAndPutBack()
    {
        // Builds the same window each time, with the same object names, so that a layout saved
        // from one window object can be put back into another. The pointers are handed out by
        // reference and the window owns the widgets.
        const auto makeWindow = [this](QWidget &window, DbGrid *&grid, QSplitter *&splitter) {
            window.setObjectName(QStringLiteral("frmLayoutTest"));
            auto *layout = new QVBoxLayout(&window);
            splitter = new QSplitter(&window);
            splitter->setObjectName(QStringLiteral("Splitter1"));
            splitter->addWidget(new QLineEdit);
            grid = new DbGrid;
            grid->setObjectName(QStringLiteral("DBGrid1"));
            setUpGrid(*grid);
            splitter->addWidget(grid);
            splitter->setSizes({100, 400});
            layout->addWidget(splitter);
            window.resize(520, 300);
        };

        {
            QWidget window;
            DbGrid *grid = nullptr;
            QSplitter *splitter = nullptr;
            makeWindow(window, grid, splitter);
            show(window);
            dragSectionEdge(grid->horizontalHeader(), 1, 25);
            QCOMPARE(grid->columnWidth(1), 105);
            // The order seen becomes 0, 2, 1.
            grid->horizontalHeader()->moveSection(2, 1); // GrpNo before ShelfName
            // Would put column 2 in front of the frozen column 0. The check after it expects the
            // move to have no effect.
            grid->horizontalHeader()->moveSection(1, 0); // a frozen column stays in front
            QCOMPARE(grid->horizontalHeader()->logicalIndex(0), 0);
            grid->setColumnVisible(0, true);
            // Differs from the 520 by 300 set in makeWindow, so a restore that did nothing would
            // be noticed.
            window.resize(600, 320);
            // Applies the new size to the children at once, because the next line reads the
            // splitter's width.
            window.layout()->activate();
            // The two sizes and the handle add up to the full width, so the splitter need not
            // scale them and the left part is exactly 200, the value checked after the restore.
            splitter->setSizes({200, splitter->width() - 200 - splitter->handleWidth()});
            plat::WindowLayout::save(window, QStringLiteral("anna"));
        }
        {
            QWidget window;
            DbGrid *grid = nullptr;
            QSplitter *splitter = nullptr;
            makeWindow(window, grid, splitter);
            QVERIFY(plat::WindowLayout::restore(window, QStringLiteral("ANNA"))); // user codes blind to case
            show(window);
            window.layout()->activate();
            QCOMPARE(window.size(), QSize(600, 320));
            QCOMPARE(splitter->sizes().at(0), 200);
            QVERIFY(grid->columnWidth(1) >= 105); // now the last column, which takes the spare width
            const QHeaderView *header = grid->horizontalHeader();
            QCOMPARE(header->logicalIndex(0), 0);
            // The saved order 0, 2, 1, in which ShelfName (logical column 1) comes last.
            QCOMPARE(header->logicalIndex(1), 2);
            QCOMPARE(header->logicalIndex(2), 1);
            // Reading the rows again keeps it.
            list->open();
            QCOMPARE(header->logicalIndex(1), 2);
            QVERIFY(grid->columnWidth(1) >= 105);
            grid->resetLayout();
            QCOMPARE(header->logicalIndex(1), 1);
            // Compared exactly now: with the designed order back, ShelfName is in the middle again
            // and takes no spare width.
            QCOMPARE(grid->columnWidth(1), 80);
        }
        {
            // Another user starts from the design.
            QWidget window;
            DbGrid *grid = nullptr;
            QSplitter *splitter = nullptr;
            makeWindow(window, grid, splitter);
            // Nothing was saved under this user code, and restore() reports that by returning
            // false.
            QVERIFY(!plat::WindowLayout::restore(window, QStringLiteral("bo")));
        }
    }

    void aLayoutThatNoLongerFitsIsIgnored_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("taken");
        QTest::newRow("not a layout") << QStringLiteral("{broken") << false;
        QTest::newRow("fields the grid lacks") << QStringLiteral(R"([{"field":"Gone","width":300}])") << false;
        // The fields are known, so the layout is accepted, yet hiding every column would leave an
        // empty grid. The test expects all three to stay visible.
        QTest::newRow("everything hidden")
            << QStringLiteral(R"([{"field":"ShelfCode","hidden":true},{"field":"ShelfName","hidden":true},)"
                              R"({"field":"GrpNo","hidden":true}])")
            << true;
    }

    void aLayoutThatNoLongerFitsIsIgnored()
    {
        QFETCH(QString, layout);
        QFETCH(bool, taken);
        DbGrid grid;
        setUpGrid(grid);
        QCOMPARE(grid.restoreLayout(layout), taken);
        for (int c = 0; c < 3; ++c)
            QVERIFY(grid.isColumnVisible(c));
        // Still the designed width: the refused layouts must leave nothing behind, and the
        // accepted one names no width. The grid is not shown here, and this is not the last
        // column, so no stretching is involved.
        QCOMPARE(grid.columnWidth(1), 80);
    }
};

QTEST_MAIN(GridColumnsTest)
#include "test_grid_columns.moc"
