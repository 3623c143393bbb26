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
    std::unique_ptr<TempSqlite> db;
    std::unique_ptr<plat::Connection> connection;
    std::unique_ptr<HostBlock> block;
    std::unique_ptr<QMainWindow> main;
    std::unique_ptr<RecordingApplication> app;
    QPointer<TfrmSpShelfAssign> window;

    TfrmSpShelfAssign *open()
    {
        window = CreateSpShelfAssign(app.get());
        setFrmSpShelfAssign(window);
        return window;
    }
    QStringList bodyCodes() const
    {
        QStringList codes;
        for (int r = 0; r < window->QueryBody->recordCount(); ++r)
            codes << window->QueryBody->fieldValue(r, QStringLiteral("InCode")).toString();
        return codes;
    }

private slots:
    void init()
    {
        db = std::make_unique<TempSqlite>(shelfSchema());
        db->exec(importantRow(1, 0, 2));
        db->exec("insert into goods (incode, barcode, fname, specs, snprc) values "
                 "('G1','6901','可乐','330ml',2.5), ('G2','6902','雪碧','500ml',1234.5), ('G3','6903','矿泉水','550ml',1)");
        db->exec("insert into shelf values ('A01','饮料一号','立式','4层','01','张伟',''), "
                 "('A02','饮料二号','立式','5层','01','李娜',''), ('B01','零食','卧式','3层','02','张伟','')");
        db->exec("insert into shelfspdz (ShelfCode, InCode) values ('A01','G1'), ('A01','G2'), ('A02','G3'), ('A02','G9')");
        db->defineAlias(QStringLiteral("ZELWIN"));
        connection = std::make_unique<plat::Connection>();
        ConnectDatabase(*connection, QStringLiteral("ZELWIN"), QString());
        setLibraryConnection(connection.get());
        block = std::make_unique<HostBlock>(QStringLiteral("ZELWIN"), QString(), QStringLiteral("quilt"));
        OpenHostShareBlock();
        main = std::make_unique<QMainWindow>();
        auto *area = new QMdiArea;
        main->setCentralWidget(area);
        main->resize(1100, 700);
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        app = std::make_unique<RecordingApplication>(QStringLiteral("host"), area);
        setCurrentApplication(app.get());
        LastShelfValues() = TLastShelfValues();
    }
    void cleanup()
    {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        CloseHostShareBlock();
        block.reset();
        connection.reset();
        db.reset();
    }

    void layout()
    {
        open();
        QCOMPARE(window->windowTitle(), QStringLiteral("货架－商品对照"));
        QCOMPARE(window->size(), QSize(756, 461));
        QCOMPARE(window->TBtnQuery->text(), QStringLiteral("刷新&Q"));
        QCOMPARE(window->TBtnQuery->toolTip(), QStringLiteral("刷新Alt+Q"));
        QCOMPARE(window->TBtnQuery->property("picture").toInt(), 18);
        QVERIFY(!window->isToolItemVisible(window->TBtnRefresh));
        QVERIFY(!window->isToolItemVisible(window->TBtnSep8));
        QCOMPARE(window->TBtnRefresh->text(), QStringLiteral("分配&B"));
        QCOMPARE(window->TBtnRpt->text(), QStringLiteral("设计&R"));
        QCOMPARE(window->TBtnRpt->property("picture").toInt(), 21);
        QCOMPARE(window->images().size(), 22);
        QCOMPARE(window->statusPanelText(0), QStringLiteral(" 提示信息"));
        QCOMPARE(window->statusPanelText(1), QStringLiteral("未分配销售部门的商品"));

        const QList<plat::DbGridColumn> shelves = window->DBGrid1->columns();
        QStringList titles;
        QList<int> widths;
        for (const auto &c : shelves) {
            titles << c.title;
            widths << c.width;
        }
        QCOMPARE(titles, (QStringList{"货架编号", "货架名称", "货架类型", "货架规格", "所属部门", "负责人", "备注"}));
        QCOMPARE(widths, (QList<int>{58, 187, 66, 65, 59, 49, 111}));
        QCOMPARE(window->DBGrid1->frozenColumns(), 1);
        QVERIFY(window->DBGrid1->isReadOnly());
        QStringList fields;
        for (const auto &c : window->DBGrid2->columns())
            fields << c.field;
        QCOMPARE(fields, (QStringList{"ShelfCode", "InCode", "fname", "barcode", "specs", "snprc"}));
        QCOMPARE(window->DBGrid2->frozenColumns(), 2);
        QVERIFY(window->DBGrid2->isFooterVisible());
        QCOMPARE(window->DBGrid1->backgroundColor(), QColor(200, 214, 240));
        QCOMPARE(window->DBGrid2->footerColor(), QColor(166, 202, 240));
        QCOMPARE(window->DBNavigator1->dataSource(), window->SourceBody);
    }

    void showStepsOpenBothLists()
    {
        open();
        QCOMPARE(window->userCode(), QStringLiteral("quilt"));
        QCOMPARE(SystemParams().Rprecision, 2);
        QCOMPARE(window->QueryShelf->recordCount(), 3);
        QCOMPARE(window->QueryShelf->fieldValue(QStringLiteral("ShelfCode")).toString(), QStringLiteral("A01"));
        QCOMPARE(bodyCodes(), (QStringList{"G1", "G2"}));
        QCOMPARE(window->QueryBody->displayText(1, QStringLiteral("snprc")), QStringLiteral("1,234.50"));
        QCOMPARE(window->QueryBody->fieldValue(0, QStringLiteral("fname")).toString(), QStringLiteral("可乐"));
    }

    // The same lists through a real ODBC driver: fixed-width texts, prices and the join.
    void listsOverOdbc()
    {
        db->defineOdbcAlias(QStringLiteral("ZELWINODBC"));
        plat::Connection odbc;
        ConnectDatabase(odbc, QStringLiteral("ZELWINODBC"), QString());
        setLibraryConnection(&odbc);
        open();
        QCOMPARE(window->QueryShelf->recordCount(), 3);
        QCOMPARE(window->QueryShelf->fieldValue(0, QStringLiteral("ShelfName")).toString(), QStringLiteral("饮料一号"));
        QCOMPARE(bodyCodes(), (QStringList{"G1", "G2"}));
        QCOMPARE(window->QueryBody->fieldValue(0, QStringLiteral("fname")).toString(), QStringLiteral("可乐"));
        QCOMPARE(window->QueryBody->displayText(1, QStringLiteral("snprc")), QStringLiteral("1,234.50"));
        window->QueryShelf->moveTo(1);
        QCOMPARE(bodyCodes(), (QStringList{"G3", "G9"}));
        QCOMPARE(window->QueryBody->fieldValue(1, QStringLiteral("snprc")).toDouble(), 0.0);
        // Cached changes go out through the same driver, inside a server transaction.
        BeginTransaction();
        window->QueryShelf->setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("饮料二号（改）"));
        window->QueryShelf->applyUpdates();
        CommitTransaction();
        window->QueryShelf->commitUpdates();
        QCOMPARE(db->scalar("select ShelfName from shelf where ShelfCode='A02'").toString(), QStringLiteral("饮料二号（改）"));
        // A modify that finds no row (removed meanwhile) fails instead of passing silently.
        db->exec("delete from shelf where ShelfCode='A02'");
        window->QueryShelf->setFieldValue(QStringLiteral("Remark"), QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(plat::Error, window->QueryShelf->applyUpdates());
        QVERIFY(window->QueryShelf->updatesPending());
        window->QueryShelf->cancelUpdates();
        // A goods row goes onto a shelf with no quantity.
        window->QueryShelf->moveTo(0);
        window->QueryBody->append();
        window->QueryBody->setFieldValue(QStringLiteral("ShelfCode"), QStringLiteral("A01"));
        window->QueryBody->setFieldValue(QStringLiteral("InCode"), QStringLiteral("G3"));
        window->QueryBody->applyUpdates();
        window->QueryBody->commitUpdates();
        QCOMPARE(db->scalar("select count(*) from shelfspdz where ShelfCode='A01' and InCode='G3' and Qty is null").toInt(), 1);
        QVERIFY(app->boxes.isEmpty());
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setLibraryConnection(connection.get());
    }

    // A goods row whose goods record is missing shows empty texts and price 0.
    void goodsRowWithoutGoodsRecord()
    {
        open();
        window->QueryShelf->moveTo(1);
        QCOMPARE(bodyCodes(), (QStringList{"G3", "G9"}));
        QCOMPARE(window->QueryBody->fieldValue(1, QStringLiteral("fname")).toString(), QString());
        QCOMPARE(window->QueryBody->fieldValue(1, QStringLiteral("barcode")).toString(), QString());
        QCOMPARE(window->QueryBody->fieldValue(1, QStringLiteral("specs")).toString(), QString());
        QCOMPARE(window->QueryBody->fieldValue(1, QStringLiteral("snprc")).toDouble(), 0.0);
        QCOMPARE(window->QueryBody->displayText(1, QStringLiteral("snprc")), QStringLiteral("0.00"));
    }

    // Rows appended later are looked up one by one, with the same result as rows read.
    void appendedGoodsRowsAreLookedUp()
    {
        open();
        const quint64 before = connection->statementCount();
        window->QueryBody->append();
        window->QueryBody->setFieldValue(QStringLiteral("ShelfCode"), QStringLiteral("A01"));
        window->QueryBody->setFieldValue(QStringLiteral("InCode"), QStringLiteral("G3"));
        window->QueryBody->post();
        QCOMPARE(window->QueryBody->fieldValue(2, QStringLiteral("fname")).toString(), QStringLiteral("矿泉水"));
        QCOMPARE(window->QueryBody->displayText(2, QStringLiteral("snprc")), QStringLiteral("1.00"));
        QVERIFY(connection->statementCount() - before <= 2);
        window->QueryBody->append();
        window->QueryBody->setFieldValue(QStringLiteral("InCode"), QStringLiteral("NONE"));
        window->QueryBody->post();
        QCOMPARE(window->QueryBody->fieldValue(3, QStringLiteral("fname")).toString(), QString());
        QCOMPARE(window->QueryBody->fieldValue(3, QStringLiteral("snprc")).toDouble(), 0.0);
    }

    // Every change of the shelves list re-reads the goods of its current shelf.
    void goodsListKeptInStep()
    {
        open();
        plat::DataList *shelf = window->QueryShelf;
        QSignalSpy reads(window->QueryBody, &plat::DataList::afterOpen);
        auto step = [&](const char *what, const std::function<void()> &action) {
            reads.clear();
            action();
            QVERIFY2(reads.count() >= 1, what);
        };
        step("move", [&] { shelf->next(); });
        QCOMPARE(bodyCodes(), (QStringList{"G3", "G9"}));
        step("edit", [&] { shelf->edit(); });
        step("field change", [&] { shelf->setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("新名")); });
        step("post", [&] { shelf->post(); });
        step("apply", [&] { shelf->applyUpdates(); });
        step("commit", [&] { shelf->commitUpdates(); });
        QCOMPARE(db->scalar("select ShelfName from shelf where ShelfCode='A02'").toString(), QStringLiteral("新名"));
        step("append", [&] { shelf->append(); });
        QCOMPARE(bodyCodes(), QStringList()); // a new shelf has no goods
        step("cancel", [&] { shelf->cancel(); });
        step("delete", [&] { shelf->deleteRow(); });
        step("cancel changes", [&] { shelf->cancelUpdates(); });
        // Whatever the steps, the goods grid shows exactly the goods of the current shelf.
        const QString current = shelf->fieldValue(QStringLiteral("ShelfCode")).toString();
        for (const QString &code : bodyCodes())
            QCOMPARE(db->scalar(QStringLiteral("select ShelfCode from shelfspdz where InCode='%1'").arg(code)).toString(), current);

        // "刷新&Q" reads both anew; the first shelf is current again.
        shelf->moveTo(2);
        db->exec("insert into shelfspdz (ShelfCode, InCode) values ('A01','G3')");
        QTest::mouseClick(window->TBtnQuery, Qt::LeftButton);
        QCOMPARE(shelf->fieldValue(QStringLiteral("ShelfCode")).toString(), QStringLiteral("A01"));
        QCOMPARE(bodyCodes(), (QStringList{"G1", "G2", "G3"}));
    }

    void emptyShelfTable()
    {
        db->exec("delete from shelf");
        open();
        QVERIFY(window->QueryShelf->isEmpty());
        QVERIFY(window->QueryBody->isEmpty());
        QCOMPARE(window->QueryBody->param(QStringLiteral("ShelfCode")).toString(), QString());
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
        db->exec(QStringLiteral("update Important set Rprecision = %1").arg(decimals));
        open();
        QTEST(TfrmSpShelfAssign::PriceFormat(decimals), "format");
        QTEST(window->QueryBody->displayText(1, QStringLiteral("snprc")), "shown");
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
        block->setUserCode(user);
        db->exec(QStringLiteral("update Important set PrintRpt = %1").arg(printRpt));
        open();
        QTEST(window->TBtnRpt->isEnabled(), "enabled");
    }

    void newShelfStartsFromTheLastPosted()
    {
        open();
        plat::DataList *shelf = window->QueryShelf;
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
        window->close();
        // A window opened later while the library stays loaded starts from them too.
        open();
        window->QueryShelf->append();
        QCOMPARE(window->QueryShelf->fieldValue(QStringLiteral("GrpNo")).toString(), QStringLiteral("01"));
    }

    void enterMovesTheFocusOn()
    {
        open();
        window->DBGrid2->setFocus();
        QTRY_VERIFY(window->DBGrid2->hasFocus());
        const QList<QWidget *> order{window->btnAddSp, window->btnDelSp, window->DBGrid1, window->btnAddShelf,
                                     window->btnEditShelf, window->btnDelShelf, window->dxButton1};
        for (QWidget *next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // Enter in the shelves grid moves on instead of acting in the grid.
        window->DBGrid1->setFocus();
        const int row = window->QueryShelf->currentRow();
        QTest::keyClick(window->DBGrid1, Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), window->btnAddShelf);
        QCOMPARE(window->QueryShelf->currentRow(), row);
    }

    // F1 looks the window's caption up in the help file beside the host's executable.
    void f1OpensTheWindowsTopic()
    {
        open();
        app->setExeName(QCoreApplication::applicationFilePath()); // the CHM lies in bin/Help
        window->DBGrid1->setFocus();
        QTest::keyClick(window->DBGrid1, Qt::Key_F1);
        QWidget *help = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("HtmlHelpWindow"))
                help = w;
        QVERIFY2(help, qPrintable(app->texts().join("|")));
        QVERIFY(help->isVisible());
        QVERIFY2(help->property("topicUrl").toString().startsWith(QStringLiteral("/shelf_goods.htm")),
                 qPrintable(help->property("topicUrl").toString()));
        QVERIFY(!help->property("indexShown").toBool());
        QVERIFY(app->boxes.isEmpty());
        help->close();
    }

    void closingClearsTheWindowReference()
    {
        open();
        QCOMPARE(frmSpShelfAssign(), window.data());
        window->DisableToolButtons();
        QVERIFY(!window->close());
        QCOMPARE(frmSpShelfAssign(), window.data());
        window->EnableToolButtons();
        QVERIFY(window->close());
        QCOMPARE(frmSpShelfAssign(), nullptr);
    }
};

QTEST_MAIN(TestShelfWindow)
#include "tst_shelf_window.moc"
