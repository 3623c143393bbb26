// "撤销&U" in the shelf–goods window: the button, Ctrl+Z and Alt+U, the tool tip that names the
// change, the question, the rights, the history menu and the hint panel.

#include "host_link/current_application.h"
#include "host_link/host_share_block.h"
#include "platform/data_list.h"
#include "platform/db_grid.h"
#include "recording_application.h"
#include "shelf/shelf_commands.h"
#include "shelf/shelf_register.h"
#include "shelf/sp_shelf_assign.h"
#include "shelf_window_fixture.h"
#include "test_schema.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstring>

using namespace testing_support;
using namespace vorbel;

namespace {
TRightFlag flag(const QString &text)
{
    return text.isEmpty() ? TRightFlag{0, 0} : TRightFlag{1, text.at(0).toLatin1()};
}
} // namespace

class TestUndoWindow : public QObject {
    Q_OBJECT
    ShelfWindowFixture f;

    TfrmSpShelfAssign *open(const QString &add = "Y", const QString &del = "Y")
    {
        f.window = CreateSpShelfAssign(f.app.get());
        setFrmSpShelfAssign(f.window);
        TGrantCtrl g;
        std::memset(&g, 0, sizeof g);
        g.AddRight = flag(add);
        g.EditRight = flag("Y");
        g.DeleteRight = flag(del);
        f.window->setGrant(GrantCopy(g));
        f.app->clear();
        return f.window;
    }
    int count(const QString &sql) const { return f.count(sql); }
    void pressCtrlZ() { QTest::keyClick(f.window->DBGrid2, Qt::Key_Z, Qt::ControlModifier); }
    // A shelf check's fix of A01 (what it did: "remove" G2, "add" G3 leaving it on A02 too,
    // "move" G3 from A02), recorded through the register as the differences dialog makes it.
    void fixA01(const QString &what)
    {
        const QStringList parts = what.split(QLatin1Char(' '));
        ShelfCheckFix fix;
        fix.shelfCode = QStringLiteral("A01");
        fix.expected = QStringList{"6901234567890", "G2"};
        if (parts.contains(QLatin1String("remove")))
            fix.remove << QStringLiteral("G2");
        if (parts.contains(QLatin1String("add")) || parts.contains(QLatin1String("move")))
            fix.add << QStringLiteral("G3");
        if (parts.contains(QLatin1String("move"))) {
            fix.move << QStringLiteral("G3");
            fix.moveRows << QStringLiteral("A02|G3");
        }
        f.window->shelfRegister()->fixShelfCheck(fix);
    }
    QString goodsRows() const
    {
        QStringList rows;
        for (const char *shelf : {"A01", "A02"})
            for (const char *goods : {"6901234567890", "G2", "G3"})
                if (count(QStringLiteral("select count(*) from shelfspdz where ShelfCode='%1' and InCode='%2'").arg(shelf, goods)))
                    rows << QStringLiteral("%1|%2").arg(shelf, goods);
        return rows.join(QLatin1Char(' '));
    }

private slots:
    void init()
    {
        QVERIFY(f.setUp(QStringLiteral("ZELUNDO"), {importantRow(1, 0, 2),
                "insert into goods (incode, fname, snprc) values ('6901234567890','可乐',2.5), ('G2','雪碧',3), ('G3','矿泉水',1)",
                "insert into shelf (ShelfCode, ShelfName) values ('A01','饮料一号'), ('A02','饮料二号')",
                "insert into shelfspdz (ShelfCode, InCode) values ('A01','6901234567890'), ('A01','G2'), ('A02','G3')"}));
    }
    void cleanup() { f.tearDown(); }

    // Nothing to undo at first; after "删除商品" the tool tip names the change, Ctrl+Z asks and
    // undoes it, the hint panel says so, and there is nothing to undo again.
    void undoTheLastRemoval()
    {
        open();
        QCOMPARE(f.window->TBtnUndo->text(), QStringLiteral("撤销&U"));
        QVERIFY(!f.window->TBtnUndo->isEnabled());
        QCOMPARE(f.window->TBtnUndo->toolTip(), QStringLiteral("没有可撤销的操作"));
        QTest::mouseClick(f.window->btnDelSp, Qt::LeftButton);
        QCOMPARE(count("select count(*) from shelfspdz where ShelfCode='A01'"), 1);
        QVERIFY(f.window->TBtnUndo->isEnabled());
        QCOMPARE(f.window->TBtnUndo->toolTip(), QStringLiteral("撤销：从货架A01删除商品6901234567890"));

        f.app->clear();
        f.app->queueAnswer(plat::IDNO);
        pressCtrlZ();
        QCOMPARE(f.app->texts(), QStringList{QStringLiteral("确定撤销“从货架A01删除商品6901234567890”吗？")});
        QCOMPARE(count("select count(*) from shelfspdz where ShelfCode='A01'"), 1); // No: nothing undone
        QVERIFY(f.window->TBtnUndo->isEnabled());

        pressCtrlZ();
        QCOMPARE(count("select count(*) from shelfspdz where ShelfCode='A01'"), 2);
        QCOMPARE(f.bodyCodes(), (QStringList{"6901234567890", "G2"}));
        QCOMPARE(f.window->shelfRegister()->currentGoodsCode(), QStringLiteral("6901234567890"));
        QCOMPARE(f.window->hintText(), QStringLiteral("已撤销：从货架A01删除商品6901234567890"));
        QVERIFY(!f.window->TBtnUndo->isEnabled());
        QCOMPARE(f.window->TBtnUndo->toolTip(), QStringLiteral("没有可撤销的操作"));
    }

    // Undoing needs the right the change needed; a denied right undoes nothing.
    void undoNeedsTheChangesRight_data()
    {
        QTest::addColumn<bool>("removal");
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("del");
        QTest::addColumn<bool>("undone");
        QTest::newRow("removal, delete right") << true << "" << "Y" << true;
        QTest::newRow("removal, no delete right") << true << "Y" << "" << false;
        QTest::newRow("removal, lower-case y") << true << "Y" << "y" << false;
        QTest::newRow("add, add right") << false << "Y" << "" << true;
        QTest::newRow("add, no add right") << false << "N" << "Y" << false;
    }
    void undoNeedsTheChangesRight()
    {
        QFETCH(bool, removal);
        QFETCH(QString, add);
        QFETCH(QString, del);
        QFETCH(bool, undone);
        open(add, del);
        // The change made while the right was there (through the register, as the command would).
        if (removal)
            f.window->shelfRegister()->removeGoods();
        else
            f.window->shelfRegister()->addGoods(QStringLiteral("A01"), {GoodsToAdd{QStringLiteral("G3"), {}, {}, {}, {}}});
        const int held = count("select count(*) from shelfspdz where ShelfCode='A01'");
        QTest::mouseClick(f.window->TBtnUndo, Qt::LeftButton);
        if (undone) {
            QCOMPARE(count("select count(*) from shelfspdz where ShelfCode='A01'"), 2);
            QCOMPARE(f.app->boxes.size(), 1); // the question only
        } else {
            QCOMPARE(f.app->texts(), QStringList{QStringLiteral("该用户无此权限！")});
            QCOMPARE(count("select count(*) from shelfspdz where ShelfCode='A01'"), held);
            QVERIFY(f.window->TBtnUndo->isEnabled()); // still there to undo with the right
        }
    }

    // The fix of a check is one change: its tool tip, the question, Ctrl+Z, and the hint; the
    // goods are back on the shelves they came from.
    void undoTheCheckFix()
    {
        open();
        const QString before = goodsRows();
        fixA01(QStringLiteral("remove move"));
        QCOMPARE(goodsRows(), QStringLiteral("A01|6901234567890 A01|G3"));
        QCOMPARE(f.window->TBtnUndo->toolTip(), QStringLiteral("撤销：按盘点结果修改货架A01"));
        f.app->clear();
        pressCtrlZ();
        QCOMPARE(f.app->texts(), QStringList{QStringLiteral("确定撤销“按盘点结果修改货架A01”吗？")});
        QCOMPARE(goodsRows(), before);
        QCOMPARE(f.bodyCodes(), (QStringList{"6901234567890", "G2"}));
        QCOMPARE(f.window->hintText(), QStringLiteral("已撤销：按盘点结果修改货架A01"));
        QVERIFY(!f.window->TBtnUndo->isEnabled());
    }

    // Undoing a fix needs every right the fix needed: the delete right when it took goods off
    // the shelf, the add right when it put goods on it or moved them there.
    void undoOfACheckFixNeedsItsRights_data()
    {
        QTest::addColumn<QString>("fix");
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("del");
        QTest::addColumn<bool>("undone");
        QTest::newRow("removal and move, both rights") << "remove move" << "Y" << "Y" << true;
        QTest::newRow("removal and move, no delete right") << "remove move" << "Y" << "" << false;
        QTest::newRow("removal and move, no add right") << "remove move" << "" << "Y" << false;
        QTest::newRow("removal and move, neither right") << "remove move" << "N" << "N" << false;
        QTest::newRow("removal, delete right") << "remove" << "" << "Y" << true;
        QTest::newRow("removal, no delete right") << "remove" << "Y" << "y" << false;
        QTest::newRow("addition, add right") << "add" << "Y" << "" << true;
        QTest::newRow("move, add right") << "move" << "Y" << "" << true;
        QTest::newRow("move, lower-case y") << "move" << "y" << "Y" << false;
    }
    void undoOfACheckFixNeedsItsRights()
    {
        QFETCH(QString, fix);
        QFETCH(QString, add);
        QFETCH(QString, del);
        QFETCH(bool, undone);
        open(add, del);
        const QString before = goodsRows();
        fixA01(fix);
        const QString fixed = goodsRows();
        QVERIFY(fixed != before);
        f.window->DBGrid2->setFocus();
        pressCtrlZ();
        if (undone) {
            QCOMPARE(f.app->texts(), QStringList{QStringLiteral("确定撤销“按盘点结果修改货架A01”吗？")});
            QCOMPARE(goodsRows(), before);
        } else {
            QCOMPARE(f.app->texts(), QStringList{QStringLiteral("该用户无此权限！")}); // told once
            QCOMPARE(goodsRows(), fixed);
            QVERIFY(f.window->TBtnUndo->isEnabled()); // still there to undo with the rights
        }
    }

    // The menu lists the history newest first; choosing an older change undoes it and every
    // change after it, after one question that lists them. Alt+U undoes the newest.
    void historyMenu()
    {
        open();
        QTest::mouseClick(f.window->btnDelSp, Qt::LeftButton);      // 6901234567890
        QTest::mouseClick(f.window->dxButton1, Qt::LeftButton);     // all of A01
        f.window->QueryShelf->moveTo(1);
        QTest::mouseClick(f.window->btnDelShelf, Qt::LeftButton);   // A02
        QCOMPARE(count("select count(*) from shelfspdz"), 0);
        QStringList items;
        for (QAction *a : f.window->UndoMenu->actions())
            items << a->text();
        QCOMPARE(items, (QStringList{"删除货架A02", "删除货架A01的所有商品", "从货架A01删除商品6901234567890"}));

        f.app->clear();
        f.window->UndoMenu->actions().at(1)->trigger();
        QTRY_COMPARE(f.app->texts(), QStringList{QStringLiteral("确定撤销最近的2项操作吗？")});
        QCOMPARE(f.app->boxes.first().details, QStringLiteral("删除货架A02\n删除货架A01的所有商品"));
        QCOMPARE(count("select count(*) from shelf"), 2);
        QCOMPARE(count("select count(*) from shelfspdz"), 2); // A02's G3 and A01's G2
        QCOMPARE(f.window->UndoMenu->actions().size(), 1);

        f.app->clear();
        QTest::keyClick(f.window->DBGrid1, Qt::Key_U, Qt::AltModifier);
        QCOMPARE(f.app->boxes.size(), 1);
        QCOMPARE(count("select count(*) from shelfspdz"), 3);
        QVERIFY(f.window->UndoMenu->actions().isEmpty());
    }

    // "删除商品" on a row another workstation removed meanwhile: told as gone (the refusal's
    // first line as any), nothing else removed, the list as the database holds it, nothing
    // to undo.
    void removingAGoodsGoneMeanwhile()
    {
        open();
        f.window->QueryBody->moveTo(1); // G2
        f.db->exec("delete from shelfspdz where ShelfCode='A01' and InCode='G2'");
        QTest::mouseClick(f.window->btnDelSp, Qt::LeftButton);
        QCOMPARE(f.app->boxes.size(), 2);
        QCOMPARE(f.app->boxes.at(1).text, QStringLiteral("该记录已被其他用户修改或删除！\n商品G2已不在货架A01上：已被其他用户删除。"));
        QCOMPARE(f.app->boxes.at(1).style, (unsigned short)48);
        QCOMPARE(f.bodyCodes(), QStringList{"6901234567890"});
        QVERIFY(!f.window->QueryBody->updatesPending());
        QVERIFY(!f.window->TBtnUndo->isEnabled());
    }

    // A refused undo is told in a warning box with what changed; the change leaves the menu.
    void refusedUndoIsTold()
    {
        open();
        QTest::mouseClick(f.window->btnDelSp, Qt::LeftButton);
        f.db->exec("insert into shelfspdz (ShelfCode, InCode) values ('A01','6901234567890')");
        f.app->clear();
        pressCtrlZ();
        QCOMPARE(f.app->boxes.size(), 2);
        QCOMPARE(f.app->boxes.at(1).text, QStringLiteral("不能撤销“从货架A01删除商品6901234567890”，此后数据已被修改："
                                                          "商品6901234567890已重新放到货架A01上。"));
        QCOMPARE(f.app->boxes.at(1).style, (unsigned short)48);
        QVERIFY(!f.window->TBtnUndo->isEnabled());
        QCOMPARE(f.bodyCodes(), (QStringList{"6901234567890", "G2"})); // as the database holds it
    }
};

QTEST_MAIN(TestUndoWindow)
#include "tst_undo_window.moc"
