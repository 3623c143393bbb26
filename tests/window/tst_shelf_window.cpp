// The shelf–goods window over a real embedded database: layout, show steps, the two lists
// kept in step, the looked-up columns, the price format and the design button.

#include "host_link/current_application.h"
#include "host_link/host_share_block.h"
#include "host_link/library_connection.h"
#include "host_link/system_params.h"
#include "platform/data_list.h"
#include "platform/error.h"
#include "platform/db_grid.h"
#include "platform/db_navigator.h"
#include "recording_application.h"
#include "shelf/sp_shelf_assign.h"
#include "test_database.h"
#include "test_schema.h"
#include "shelf_window_fixture.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace testing_support;
using namespace vorbel;

class TestShelfWindow : public QObject {
    Q_OBJECT
    ShelfWindowFixture f;

    TfrmSpShelfAssign *open()
    {
        f.window = f.openWindow();
        return f.window;
    }
    QStringList bodyCodes() const { return f.bodyCodes(); }

private slots:
    void init()
    {
        QVERIFY(f.setUp(QStringLiteral("ZELWIN"), {importantRow(1, 0, 2),
                "insert into goods (incode, barcode, fname, specs, snprc) values "
                "('G1','6901','可乐','330ml',2.5), ('G2','6902','雪碧','500ml',1234.5), ('G3','6903','矿泉水','550ml',1)",
                "insert into shelf values ('A01','饮料一号','立式','4层','01','张伟',''), "
                "('A02','饮料二号','立式','5层','01','李娜',''), ('B01','零食','卧式','3层','02','张伟','')",
                "insert into shelfspdz (ShelfCode, InCode) values ('A01','G1'), ('A01','G2'), ('A02','G3'), ('A02','G9')"}, QStringLiteral("quilt")));
    }
    void cleanup() { f.tearDown(); }

    void layout()
    {
        open();
        QCOMPARE(f.window->windowTitle(), QStringLiteral("货架－商品对照"));
        // The columns of both grids need more than the 1100 pixels of the host's area: the
        // window takes the whole area.
        QVERIFY(f.window->isMaximized());
        QCOMPARE(f.window->TBtnQuery->text(), QStringLiteral("刷新&Q"));
        QCOMPARE(f.window->TBtnQuery->toolTip(), QStringLiteral("刷新Alt+Q"));
        QCOMPARE(f.window->TBtnQuery->property("picture").toInt(), 18);
        QVERIFY(!f.window->isToolItemVisible(f.window->TBtnRefresh));
        QVERIFY(!f.window->isToolItemVisible(f.window->TBtnSep8));
        QCOMPARE(f.window->TBtnRefresh->text(), QStringLiteral("分配&B"));
        QCOMPARE(f.window->TBtnRpt->text(), QStringLiteral("设计&R"));
        QCOMPARE(f.window->TBtnRpt->property("picture").toInt(), 21);
        QCOMPARE(f.window->images().size(), 22);
        QCOMPARE(f.window->statusPanelText(0), QStringLiteral(" 提示信息"));
        QCOMPARE(f.window->statusPanelText(1), QStringLiteral("未分配销售部门的商品"));

        const QList<plat::DbGridColumn> shelves = f.window->DBGrid1->columns();
        QStringList titles;
        QList<int> widths;
        for (const auto &c : shelves) {
            titles << c.title;
            widths << c.width;
        }
        // The department's name is a further column, not shown until the user shows it.
        QCOMPARE(titles, (QStringList{"货架编号", "货架名称", "货架类型", "货架规格", "所属部门", "负责人", "备注", "部门名称"}));
        QCOMPARE(widths, (QList<int>{58, 187, 66, 65, 59, 49, 111, 80}));
        for (int c = 0; c < 7; ++c)
            QVERIFY(f.window->DBGrid1->isColumnVisible(c));
        QVERIFY(!f.window->DBGrid1->isColumnVisible(7));
        QCOMPARE(f.window->DBGrid1->frozenColumns(), 1);
        QVERIFY(f.window->DBGrid1->isReadOnly());
        QStringList fields;
        for (const auto &c : f.window->DBGrid2->columns())
            fields << c.field;
        QCOMPARE(fields, (QStringList{"ShelfCode", "InCode", "fname", "barcode", "specs", "snprc"}));
        QCOMPARE(f.window->DBGrid2->frozenColumns(), 2);
        QVERIFY(f.window->DBGrid2->isFooterVisible());
        QCOMPARE(f.window->DBGrid1->backgroundColor(), QColor(200, 214, 240));
        QCOMPARE(f.window->DBGrid2->footerColor(), QColor(166, 202, 240));
        QCOMPARE(f.window->DBNavigator1->dataSource(), f.window->SourceBody);
    }

    void showStepsOpenBothLists()
    {
        open();
        QCOMPARE(f.window->userCode(), QStringLiteral("quilt"));
        QCOMPARE(SystemParams().Rprecision, 2);
        QCOMPARE(f.window->QueryShelf->recordCount(), 3);
        QCOMPARE(f.window->QueryShelf->fieldValue(QStringLiteral("ShelfCode")).toString(), QStringLiteral("A01"));
        QCOMPARE(bodyCodes(), (QStringList{"G1", "G2"}));
        QCOMPARE(f.window->QueryBody->displayText(1, QStringLiteral("snprc")), QStringLiteral("1,234.50"));
        QCOMPARE(f.window->QueryBody->fieldValue(0, QStringLiteral("fname")).toString(), QStringLiteral("可乐"));
    }

    // The same lists through a real ODBC driver: fixed-width texts, prices and the join.
    void listsOverOdbc()
    {
        f.db->defineOdbcAlias(QStringLiteral("ZELWINODBC"));
        plat::Connection odbc;
        ConnectDatabase(odbc, QStringLiteral("ZELWINODBC"), QString());
        setLibraryConnection(&odbc);
        open();
        QCOMPARE(f.window->QueryShelf->recordCount(), 3);
        QCOMPARE(f.window->QueryShelf->fieldValue(0, QStringLiteral("ShelfName")).toString(), QStringLiteral("饮料一号"));
        QCOMPARE(bodyCodes(), (QStringList{"G1", "G2"}));
        QCOMPARE(f.window->QueryBody->fieldValue(0, QStringLiteral("fname")).toString(), QStringLiteral("可乐"));
        QCOMPARE(f.window->QueryBody->displayText(1, QStringLiteral("snprc")), QStringLiteral("1,234.50"));
        f.window->QueryShelf->moveTo(1);
        QCOMPARE(bodyCodes(), (QStringList{"G3", "G9"}));
        QCOMPARE(f.window->QueryBody->fieldValue(1, QStringLiteral("snprc")).toDouble(), 0.0);
        // Cached changes go out through the same driver, inside a server transaction.
        BeginTransaction();
        f.window->QueryShelf->setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("饮料二号（改）"));
        f.window->QueryShelf->applyUpdates();
        CommitTransaction();
        f.window->QueryShelf->commitUpdates();
        QCOMPARE(f.db->scalar("select ShelfName from shelf where ShelfCode='A02'").toString(), QStringLiteral("饮料二号（改）"));
        // A modify that finds no row (removed meanwhile) fails instead of passing silently.
        f.db->exec("delete from shelf where ShelfCode='A02'");
        f.window->QueryShelf->setFieldValue(QStringLiteral("Remark"), QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(plat::Error, f.window->QueryShelf->applyUpdates());
        QVERIFY(f.window->QueryShelf->updatesPending());
        f.window->QueryShelf->cancelUpdates();
        // A goods row goes onto a shelf with no quantity.
        f.window->QueryShelf->moveTo(0);
        f.window->QueryBody->append();
        f.window->QueryBody->setFieldValue(QStringLiteral("ShelfCode"), QStringLiteral("A01"));
        f.window->QueryBody->setFieldValue(QStringLiteral("InCode"), QStringLiteral("G3"));
        f.window->QueryBody->applyUpdates();
        f.window->QueryBody->commitUpdates();
        QCOMPARE(f.db->scalar("select count(*) from shelfspdz where ShelfCode='A01' and InCode='G3' and Qty is null").toInt(), 1);
        QVERIFY(f.app->boxes.isEmpty());
        f.window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setLibraryConnection(f.connection.get());
    }

    // A goods row whose goods record is missing shows empty texts and price 0.
    void goodsRowWithoutGoodsRecord()
    {
        open();
        f.window->QueryShelf->moveTo(1);
        QCOMPARE(bodyCodes(), (QStringList{"G3", "G9"}));
        QCOMPARE(f.window->QueryBody->fieldValue(1, QStringLiteral("fname")).toString(), QString());
        QCOMPARE(f.window->QueryBody->fieldValue(1, QStringLiteral("barcode")).toString(), QString());
        QCOMPARE(f.window->QueryBody->fieldValue(1, QStringLiteral("specs")).toString(), QString());
        QCOMPARE(f.window->QueryBody->fieldValue(1, QStringLiteral("snprc")).toDouble(), 0.0);
        QCOMPARE(f.window->QueryBody->displayText(1, QStringLiteral("snprc")), QStringLiteral("0.00"));
    }

    // Rows appended later are looked up one by one, with the same result as rows read.
    void appendedGoodsRowsAreLookedUp()
    {
        open();
        const quint64 before = f.connection->statementCount();
        f.window->QueryBody->append();
        f.window->QueryBody->setFieldValue(QStringLiteral("ShelfCode"), QStringLiteral("A01"));
        f.window->QueryBody->setFieldValue(QStringLiteral("InCode"), QStringLiteral("G3"));
        f.window->QueryBody->post();
        QCOMPARE(f.window->QueryBody->fieldValue(2, QStringLiteral("fname")).toString(), QStringLiteral("矿泉水"));
        QCOMPARE(f.window->QueryBody->displayText(2, QStringLiteral("snprc")), QStringLiteral("1.00"));
        QVERIFY(f.connection->statementCount() - before <= 2);
        f.window->QueryBody->append();
        f.window->QueryBody->setFieldValue(QStringLiteral("InCode"), QStringLiteral("NONE"));
        f.window->QueryBody->post();
        QCOMPARE(f.window->QueryBody->fieldValue(3, QStringLiteral("fname")).toString(), QString());
        QCOMPARE(f.window->QueryBody->fieldValue(3, QStringLiteral("snprc")).toDouble(), 0.0);
    }

    // A change of the shelves list re-reads the goods of its current shelf when it can change
    // what the goods list shows: another shelf current; editing, posting, applying and
    // committing a shelf's name change no goods and read nothing, nor does a new shelf, which
    // shows none.
    void goodsListKeptInStep()
    {
        open();
        plat::DataList *shelf = f.window->QueryShelf;
        QSignalSpy reads(f.window->QueryBody, &plat::DataList::afterOpen);
        auto step = [&](const char *what, int expected, const std::function<void()> &action) {
            reads.clear();
            action();
            QVERIFY2(expected < 0 || reads.count() == expected, qPrintable(QStringLiteral("%1: %2 reads").arg(what).arg(reads.count())));
        };
        step("move", 1, [&] { shelf->next(); });
        QCOMPARE(bodyCodes(), (QStringList{"G3", "G9"}));
        step("edit", 0, [&] { shelf->edit(); });
        step("field change", 0, [&] { shelf->setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("新名")); });
        step("post", 0, [&] { shelf->post(); });
        step("apply", 0, [&] { shelf->applyUpdates(); });
        step("commit", 0, [&] { shelf->commitUpdates(); });
        QCOMPARE(f.db->scalar("select ShelfName from shelf where ShelfCode='A02'").toString(), QStringLiteral("新名"));
        QCOMPARE(bodyCodes(), (QStringList{"G3", "G9"}));
        // A new shelf has no goods: nothing is read for it, whatever code it is given.
        step("append", 0, [&] { shelf->append(); });
        step("its code typed", 0, [&] { shelf->setFieldValue(QStringLiteral("ShelfCode"), QStringLiteral("A01")); });
        QCOMPARE(bodyCodes(), QStringList());
        step("cancel", 1, [&] { shelf->cancel(); });
        step("delete", 1, [&] { shelf->deleteRow(); });
        step("cancel changes", -1, [&] { shelf->cancelUpdates(); }); // read when another shelf is current
        step("refresh", 1, [&] { f.window->TBtnQuery->click(); });
        // Whatever the steps, the goods grid shows exactly the goods of the current shelf.
        const QString current = shelf->fieldValue(QStringLiteral("ShelfCode")).toString();
        for (const QString &code : bodyCodes())
            QCOMPARE(f.db->scalar(QStringLiteral("select ShelfCode from shelfspdz where InCode='%1'").arg(code)).toString(), current);

        // "刷新&Q" reads both anew; the first shelf is current again.
        shelf->moveTo(2);
        f.db->exec("insert into shelfspdz (ShelfCode, InCode) values ('A01','G3')");
        QTest::mouseClick(f.window->TBtnQuery, Qt::LeftButton);
        QCOMPARE(shelf->fieldValue(QStringLiteral("ShelfCode")).toString(), QStringLiteral("A01"));
        QCOMPARE(bodyCodes(), (QStringList{"G1", "G2", "G3"}));
    }

    void emptyShelfTable()
    {
        f.db->exec("delete from shelf");
        open();
        QVERIFY(f.window->QueryShelf->isEmpty());
        QVERIFY(f.window->QueryBody->isEmpty());
        QCOMPARE(f.window->QueryBody->param(QStringLiteral("ShelfCode")).toString(), QString());
    }

    void priceFormat_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0") << 0 << ",0" << "1,235";
        QTest::newRow("2") << 2 << ",0.00" << "1,234.50";
        QTest::newRow("3") << 3 << ",0.000" << "1,234.500";
        QTest::newRow("negative") << -1 << ",0." << "1,235";
    }
    void priceFormat()
    {
        QFETCH(int, decimals);
        f.db->exec(QStringLiteral("update Important set Rprecision = %1").arg(decimals));
        open();
        QTEST(ShelfRegister::PriceFormat(decimals), "format");
        QTEST(f.window->QueryBody->displayText(1, QStringLiteral("snprc")), "shown");
    }

    // The parameters are read as the window shows: a failed read is told with the error's
    // message, and the window opens its lists all the same with the values that were read.
    void systemParamsFailureIsShownAndTheWindowOpens()
    {
        SystemParams() = TSystemParams();
        f.db->exec(QStringLiteral("alter table Important drop column PrintRpt"));
        open();
        QCOMPARE(f.app->texts(), QStringList{QStringLiteral("系统参数读错误!Field 'PrintRpt' not found")});
        QCOMPARE(f.app->boxes.at(0).caption, QStringLiteral("管理系统"));
        QCOMPARE(f.app->boxes.at(0).style, (unsigned short)16);
        QCOMPARE(SystemParams().PrintRpt, 0); // the failing column and those after it: as before
        QCOMPARE(SystemParams().Rprecision, 0);
        QVERIFY(!f.window->TBtnRpt->isEnabled());
        QCOMPARE(f.window->QueryShelf->recordCount(), 3);
        QCOMPARE(bodyCodes(), (QStringList{"G1", "G2"}));
        QCOMPARE(f.window->QueryBody->displayText(1, QStringLiteral("snprc")), QStringLiteral("1,235"));
    }

    void designButton_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("printRpt");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("design user in lower case") << "quilt" << 1 << true;
        QTest::newRow("design user, printing off") << "QUILT" << 0 << false;
        QTest::newRow("other user") << "Z01" << 1 << false;
    }
    void designButton()
    {
        QFETCH(QString, user);
        QFETCH(int, printRpt);
        f.block->setUserCode(user);
        f.db->exec(QStringLiteral("update Important set PrintRpt = %1").arg(printRpt));
        open();
        QTEST(f.window->TBtnRpt->isEnabled(), "enabled");
    }

    void newShelfStartsFromTheLastPosted()
    {
        open();
        plat::DataList *shelf = f.window->QueryShelf;
        shelf->append();
        QCOMPARE(shelf->fieldValue(QStringLiteral("ShelfType")).toString(), QString());
        shelf->setFieldValue(QStringLiteral("ShelfCode"), QStringLiteral("C01"));
        shelf->setFieldValue(QStringLiteral("ShelfType"), QStringLiteral("A"));
        shelf->setFieldValue(QStringLiteral("ShelfSpecs"), QStringLiteral("B"));
        shelf->setFieldValue(QStringLiteral("GrpNo"), QStringLiteral("01"));
        shelf->setFieldValue(QStringLiteral("FzPep"), QStringLiteral("X"));
        shelf->post();
        shelf->append();
        QCOMPARE(shelf->fieldValue(QStringLiteral("ShelfType")).toString(), QStringLiteral("A"));
        QCOMPARE(shelf->fieldValue(QStringLiteral("ShelfSpecs")).toString(), QStringLiteral("B"));
        QCOMPARE(shelf->fieldValue(QStringLiteral("GrpNo")).toString(), QStringLiteral("01"));
        QCOMPARE(shelf->fieldValue(QStringLiteral("FzPep")).toString(), QStringLiteral("X"));
        QCOMPARE(shelf->fieldValue(QStringLiteral("ShelfCode")).toString(), QString());
        shelf->cancelUpdates();
        f.window->close();
        // A window opened later while the library stays loaded starts from them too.
        open();
        f.window->QueryShelf->append();
        QCOMPARE(f.window->QueryShelf->fieldValue(QStringLiteral("GrpNo")).toString(), QStringLiteral("01"));
    }

    void enterMovesTheFocusOn()
    {
        open();
        f.window->DBGrid2->setFocus();
        QTRY_VERIFY(f.window->DBGrid2->hasFocus());
        const QList<QWidget *> order{f.window->btnAddSp, f.window->btnDelSp, f.window->DBGrid1, f.window->btnAddShelf,
                                     f.window->btnEditShelf, f.window->btnDelShelf, f.window->dxButton1};
        for (QWidget *next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // Enter in the shelves grid moves on instead of acting in the grid.
        f.window->DBGrid1->setFocus();
        const int row = f.window->QueryShelf->currentRow();
        QTest::keyClick(f.window->DBGrid1, Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), f.window->btnAddShelf);
        QCOMPARE(f.window->QueryShelf->currentRow(), row);
    }

    // F1 looks the window's caption up in the help file beside the host's executable.
    void f1OpensTheWindowsTopic()
    {
        open();
        f.app->setExeName(QCoreApplication::applicationFilePath()); // the CHM lies in bin/Help
        f.window->DBGrid1->setFocus();
        QTest::keyClick(f.window->DBGrid1, Qt::Key_F1);
        QWidget *help = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("HtmlHelpWindow"))
                help = w;
        QVERIFY2(help, qPrintable(f.app->texts().join("|")));
        QVERIFY(help->isVisible());
        QVERIFY2(help->property("topicUrl").toString().startsWith(QStringLiteral("/shelf_goods.htm")),
                 qPrintable(help->property("topicUrl").toString()));
        QVERIFY(!help->property("indexShown").toBool());
        QVERIFY(f.app->boxes.isEmpty());
        help->close();
    }

    // A failure of a bound control has no caller to go to: the general error report shows it.
    void boundControlFailuresAreShown()
    {
        open();
        f.app->clear();
        f.window->SourceShelf->reportError(QStringLiteral("'abc' is not a valid number"));
        f.window->SourceBody->reportError(QStringLiteral("Row 9 is out of range"));
        QCOMPARE(f.app->texts(), (QStringList{"'abc' is not a valid number", "Row 9 is out of range"}));
        QCOMPARE(f.app->boxes.at(0).style, (unsigned short)16);
    }

    void closingClearsTheWindowReference()
    {
        open();
        QCOMPARE(frmSpShelfAssign(), f.window.data());
        f.window->DisableToolButtons();
        QVERIFY(!f.window->close());
        QCOMPARE(frmSpShelfAssign(), f.window.data());
        f.window->EnableToolButtons();
        QVERIFY(f.window->close());
        QCOMPARE(frmSpShelfAssign(), nullptr);
    }
};

QTEST_MAIN(TestShelfWindow)
#include "tst_shelf_window.moc"
