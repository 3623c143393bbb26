// The commands of the shelf–goods window: rights, confirmations, transactions, and the
// commands that do nothing on empty lists.

#include "host_link/current_application.h"
#include "host_link/host_share_block.h"
#include "host_link/library_connection.h"
#include "host_link/system_params.h"
#include "platform/data_list.h"
#include "platform/db_grid.h"
#include "platform/library_loader.h"
#include "modal_steps.h"
#include "recording_application.h"
#include "shelf/add_shelf.h"
#include "shelf/add_shelf_sp.h"
#include "shelf/shelf_commands.h"
#include "shelf/sp_shelf_assign.h"
#include "test_database.h"
#include "test_schema.h"
#include "shelf_window_fixture.h"
#include "tools/quarrin/report_renderer.h"
#include "tools/quarrin/report_template.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <memory>

using namespace testing_support;
using namespace vorbel;

namespace {
// Only the first character of the text counts: "Y" gives {1, 'Y'}, "y" gives {1, 'y'}, and the
// empty text gives {0, 0}, a right that was never filled in.
TRightFlag flag(const char *text)
{
    return *text ? TRightFlag{1, text[0]} : TRightFlag{0, 0};
}
} // namespace

// Clicks the window's real buttons and then checks three places: the message boxes the recording
// application kept, the rows in the database, and the window's own lists. Every test starts from
// the rows that init() writes, changes them if it needs to, and only then calls open(), so that
// the window's first reading already finds the changed data. A confirmation for which no answer
// was queued lets the command go ahead; a test that wants a refusal queues IDNO before the click.
class TestShelfCommands : public QObject {
    Q_OBJECT
    ShelfWindowFixture f;

    // Creates the window with the three rights given and keeps it in the fixture, where the tests
    // reach it as f.window. By default all three are granted, so a test that names no rights sees
    // the command itself and not the rights warning.
    TfrmSpShelfAssign *open(const char *add = "Y", const char *edit = "Y", const char *del = "Y")
    {
        f.window = CreateSpShelfAssign(f.app.get());
        TGrantCtrl g;
        // Just three fields are set below; the rest of the structure must be zero and not stack
        // garbage.
        std::memset(&g, 0, sizeof g);
        g.AddRight = flag(add);
        g.EditRight = flag(edit);
        g.DeleteRight = flag(del);
        f.window->setGrant(GrantCopy(g));
        // Drops what was recorded while the window was being created, so that the texts a test
        // compares come from its own clicks alone.
        f.app->clear();
        return f.window;
    }
    QStringList bodyCodes() const { return f.bodyCodes(); }
    int count(const QString &sql) const { return f.count(sql); }

private slots:
    void init()
    {
        // Qt Test runs this before each test function and again before each data row, so deletions
        // in one row do not reach the next. Shelf A01 comes first and holds G1 and G2, A02 holds
        // G3; the tests count on that order. Important starts with PrintRpt 1 and PrtRptMode 0.
        QVERIFY(f.setUp(QStringLiteral("ZELCMD"), {importantRow(1, 0, 2),
                "insert into goods (incode, fname, snprc) values ('G1','可乐',2.5), ('G2','雪碧',3), ('G3','矿泉水',1)",
                "insert into shelf (ShelfCode, ShelfName) values ('A01','饮料一号'), ('A02','饮料二号')",
                "insert into shelfspdz (ShelfCode, InCode) values ('A01','G1'), ('A01','G2'), ('A02','G3')"}, QStringLiteral("Z01")));
    }
    void cleanup() { f.tearDown(); }

    // The rights test comes first: a denied right warns even where the list is empty.
    void rightsAreTestedFirst_data()
    {
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("del");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("emptyLists");
        // In the first three rows the shelf table is empty. A command that looked at its list
        // before the right would end without a word there, and the comparison with the warning
        // would fail.
        QTest::newRow("delete shelf, no delete right") << "Y" << "Y" << "" << "btnDelShelf" << true;
        QTest::newRow("remove all goods, no delete right") << "Y" << "Y" << "" << "dxButton1" << true;
        QTest::newRow("remove goods, no delete right") << "Y" << "Y" << "" << "btnDelSp" << true;
        // The flag is compared with the capital letter: 'y' is refused just as 'N' and the empty
        // flag are.
        QTest::newRow("edit shelf, lower-case y") << "Y" << "y" << "Y" << "btnEditShelf" << false;
        QTest::newRow("add shelf, N") << "N" << "Y" << "Y" << "btnAddShelf" << false;
        QTest::newRow("add goods, empty flag") << "" << "Y" << "Y" << "btnAddSp" << false;
    }
    void rightsAreTestedFirst()
    {
        QFETCH(QString, add);
        QFETCH(QString, edit);
        QFETCH(QString, del);
        QFETCH(QString, button);
        QFETCH(bool, emptyLists);
        if (emptyLists)
            f.db->exec("delete from shelf");
        // The byte arrays behind qPrintable live until the end of this statement, which is enough
        // because open() takes the characters out of them before it returns.
        open(qPrintable(add), qPrintable(edit), qPrintable(del));
        QTest::mouseClick(f.window->findChild<QPushButton *>(button), Qt::LeftButton);
        QCOMPARE(f.app->texts(), QStringList{QStringLiteral("该用户无此权限！")});
        QCOMPARE(f.app->boxes.at(0).style, (unsigned short)48);
    }

    void emptyListsEndCommandsSilently()
    {
        f.db->exec("delete from shelf");
        f.db->exec("delete from shelfspdz");
        // All rights are granted here, so the silence comes from the empty lists and cannot be a
        // rights check that stopped the command.
        open();
        for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{f.window->btnEditShelf, f.window->btnDelShelf,
                                                                          f.window->dxButton1, f.window->btnDelSp, f.window->TBtnPrint})
            QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(f.app->texts(), QStringList());
    }

    void deleteShelfRemovesGoodsAndShelfTogether()
    {
        open();
        // The refusal serves the first click only. Both shelves must still be there after it,
        // which shows that nothing is deleted before the question is answered.
        f.app->queueAnswer(plat::IDNO);
        QTest::mouseClick(f.window->btnDelShelf, Qt::LeftButton);
        QCOMPARE(f.app->texts(), QStringList{QStringLiteral("确定删除货架A01吗？")});
        QCOMPARE(count("select count(*) from shelf"), 2);

        QTest::mouseClick(f.window->btnDelShelf, Qt::LeftButton);
        // One question for each click makes two boxes; a third would be a failure message.
        QCOMPARE(f.app->boxes.size(), 2);
        QCOMPARE(count("select count(*) from shelf where ShelfCode='A01'"), 0);
        QCOMPARE(count("select count(*) from shelfspdz where ShelfCode='A01'"), 0);
        // A02 is the shelf left, and it has become the current one without any step by the test.
        QCOMPARE(f.window->QueryShelf->recordCount(), 1);
        QVERIFY(!f.window->QueryShelf->updatesPending());
        QCOMPARE(bodyCodes(), QStringList{QStringLiteral("G3")}); // the next shelf's goods
    }

    // When the shelf's own delete fails, the goods rows are back after the roll back.
    void deleteShelfFailureRollsBack()
    {
        // The trigger refuses deletes on shelf but not on shelfspdz, so the goods rows have no
        // protection of their own: the two rows counted below depend on the transaction.
        f.db->exec("create trigger keep_shelf before delete on shelf begin select raise(abort, 'shelf is locked'); end");
        open();
        QTest::mouseClick(f.window->btnDelShelf, Qt::LeftButton);
        // Box 0 is the question and box 1 the failure message. The size is compared first because
        // a failed QCOMPARE leaves the test before at(1) could go out of range.
        QCOMPARE(f.app->boxes.size(), 2);
        QVERIFY2(f.app->boxes.at(1).text.startsWith(QStringLiteral("操作失败！")), qPrintable(f.app->boxes.at(1).text));
        QVERIFY(f.app->boxes.at(1).text.contains(QStringLiteral("shelf is locked")));
        QCOMPARE(f.app->boxes.at(1).style, (unsigned short)16);
        QCOMPARE(count("select count(*) from shelfspdz where ShelfCode='A01'"), 2);
        QCOMPARE(count("select count(*) from shelf"), 2);
        // Nothing of the failed delete stays queued: the shelf is back, current, with its goods.
        QCOMPARE(f.window->QueryShelf->recordCount(), 2);
        QVERIFY(!f.window->QueryShelf->updatesPending());
        QCOMPARE(f.window->shelfRegister()->currentShelfCode(), QStringLiteral("A01"));
        QCOMPARE(bodyCodes(), (QStringList{"G1", "G2"}));
        // The next save on the shelves list sends nothing of it.
        f.db->exec("drop trigger keep_shelf");
        // Row 1 is A02, so the edit does not touch A01. The trigger is gone by now: a delete of
        // A01 still waiting in the list would succeed with this save, and the count of shelves
        // would be 1 and not 2.
        f.window->QueryShelf->moveTo(1);
        f.window->shelfRegister()->beginEditShelf();
        f.window->QueryShelf->setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("饮料二号（改）"));
        f.window->shelfRegister()->saveShelf();
        QCOMPARE(count("select count(*) from shelf"), 2);
        QCOMPARE(count("select count(*) from shelfspdz where ShelfCode='A01'"), 2);
    }

    void removeOneGoods()
    {
        open();
        // Rows count from 0, so this is G2. The question has to name it, and G1 has to be the one
        // left, which shows that the command follows the current row and not the first.
        f.window->QueryBody->moveTo(1);
        QTest::mouseClick(f.window->btnDelSp, Qt::LeftButton);
        QCOMPARE(f.app->texts(), QStringList{QStringLiteral("确定从该货架删除商品G2吗？")});
        QCOMPARE(count("select count(*) from shelfspdz where ShelfCode='A01'"), 1);
        QCOMPARE(bodyCodes(), QStringList{QStringLiteral("G1")});
        QVERIFY(!f.window->QueryBody->updatesPending());
    }

    // The goods grid is read again: it shows the shelf empty, as the database holds it.
    void removeAllGoodsOfTheShelf()
    {
        open();
        QTest::mouseClick(f.window->dxButton1, Qt::LeftButton);
        QCOMPARE(f.app->texts(), QStringList{QStringLiteral("确定删除货架A01的所有商品吗？")});
        // The database and the grid's list are checked apart, since rows deleted by a statement
        // could still stand in a list that was not read again.
        QCOMPARE(count("select count(*) from shelfspdz where ShelfCode='A01'"), 0);
        QCOMPARE(count("select count(*) from shelf"), 2);
        QCOMPARE(bodyCodes(), QStringList());
        // "删除商品" now has nothing to remove, and says nothing.
        f.app->clear();
        QTest::mouseClick(f.window->btnDelSp, Qt::LeftButton);
        QCOMPARE(f.app->texts(), QStringList());
    }

    void printDoesNothingWithoutAPrintKind_data()
    {
        QTest::addColumn<int>("printRpt");
        QTest::addColumn<int>("mode");
        // Each row changes one of the two values that init() sets: the first turns the mode from 0
        // to 3 with printing still on, the second turns PrintRpt from 1 to 0 and leaves the mode
        // at 0.
        QTest::newRow("PrtRptMode 3") << 1 << 3;
        QTest::newRow("printing off") << 0 << 0;
    }
    void printDoesNothingWithoutAPrintKind()
    {
        QFETCH(int, printRpt);
        QFETCH(int, mode);
        f.db->exec(QStringLiteral("update Important set PrintRpt = %1, PrtRptMode = %2").arg(printRpt).arg(mode));
        open();
        QTest::mouseClick(f.window->TBtnPrint, Qt::LeftButton);
        QCOMPARE(f.app->texts(), QStringList());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // What the window's report prints until a template of it is designed: the current shelf
    // above the table of its goods. Designed and saved unchanged, the template is the window's
    // own layout; the report library lays it out over the window's lists as it prints them.
    void reportPrintsTheCurrentShelfAndItsGoods()
    {
        open();
        QString designer;
        // Both steps have to be in place before the dialogs they serve, because a modal dialog
        // holds up the code that opened it. The second is set from inside the first, just before
        // the OK click that leads on to the designer; the chooser is handed over because it is
        // still the active modal window at that moment. If the inner step does not run, designer
        // stays empty and the comparison of titles below fails.
        onNextModal([&](QWidget *chooser) {
            onNextModal([&](QWidget *next) {
                designer = next->windowTitle();
                auto *save = next->findChild<QPushButton *>(QStringLiteral("btnSave"));
                QVERIFY(save);
                QTest::mouseClick(save, Qt::LeftButton);
            }, chooser);
            auto *ok = chooser->findChild<QPushButton *>(QStringLiteral("dxButton1"));
            QVERIFY(ok);
            QTest::mouseClick(ok, Qt::LeftButton); // the first design name, selected on show
        });
        commands::Design(*f.window);
        QCOMPARE(designer, QStringLiteral("报表设计 - 货架商品对照-1"));
        // The store is opened on the database of the fixture's connection, and the name is the one
        // in the designer's title. The value must be there before the renderer dereferences it.
        const auto report = quarrin::TemplateStore(f.connection->databaseName()).load(QStringLiteral("货架商品对照-1"));
        QVERIFY(report.has_value());

        const quarrin::ReportRenderer renderer(*report, f.window->QueryShelf, f.window->QueryBody);
        const quarrin::ReportLayout layout = renderer.layout(quarrin::ReportRenderer::pageLayout(*report));
        QCOMPARE(layout.pages.size(), 1);
        const quarrin::ReportPage &page = layout.pages.first();
        using Kind = quarrin::ReportItem::Kind;
        QCOMPARE(page.texts(Kind::Title), QStringList{QStringLiteral("货架商品对照")});
        // Shelf type, department and person in charge were not filled by init(), so their labels
        // stand with nothing after them.
        QCOMPARE(page.texts(Kind::HeaderField),
                 (QStringList{"货架编号：A01", "货架名称：饮料一号", "货架类型：", "所属部门：", "负责人："}));
        QCOMPARE(page.texts(Kind::ColumnTitle), (QStringList{"商品编码", "商品名称", "商品条码", "规格", "零售价"}));
        // Cells run row by row, five to each goods, in the order of the column titles. Barcode and
        // specification are empty, and the stored prices 2.5 and 3 print as 2.50 and 3.00. G3 is
        // missing because it belongs to A02.
        QCOMPARE(page.texts(Kind::Cell), (QStringList{"G1", "可乐", "", "", "2.50", "G2", "雪碧", "", "", "3.00"}));
        QCOMPARE(f.app->texts(), QStringList());
    }

    // The dialogs open over the window and work on its current shelf.
    void dialogsOpenWithTheCurrentShelf_data()
    {
        QTest::addColumn<bool>("withShelves");
        QTest::addColumn<QString>("code");
        QTest::newRow("current shelf") << true << "A01";
        QTest::newRow("no shelf") << false << "";
    }
    void dialogsOpenWithTheCurrentShelf()
    {
        QFETCH(bool, withShelves);
        if (!withShelves)
            f.db->exec("delete from shelf");
        open();
        QString shown;
        QString editorCaption;
        // The timer is set before the click because the click does not return while the dialog is
        // open; the step runs in the dialog's own event loop, reads the code and closes it.
        QTimer::singleShot(0, [&] {
            if (auto *d = qobject_cast<TfrmAddShelfSp *>(QApplication::activeModalWidget())) {
                shown = d->edtShelfCode->text();
                d->reject();
            }
        });
        QTest::mouseClick(f.window->btnAddSp, Qt::LeftButton);
        // QTEST compares with the "code" column of the current row: A01, or the empty text when
        // there is no shelf.
        QTEST(shown, "code");
        // A single-shot timer fires once, so the second dialog needs a step of its own, set after
        // the first dialog has closed.
        QTimer::singleShot(0, [&] {
            if (auto *d = qobject_cast<TfrmAddShelf *>(QApplication::activeModalWidget())) {
                editorCaption = d->windowTitle();
                d->reject();
            }
        });
        QTest::mouseClick(f.window->btnAddShelf, Qt::LeftButton);
        QCOMPARE(editorCaption, QStringLiteral("增加货架"));
        QVERIFY(!f.window->QueryShelf->updatesPending()); // the unsaved new row went with the dialog
    }

    // With neither grid focused the grid tools have no grid to work on.
    void gridToolsNeedAFocusedGrid()
    {
        open();
        // A button takes the focus, which leaves both grids without it whatever the window focused
        // when it was created.
        f.window->btnAddShelf->setFocus();
        for (QToolButton *b : {f.window->TBtnPoint, f.window->TBtnFilter, f.window->TBtnSet})
            QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(f.app->texts(), QStringList());
        QVERIFY(!QApplication::activeModalWidget());
        // The count of 0 shows that the tools ended before the library was loaded, not merely that
        // they showed no message.
        QCOMPARE(plat::Library::loadCount(QStringLiteral("Brenlo.dll")), 0);
    }
};

// The Q_OBJECT class is declared in this source file and not in a header, so the moc output has to
// be included after it; without that line its meta-object is not linked in.
QTEST_MAIN(TestShelfCommands)
#include "tst_shelf_commands.moc"
