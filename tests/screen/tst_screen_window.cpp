// What the shelf–goods window shows, in a real window over a real database: codes read whole,
// the last column taking the spare width, cut values as tool tips, the layout remembered per
// user and brought back to the design, flat buttons showing the focus and Tab leaving a grid.

#include "platform/data_list.h"
#include "header_gestures.h"
#include "platform/db_grid.h"
#include "framework/list_status.h"
#include "shelf/add_shelf_sp.h"
#include "platform/splitter_shares.h"
#include "platform/window_layout.h"
#include "shelf_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace testing_support;
using namespace vorbel;

namespace {

int visibleWidth(const plat::DbGrid *grid)
{
    int total = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            total += grid->columnWidth(c);
    return total;
}

} // namespace

class TestScreenWindow : public QObject {
    Q_OBJECT
    ShelfWindowFixture f;
    QTemporaryDir settings;

    TfrmSpShelfAssign *open()
    {
        f.window = f.openWindow();
        QTest::qWait(0);
        return f.window;
    }

private slots:
    void initTestCase()
    {
        qputenv("VPLATFORM_LAYOUT_FILE", settings.filePath(QStringLiteral("layouts.ini")).toUtf8());
    }

    void init()
    {
        QVERIFY(f.setUp(QStringLiteral("ZELSCREEN"), {importantRow(1, 0, 2),
                "insert into goods (incode, barcode, fname, specs, snprc) values "
                "('1300000000310','6910280000310','农夫山泉纯净水1.5L','1.5L',2.5), "
                "('1300000000316','6910280000316','农夫山泉绿茶整箱','500ml*15',45)",
                "insert into shelf values ('A01','饮料区一号货架','标准货架','1200*450*1800','01','张伟',''), "
                "('A02','饮料区二号货架','标准货架','1200*450*1800','01','李娜','')",
                "insert into shelfspdz (ShelfCode, InCode) values ('A01','1300000000310'), ('A01','1300000000316')"},
                QStringLiteral("anna")));
    }

    void cleanup()
    {
        f.tearDown();
        QFile::remove(plat::WindowLayout::settingsFile());
    }

    void codesAreReadWholeAndTheLastColumnTakesTheSpareWidth()
    {
        f.main->resize(1600, 1000); // room for the window as it first opens
        open();
        plat::DbGrid *goods = f.window->DBGrid2;
        QCOMPARE(goods->model()->rowCount(), 2);
        // The goods code (frozen) and bar code are wide enough for their codes.
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(goods->cutCellText(goods->model()->index(row, 1)), QString());
            QCOMPARE(goods->cutCellText(goods->model()->index(row, 3)), QString());
        }
        QVERIFY(goods->columnWidth(1) > 68);
        QCOMPARE(goods->columns().at(1).width, 68); // the designed width stays the design
        // A cut value shows its whole text: the shelf's specs value is wider than its column.
        plat::DbGrid *shelves = f.window->DBGrid1;
        QCOMPARE(shelves->cutCellText(shelves->model()->index(0, 3)), QStringLiteral("1200*450*1800"));

        // Maximised, the last column takes the width: no empty space right of the columns.
        const int opened = f.window->width();
        f.window->showMaximized();
        QTRY_VERIFY(f.window->width() > opened);
        QTRY_COMPARE(visibleWidth(goods), goods->viewport()->width());
        QVERIFY(goods->columnWidth(5) > 54);
    }

    // The first opening takes the room the area gives: maximised in a small area, else wide
    // enough for every column of both grids; "恢复默认布局" does the same.
    void theFirstOpeningUsesTheRoom_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("small area") << QSize(800, 560) << true;
        QTest::newRow("the Part's window fits, its columns do not") << QSize(1000, 700) << true;
        QTest::newRow("large area") << QSize(1600, 1000) << false;
    }
    void theFirstOpeningUsesTheRoom()
    {
        QFETCH(QSize, area);
        QFETCH(bool, maximised);
        f.main->resize(area);
        open();
        QVERIFY(QTest::qWaitForWindowExposed(f.window));
        QCOMPARE(f.window->isMaximized(), maximised);
        const QSize room = f.window->mdiArea()->viewport()->size();
        QVERIFY(f.window->width() <= room.width() && f.window->height() <= room.height());
        if (!maximised) {
            QVERIFY(f.window->width() > 756 && f.window->height() >= 461);
            // Every column of both grids is in view.
            for (plat::DbGrid *grid : {f.window->DBGrid1, f.window->DBGrid2}) {
                QTRY_VERIFY(grid->horizontalScrollBar()->maximum() == 0);
                const int last = grid->model()->columnCount() - 1;
                QVERIFY2(grid->columnViewportPosition(last) + grid->columnWidth(last) <= grid->viewport()->width(),
                         qPrintable(grid->objectName()));
            }
        }
        const QSize first = f.window->size();
        // Changed, then back to the design: as at the first opening.
        f.window->showNormal();
        f.window->resize(700, 450);
        f.window->defaultLayoutAction()->trigger();
        QTRY_COMPARE(f.window->isMaximized(), maximised);
        if (!maximised)
            QCOMPARE(f.window->size(), first);
    }

    void theLayoutIsRememberedPerUserAndBroughtBackToTheDesign()
    {
        f.main->resize(1600, 1000);
        open();
        const QSize first = f.window->size();
        const double firstShare = plat::SplitterShares::shares(f.window->Splitter1).at(0);
        plat::DbGrid *shelves = f.window->DBGrid1;
        dragSectionEdge(shelves->horizontalHeader(), 1, 40); // 货架名称 187 -> 227
        QCOMPARE(shelves->columnWidth(1), 227);
        shelves->setColumnVisible(5, false); // 负责人 hidden, as the column tool does
        f.window->Splitter1->setSizes({300, f.window->Splitter1->width() - 300 - f.window->Splitter1->handleWidth()});
        const double share = plat::SplitterShares::shares(f.window->Splitter1).at(0);
        QVERIFY(qAbs(share - 300.0 / (f.window->Splitter1->width() - f.window->Splitter1->handleWidth())) < 0.01);
        // Narrower, the panes keep their shares.
        f.window->resize(900, 520);
        QTRY_COMPARE(f.window->Splitter1->width(), f.window->clientArea()->width());
        QVERIFY(qAbs(f.window->Splitter1->sizes().at(0) - share * (f.window->Splitter1->width() - f.window->Splitter1->handleWidth())) <= 2);
        f.window->TBtnClose->click();
        QTRY_VERIFY(!f.window);

        // Opened again by the same user: as it was left.
        open();
        QCOMPARE(f.window->size(), QSize(900, 520));
        QCOMPARE(f.window->DBGrid1->columnWidth(1), 227);
        QVERIFY(!f.window->DBGrid1->isColumnVisible(5));
        QTRY_VERIFY(qAbs(plat::SplitterShares::shares(f.window->Splitter1).at(0) - share) < 0.01);
        QVERIFY(qAbs(f.window->Splitter1->sizes().at(0) - share * (f.window->Splitter1->width() - f.window->Splitter1->handleWidth())) <= 2);
        // Left maximised, it opens maximised, and goes back to the size it had.
        f.window->showMaximized();
        QTRY_VERIFY(f.window->isMaximized());
        f.window->TBtnClose->click();
        QTRY_VERIFY(!f.window);
        open();
        QVERIFY(f.window->isMaximized());
        f.window->showNormal();
        QTRY_COMPARE(f.window->size(), QSize(900, 520));
        f.window->TBtnClose->click();
        QTRY_VERIFY(!f.window);

        // Another user starts from the design.
        f.block->setUserCode(QStringLiteral("bo"));
        open();
        QCOMPARE(f.window->size(), first);
        QCOMPARE(f.window->DBGrid1->columnWidth(1), 187);
        f.window->TBtnClose->click();
        QTRY_VERIFY(!f.window);

        // The first user goes back to the design from the window's system menu.
        f.block->setUserCode(QStringLiteral("anna"));
        open();
        QCOMPARE(f.window->size(), QSize(900, 520));
        QVERIFY(f.window->systemMenu()->actions().contains(f.window->defaultLayoutAction()));
        f.window->defaultLayoutAction()->trigger();
        QCOMPARE(f.window->size(), first);
        QCOMPARE(f.window->DBGrid1->columnWidth(1), 187);
        QVERIFY(f.window->DBGrid1->isColumnVisible(5));
        QTRY_VERIFY(qAbs(plat::SplitterShares::shares(f.window->Splitter1).at(0) - firstShare) < 0.01);
    }

    // A splitter left in a large window, in pixels, opens in a smaller one with both panes in
    // view: what was saved in pixels is taken as shares.
    void aSplitterSavedInPixelsOpensAsShares()
    {
        f.main->resize(1600, 1000);
        {
            QSettings settings(plat::WindowLayout::settingsFile(), QSettings::IniFormat);
            QSplitter big;
            big.addWidget(new QWidget);
            big.addWidget(new QWidget);
            big.resize(1500, 400);
            big.setSizes({1100, 400});
            settings.setValue(QStringLiteral("ANNA/frmSpShelfAssign/size"), QSize(760, 480));
            settings.setValue(QStringLiteral("ANNA/frmSpShelfAssign/splitter.Splitter1"), big.saveState());
        }
        open();
        QCOMPARE(f.window->size(), QSize(760, 480));
        QTRY_VERIFY(f.window->DBGrid2->width() > 100);
        const QList<int> sizes = f.window->Splitter1->sizes();
        QVERIFY2(qAbs(double(sizes.at(0)) / (sizes.at(0) + sizes.at(1)) - 1100.0 / 1500) < 0.01, qPrintable(QString::number(sizes.at(0))));
    }

    void theAddGoodsDialogKeepsItsColumns()
    {
        open();
        const auto openDialog = [this] {
            auto dialog = std::make_unique<TfrmAddShelfSp>(f.window->shelfRegister());
            dialog->TargetShelfCode = QStringLiteral("A01");
            dialog->show();
            return dialog;
        };
        {
            auto dialog = openDialog();
            QCOMPARE(dialog->DBGridEh1->columnWidth(3), 43);
            dragSectionEdge(dialog->DBGridEh1->horizontalHeader(), 3, 30); // 规格
            QCOMPARE(dialog->DBGridEh1->columnWidth(3), 73);
            dialog->reject();
        }
        {
            auto dialog = openDialog();
            QCOMPARE(dialog->DBGridEh1->columnWidth(3), 73);
            // Its size is remembered, and that it was maximised.
            dialog->resize(800, 500);
            dialog->reject();
        }
        {
            auto dialog = openDialog();
            QCOMPARE(dialog->size(), QSize(800, 500));
            dialog->showMaximized();
            QTRY_VERIFY(dialog->isMaximized());
            dialog->reject();
        }
        auto dialog = openDialog();
        QVERIFY(dialog->isMaximized());
        dialog->showNormal();
        QTRY_COMPARE(dialog->size(), QSize(800, 500));
        dialog->reject();
    }

    void countsAndTheFilterSign()
    {
        open();
        ListStatus *status = f.window->ListCounts;
        QVERIFY(status->isVisible());
        QTRY_COMPARE(status->countsText(), QStringLiteral("货架 2 个    本货架商品 2 种"));
        QCOMPARE(status->filterText(), QString());
        QVERIFY(status->clearFilterButton()->isHidden());
        f.window->QueryShelf->moveTo(1);
        QTRY_COMPARE(status->countsText(), QStringLiteral("货架 2 个    本货架商品 0 种"));
        f.window->QueryShelf->moveTo(0);

        // A filter on the goods: the sign says so, in words, and stays across shelves and "刷新&Q".
        f.window->QueryBody->setFilter(QStringLiteral("snprc > 10"));
        f.window->QueryBody->setFiltered(true);
        QTRY_COMPARE(status->filterText(), QStringLiteral("已过滤 本货架商品：零售价 大于 10"));
        QCOMPARE(status->countsText(), QStringLiteral("货架 2 个    本货架商品 1 种"));
        QVERIFY(status->clearFilterButton()->isVisible());
        f.window->QueryShelf->moveTo(1);
        QTRY_COMPARE(status->countsText(), QStringLiteral("货架 2 个    本货架商品 0 种"));
        QVERIFY(!status->filterText().isEmpty());
        f.window->TBtnQuery->click();
        QTRY_COMPARE(status->countsText(), QStringLiteral("货架 2 个    本货架商品 1 种"));
        QCOMPARE(status->filterText(), QStringLiteral("已过滤 本货架商品：零售价 大于 10"));
        for (const QString &text : {status->filterText(), status->countsText()})
            QVERIFY2(!text.contains(QLatin1String("snprc")) && !text.contains(QLatin1Char('\'')), qPrintable(text));

        // One action shows everything again.
        QTest::mouseClick(status->clearFilterButton(), Qt::LeftButton);
        QTRY_COMPARE(status->countsText(), QStringLiteral("货架 2 个    本货架商品 2 种"));
        QCOMPARE(status->filterText(), QString());
        QVERIFY(!f.window->QueryBody->isFiltered());
        QVERIFY(status->clearFilterButton()->isHidden());
    }

    void flatButtonsShowTheFocusAndTabLeavesTheGrids()
    {
        open();
        QPushButton *button = f.window->btnAddSp;
        QVERIFY(button->isFlat());
        f.window->DBGrid2->setFocus();
        QTRY_VERIFY(f.window->DBGrid2->hasFocus());
        const QImage without = button->grab().toImage();
        QTest::keyClick(f.window->DBGrid2, Qt::Key_Tab);
        QVERIFY(button->hasFocus()); // Tab leaves the goods grid for the next control
        const QImage with = button->grab().toImage();
        QVERIFY(with != without); // the focus is marked
        QTest::keyClick(button, Qt::Key_Tab);
        QVERIFY(f.window->btnDelSp->hasFocus());
    }
};

QTEST_MAIN(TestScreenWindow)
#include "tst_screen_window.moc"
