// The add-goods dialog over the goods list of a real shelf–goods window: layout and keys, the
// shelf test, the search through the query-condition dialog, adding the selected goods in one
// transaction each time, cancel, the shelf picker, and a window that goes away under the dialog.

#include "dialog_fixture.h"

#include "framework/query_pas.h"
#include "platform/db_grid.h"
#include "platform/library_loader.h"
#include "framework/list_status.h"
#include "shelf/add_shelf_sp.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>

using namespace testing_support;
using namespace vorbel;

class TestAddShelfSp : public QObject {
    Q_OBJECT
    DialogFixture f;
    std::unique_ptr<TfrmAddShelfSp> dialog;

    TfrmAddShelfSp *openDialog(const QString &shelfCode, TfrmSpShelfAssign *on = nullptr)
    {
        dialog = std::make_unique<TfrmAddShelfSp>((on ? on : f.window.data())->shelfRegister());
        dialog->TargetShelfCode = shelfCode;
        dialog->show();
        if (!activate(dialog.get()))
            qWarning("the dialog did not become active");
        return dialog.get();
    }
    // "查询&Q" with the condition dialog answered: "查询全部", the sort item, "执行&E"; or
    // "取消&C" there when `sortItem` is null. False when the condition dialog did not come.
    bool search(const char *sortItem = "商品编码")
    {
        bool driven = false;
        whenModal<TfrmQueryPAS>(
            [sortItem](TfrmQueryPAS *d) {
                if (!sortItem) {
                    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("BitBtn2")), Qt::LeftButton);
                    return;
                }
                auto *all = d->findChild<QCheckBox *>(QStringLiteral("chkBoxAll"));
                auto *sort = d->findChild<QComboBox *>(QStringLiteral("ComboBoxIndex"));
                auto *execute = d->findChild<QPushButton *>(QStringLiteral("BitBtn1"));
                if (!all || !sort || !execute)
                    return;
                QTest::mouseClick(all, Qt::LeftButton);
                sort->setCurrentIndex(sort->findText(QString::fromUtf8(sortItem)));
                QTest::mouseClick(execute, Qt::LeftButton);
            },
            &driven);
        QTest::mouseClick(dialog->dxButton3, Qt::LeftButton);
        // The offscreen platform does not hand the activation back when a modal dialog closes.
        if (!activate(dialog.get()))
            qWarning("the dialog did not become active again");
        return driven;
    }
    QStringList found() const
    {
        QStringList codes;
        for (int r = 0; r < dialog->Query1->recordCount(); ++r)
            codes << dialog->Query1->fieldValue(r, QStringLiteral("incode")).toString();
        return codes;
    }
    // Ctrl+clicks the rows of these goods, in this order.
    void select(const QStringList &codes)
    {
        const QStringList all = found();
        for (const QString &code : codes) {
            const int row = int(all.indexOf(code));
            QVERIFY2(row >= 0, qPrintable(code));
            const QRect cell = dialog->DBGridEh1->visualRect(dialog->DBGridEh1->model()->index(row, 0));
            QTest::mouseClick(dialog->DBGridEh1->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
        }
        QCOMPARE(dialog->DBGridEh1->selectedRowsInOrder().size(), codes.size());
    }
    void add() { QTest::mouseClick(dialog->dxButton1, Qt::LeftButton); }
    QString confirmation(const QString &code) const { return QStringLiteral("确定将下列商品添加到货架上") + code + QStringLiteral("吗？"); }
    static bool brenloAvailable()
    {
        plat::Library library;
        const bool loaded = library.load(QStringLiteral("Brenlo.dll"));
        library.free();
        return loaded;
    }

private slots:
    void init()
    {
        QVERIFY(f.setUp(QStringLiteral("ZELADDSP")));
        // The sort items of the condition dialog: a good one and one naming no column.
        f.db->exec("insert into querycs (Item, ItemIndex, ItemName, FieldName, Fieldtype, Mark) values "
                   "('goods', 1, '商品编码', 'incode', 'C', '1'), ('goods', 2, '坏列', 'nosuchcol', 'C', '1')");
        f.window = f.openWindow();
        f.app->clear();
    }
    void cleanup()
    {
        dialog.reset();
        f.tearDown();
    }

    void layout()
    {
        openDialog(QStringLiteral("A01"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("增加商品"));
        // The designed size is the least; the dialog can be resized and maximised.
        QCOMPARE(dialog->minimumSize(), QSize(572, 325));
        QVERIFY(dialog->maximumSize().width() > 2000);
        QVERIFY(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(!(dialog->windowFlags() & Qt::WindowMinimizeButtonHint));
        QCOMPARE(dialog->font().pixelSize(), 14);
        // Centred over the host's main window.
        QCOMPARE(dialog->frameGeometry().center(), f.main->frameGeometry().center());
        // First opened, every column shows, 规格 and 零售价 with the rest; the
        // goods grid and the buttons follow the dialog's size.
        f.db->exec("insert into goods (incode, barcode, fname, specs, snprc) values "
                   "('1300000000310','6910280000017','农夫山泉纯净水1.5L','500ml*15',1234.5)");
        QVERIFY(search());
        plat::DbGrid *grid = dialog->DBGridEh1;
        QTRY_VERIFY(grid->columnWidth(0) > 69); // the codes fitted
        const int last = grid->model()->columnCount() - 1;
        QVERIFY2(grid->columnViewportPosition(last) + grid->columnWidth(last) <= grid->viewport()->width(),
                 qPrintable(QString::number(grid->columnViewportPosition(last) + grid->columnWidth(last))));
        const QSize grown = dialog->size() - QSize(572, 325);
        QCOMPARE(grid->geometry(), QRect(24, 43, 524 + grown.width(), 236 + grown.height()));
        QCOMPARE(dialog->dxButton2->pos(), QPoint(474 + grown.width(), 290 + grown.height()));
        // At the designed size, everything is where it was designed.
        dialog->resize(572, 325);
        QCOMPARE(dialog->edtShelfCode->geometry(), QRect(90, 15, 181, 22));
        QCOMPARE(dialog->btnSelDept->geometry(), QRect(244, 16, 25, 20));
        QCOMPARE(dialog->btnSelDept->text(), QStringLiteral("┅"));
        QCOMPARE(dialog->btnSelDept->focusPolicy(), Qt::NoFocus);
        QCOMPARE(dialog->DBGridEh1->geometry(), QRect(24, 43, 524, 236));
        QCOMPARE(dialog->dxButton3->pos(), QPoint(298, 290));
        QCOMPARE(dialog->dxButton1->pos(), QPoint(386, 290));
        QCOMPARE(dialog->dxButton2->pos(), QPoint(474, 290));
        QCOMPARE(dialog->dxButton3->text(), QStringLiteral("查询&Q"));
        QCOMPARE(dialog->dxButton1->text(), QStringLiteral("增加&A"));
        QCOMPARE(dialog->dxButton2->text(), QStringLiteral("取消&C"));
        QCOMPARE(dialog->lblShelfCode->pos(), QPoint(25, 20));
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(dialog->edtShelfCode);
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("货架编号:"));

        QStringList fields, titles;
        QList<int> widths;
        for (const auto &c : dialog->DBGridEh1->columns()) {
            fields << c.field;
            titles << c.title;
            widths << c.width;
        }
        QCOMPARE(fields, (QStringList{"incode", "barcode", "fname", "specs", "snprc"}));
        QCOMPARE(titles, (QStringList{"商品编码", "商品条码", "商品名称", "规格", "零售价"}));
        QCOMPARE(widths, (QList<int>{69, 99, 0, 43, 62}));
        QVERIFY(dialog->DBGridEh1->isReadOnly());
        QVERIFY(dialog->DBGridEh1->isMultiSelect());
        QCOMPARE(dialog->DBGridEh1->selectionBehavior(), QAbstractItemView::SelectRows);
    }

    void beforeTheFirstSearch()
    {
        openDialog(QStringLiteral("A01"));
        // No search yet: no rows, and the initial statement was never run.
        QVERIFY(!dialog->Query1->isOpen());
        QCOMPARE(dialog->edtShelfCode->text(), QStringLiteral("A01"));
        QCOMPARE(QApplication::focusWidget(), dialog->edtShelfCode);
    }

    void focusOrder_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Tab") << int(Qt::Key_Tab);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void focusOrder()
    {
        QFETCH(int, key);
        openDialog(QStringLiteral("A01"));
        QVERIFY(search());
        dialog->edtShelfCode->setFocus();
        const int current = dialog->Query1->currentRow();
        // The goods-list buttons come after the dialog's own controls.
        for (QWidget *next : QList<QWidget *>{dialog->DBGridEh1, dialog->dxButton3, dialog->dxButton1,
                                              dialog->dxButton2, dialog->btnPaste, dialog->btnImport,
                                              dialog->btnExport, dialog->edtShelfCode}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // Enter in the grid moves on: it neither moves the row nor presses anything.
        QCOMPARE(dialog->Query1->currentRow(), current);
        QVERIFY(dialog->isVisible());
        QVERIFY2(f.app->boxes.isEmpty(), qPrintable(f.app->texts().join('|')));
    }

    // Leaving the box tests the shelf: an empty box (a window without shelves) or an unknown
    // code is reported and the focus goes back.
    void shelfTestOnExit_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("wrong");
        QTest::newRow("empty") << "" << int(Qt::Key_Tab) << true;
        QTest::newRow("unknown, Enter") << "Z9" << int(Qt::Key_Return) << true;
        QTest::newRow("known in other case") << "b01" << int(Qt::Key_Return) << false;
    }
    void shelfTestOnExit()
    {
        QFETCH(QString, code);
        QFETCH(int, key);
        QFETCH(bool, wrong);
        openDialog(code);
        QTest::keyClick(dialog->edtShelfCode, Qt::Key(key));
        QCOMPARE(f.app->texts(), wrong ? QStringList{"请输入正确的货架编号！"} : QStringList());
        if (wrong)
            QCOMPARE(f.app->boxes.first().style, quint16(64));
        QCOMPARE(QApplication::focusWidget(), wrong ? static_cast<QWidget *>(dialog->edtShelfCode)
                                                    : static_cast<QWidget *>(dialog->DBGridEh1));
    }

    // Blanks at either end of the shelf code are undone as typed.
    void codeIsTrimmed()
    {
        openDialog(QString());
        QTest::keyClicks(dialog->edtShelfCode, QStringLiteral(" A0"));
        QTest::keyClicks(dialog->edtShelfCode, QStringLiteral("2 "));
        QCOMPARE(dialog->edtShelfCode->text(), QStringLiteral("A02"));
    }

    // The shelf-code box takes no more than the column holds: 50 bytes of the code page, a
    // Chinese character counting two, and never half a character.
    void shelfBoxTakesWhatTheColumnHolds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("ASCII") << QString(60, QLatin1Char('A')) << QString(50, QLatin1Char('A'));
        QTest::newRow("Chinese") << QString(30, QChar(0x8D27)) << QString(25, QChar(0x8D27));
        QTest::newRow("mixed, the last character would not fit")
            << QString(24, QChar(0x8D27)) + QStringLiteral("a") + QChar(0x67B6) << QString(24, QChar(0x8D27)) + QStringLiteral("a");
    }
    void shelfBoxTakesWhatTheColumnHolds()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        openDialog(QString());
        typeText(dialog->edtShelfCode, typed);
        QCOMPARE(dialog->edtShelfCode->text(), kept);
    }

    // With no condition: the goods not yet on the shelf in the box, and their number.
    void searchWithoutCondition()
    {
        openDialog(QStringLiteral("A01"));
        QVERIFY(search());
        QCOMPARE(dialog->Query1->sql(), ShelfRegister::kGoodsSelect + QStringLiteral(" order by incode asc "));
        QCOMPARE(found(), (QStringList{"G3", "G4", "G5"}));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("增加商品(记录数:3)"));
        QCOMPARE(dialog->Query1->displayText(2, QStringLiteral("snprc")), QStringLiteral("1,234.50"));
        QCOMPARE(dialog->Query1->fieldValue(2, QStringLiteral("fname")).toString(), QStringLiteral("绿茶"));
        QVERIFY(dialog->DBGridEh1->selectedRowsInOrder().isEmpty()); // the current row is no selection
        QVERIFY(f.app->boxes.isEmpty());

        // Another shelf: its own goods go, the caption counts again.
        dialog->edtShelfCode->setFocus();
        dialog->edtShelfCode->selectAll();
        QTest::keyClicks(dialog->edtShelfCode, QStringLiteral("A02"));
        QVERIFY(search());
        QCOMPARE(found(), (QStringList{"G1", "G2", "G4", "G5"}));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("增加商品(记录数:4)"));

        // A cancelled condition dialog leaves the goods found and the caption alone.
        QVERIFY(search(nullptr));
        QCOMPARE(found(), (QStringList{"G1", "G2", "G4", "G5"}));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("增加商品(记录数:4)"));
    }

    // A condition that the server rejects: "查询条件有误！" with its message, the grid empty,
    // the caption as it was.
    void rejectedCondition()
    {
        openDialog(QStringLiteral("A01"));
        QVERIFY(search());
        QVERIFY(search("坏列"));
        const QString expected = DialogFixture::failureOf(
            ShelfRegister::kGoodsSelect + QStringLiteral(" order by nosuchcol asc "), {{"shelfcode", "A01"}}, true);
        QCOMPARE(f.app->texts(), QStringList{QStringLiteral("查询条件有误！") + expected});
        QCOMPARE(f.app->boxes.first().style, quint16(16));
        QVERIFY(!dialog->Query1->isOpen());
        QCOMPARE(dialog->DBGridEh1->model()->rowCount(), 0);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("增加商品(记录数:3)"));
        // Nothing to add now.
        f.app->clear();
        add();
        QCOMPARE(f.app->texts(), QStringList{"请选择商品！"});
    }

    // Three selected, one of them on the shelf already (another user put it there after the
    // search): two rows, in the order of selection; a second press adds none and says nothing.
    void addsTheSelectedGoodsNotOnTheShelf()
    {
        openDialog(QStringLiteral("A02"));
        QVERIFY(search());
        QCOMPARE(found(), (QStringList{"G1", "G2", "G4", "G5"}));
        f.db->exec("insert into shelfspdz (ShelfCode, InCode) values ('A02','G1')");
        select({"G4", "G1", "G2"});
        QTRY_COMPARE(dialog->GoodsCounts->countsText(), QStringLiteral("商品 4 种，已选择 3 种"));
        add();
        QCOMPARE(f.app->texts(), QStringList{confirmation("A02")});
        QCOMPARE(f.app->boxes.first().style, quint16(36));
        // Under the question: how many goods, and which, in the order they were selected.
        const QStringList listed = f.app->boxes.first().details.split(QLatin1Char('\n'));
        QCOMPARE(listed.size(), 4);
        QCOMPARE(listed.at(0), QStringLiteral("共 3 种商品："));
        QVERIFY(listed.at(1).startsWith(QStringLiteral("G4  ")));
        QVERIFY(listed.at(3).startsWith(QStringLiteral("G2  ")));
        QCOMPARE(f.count("select count(*) from shelfspdz where ShelfCode='A02'"), 4);
        QCOMPARE(f.count("select count(*) from shelfspdz where ShelfCode='A02' and InCode in ('G2','G4') and Qty is null"), 2);
        // The window's goods grid goes on showing its current shelf, A01, as the database holds it.
        QCOMPARE(f.bodyRows(f.window), (QStringList{"A01/G1", "A01/G2"}));
        QVERIFY(!f.window->QueryBody->updatesPending());
        // The hint panel tells what was done, without a box.
        QCOMPARE(f.window->hintText(), QStringLiteral("已向货架A02增加商品2种，跳过已在货架上的商品1种"));
        // The goods found and the selection stay.
        QCOMPARE(found(), (QStringList{"G1", "G2", "G4", "G5"}));
        QCOMPARE(dialog->DBGridEh1->selectedRowsInOrder().size(), 3);
        QVERIFY(dialog->isVisible());

        f.app->clear();
        add();
        QCOMPARE(f.app->texts(), QStringList{confirmation("A02")});
        QCOMPARE(f.count("select count(*) from shelfspdz where ShelfCode='A02'"), 4);
        QCOMPARE(f.window->hintText(), QStringLiteral("已向货架A02增加商品0种，跳过已在货架上的商品3种"));
        // Moving to A02 shows what it holds now.
        f.window->QueryShelf->moveTo(1);
        QStringList rows = f.bodyRows(f.window);
        rows.sort(); // in the server's order
        QCOMPARE(rows, (QStringList{"A02/G1", "A02/G2", "A02/G3", "A02/G4"}));
        QVERIFY(f.window->QueryBody->locate(QStringLiteral("InCode"), QStringLiteral("G4"), false, false));
        QCOMPARE(f.window->QueryBody->fieldValue(QStringLiteral("fname")).toString(), QStringLiteral("橙汁"));
    }

    // A result larger than a page: the grid shows the first page, the caption the count of the
    // whole result once those rows are painted; "select all" and "增加&A" add the whole result
    // on the server, without reading the rest of it.
    void selectAllOnALargeResult()
    {
        QStringList values;
        for (int i = 1; i <= 300; ++i)
            values << QStringLiteral("('N%1','商品%1',1.5)").arg(i, 3, 10, QLatin1Char('0'));
        f.db->exec(QStringLiteral("insert into goods (incode, fname, snprc) values ") + values.join(QLatin1Char(',')));
        openDialog(QStringLiteral("A01"));
        QVERIFY(search());
        const int shown = dialog->Query1->recordCount();
        QVERIFY(shown < 303);
        QVERIFY(dialog->Query1->canFetchMore());
        QTRY_COMPARE(dialog->windowTitle(), QStringLiteral("增加商品(记录数:303)"));

        dialog->DBGridEh1->setFocus();
        QTest::keyClick(dialog->DBGridEh1, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(dialog->DBGridEh1->isWholeResultSelected());
        // The counts are of the whole result, not of the rows read.
        QTRY_COMPARE(dialog->GoodsCounts->countsText(), QStringLiteral("商品 303 种，已选择 303 种"));
        f.db->exec("insert into shelfspdz (ShelfCode, InCode) values ('A01','N007')"); // put there meanwhile
        add();
        QCOMPARE(f.app->texts(), QStringList{confirmation("A01")});
        QCOMPARE(f.count("select count(*) from shelfspdz where ShelfCode='A01'"), 2 + 303);
        QCOMPARE(dialog->Query1->recordCount(), shown); // none of the rest came to the client
        QCOMPARE(f.window->hintText(), QStringLiteral("已向货架A01增加商品302种，跳过已在货架上的商品1种"));
        // The window's goods list, its current shelf's, shows them.
        QCOMPARE(f.window->QueryBody->totalCount(), 2 + 303);
        QVERIFY(!f.window->QueryBody->updatesPending());
    }

    // Goods added to the window's current shelf enter its goods list at once, looked up.
    void addedGoodsJoinTheCurrentShelf()
    {
        openDialog(QStringLiteral("A01"));
        QVERIFY(search());
        select({"G5", "G3"});
        QSignalSpy resets(f.window->QueryBody, &plat::DataList::rowsReset);
        QSignalSpy appended(f.window->QueryBody, &plat::DataList::rowAppended);
        add();
        QCOMPARE(f.app->texts(), QStringList{confirmation("A01")});
        QCOMPARE(f.bodyRows(f.window), (QStringList{"A01/G1", "A01/G2", "A01/G5", "A01/G3"}));
        QCOMPARE(f.window->QueryBody->fieldValue(2, QStringLiteral("fname")).toString(), QStringLiteral("绿茶"));
        QCOMPARE(f.window->QueryBody->displayText(2, QStringLiteral("snprc")), QStringLiteral("1,234.50"));
        QCOMPARE(f.window->QueryBody->fieldValue(3, QStringLiteral("barcode")).toString(), QStringLiteral("6903"));
        QCOMPARE(resets.count(), 1); // one batch
        QCOMPARE(appended.count(), 0);
        QVERIFY(!f.window->QueryBody->updatesPending());
        QCOMPARE(f.window->hintText(), QStringLiteral("已向货架A01增加商品2种"));
    }

    // The code in the box when adding names the shelf: goods found for another shelf go onto
    // it, skipping what is there.
    void shelfChangedAfterTheSearch()
    {
        openDialog(QStringLiteral("B01"));
        QVERIFY(search());
        QCOMPARE(found(), (QStringList{"G1", "G2", "G3", "G4", "G5"}));
        dialog->edtShelfCode->setFocus();
        dialog->edtShelfCode->selectAll();
        QTest::keyClicks(dialog->edtShelfCode, QStringLiteral("A01"));
        select({"G1", "G3", "G4"});
        add();
        QCOMPARE(f.app->texts(), QStringList{confirmation("A01")});
        QCOMPARE(dialog->TargetShelfCode, QStringLiteral("A01"));
        QCOMPARE(f.count("select count(*) from shelfspdz where ShelfCode='A01'"), 4);
        QCOMPARE(f.count("select count(*) from shelfspdz where ShelfCode='B01'"), 0);
        QCOMPARE(f.bodyRows(f.window), (QStringList{"A01/G1", "A01/G2", "A01/G3", "A01/G4"}));
    }

    // Rows found but none selected: the question comes, then nothing is added. On No nothing
    // is sent at all.
    void noneSelected_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << int(plat::IDYES);
        QTest::newRow("No") << int(plat::IDNO);
    }
    void noneSelected()
    {
        QFETCH(int, answer);
        openDialog(QStringLiteral("A01"));
        QVERIFY(search());
        const quint64 before = f.connection->statementCount();
        f.app->queueAnswer(answer);
        add();
        QCOMPARE(f.app->texts(), QStringList{confirmation("A01")});
        QCOMPARE(f.count("select count(*) from shelfspdz"), 3);
        QCOMPARE(f.bodyRows(f.window), (QStringList{"A01/G1", "A01/G2"}));
        QVERIFY(!f.window->QueryBody->updatesPending());
        if (answer == plat::IDNO) // only the shelf test, before the question
            QCOMPARE(f.connection->statementCount(), before + 1);
    }

    // What "增加&A" refuses before it asks.
    void refusedBeforeAsking_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("searchFirst");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty shelf box") << "" << false << "请输入货架编号！";
        QTest::newRow("no search yet") << "A01" << false << "请选择商品！";
        QTest::newRow("nothing found") << "A01" << true << "请选择商品！";
    }
    void refusedBeforeAsking()
    {
        QFETCH(QString, code);
        QFETCH(bool, searchFirst);
        QFETCH(QString, message);
        if (searchFirst)
            f.db->exec("insert into shelfspdz (ShelfCode, InCode) values ('A01','G3'), ('A01','G4'), ('A01','G5')");
        openDialog(code);
        if (searchFirst) {
            QVERIFY(search());
            QCOMPARE(dialog->windowTitle(), QStringLiteral("增加商品(记录数:0)"));
            dialog->edtShelfCode->setFocus();
        }
        // Alt+A leaves the focus in the shelf box, so only the button's own test speaks.
        QTest::keyClick(dialog->edtShelfCode, Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(f.app->texts(), QStringList{message}); // an accelerator clicks once the button shows down
        QCOMPARE(f.app->boxes.first().style, quint16(64));
        QCOMPARE(QApplication::focusWidget(), dialog->edtShelfCode);
        QCOMPARE(dialog->TargetShelfCode, code);
    }

    // The server refuses an insert: rolled back, "操作失败！" with its message, and nothing of
    // it left anywhere: the goods list holds what the shelf holds. A second "增加&A" adds both,
    // and "取消&C" or the close box leave nothing behind.
    void failingAdd_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("retry") << "retry";
        QTest::newRow("取消&C") << "cancel";
        QTest::newRow("close box") << "close";
    }
    void failingAdd()
    {
        QFETCH(QString, then);
        f.db->exec("create trigger no_g5 before insert on shelfspdz when new.InCode = 'G5' "
                   "begin select raise(abort, '绿茶已停售'); end");
        openDialog(QStringLiteral("A01"));
        QVERIFY(search());
        select({"G4", "G5"});
        add();
        QCOMPARE(f.app->boxes.size(), 2);
        QCOMPARE(f.app->texts().first(), confirmation("A01"));
        QVERIFY2(f.app->texts().last().startsWith(QStringLiteral("操作失败！")), qPrintable(f.app->texts().last()));
        QVERIFY2(f.app->texts().last().contains(QStringLiteral("绿茶已停售")), qPrintable(f.app->texts().last()));
        QCOMPARE(f.app->boxes.last().style, quint16(16));
        QCOMPARE(f.count("select count(*) from shelfspdz where ShelfCode='A01'"), 2); // G4 rolled back
        QCOMPARE(f.bodyRows(f.window), (QStringList{"A01/G1", "A01/G2"}));
        QVERIFY(!f.window->QueryBody->updatesPending());
        f.db->exec("drop trigger no_g5");
        f.app->clear();

        if (then == "retry") {
            add();
            QCOMPARE(f.app->texts(), QStringList{confirmation("A01")});
            QCOMPARE(f.count("select count(*) from shelfspdz where ShelfCode='A01' and InCode in ('G4','G5')"), 2);
            QCOMPARE(f.bodyRows(f.window), (QStringList{"A01/G1", "A01/G2", "A01/G4", "A01/G5"}));
        } else if (then == "cancel") {
            QTest::mouseClick(dialog->dxButton2, Qt::LeftButton);
            QVERIFY(!dialog->isVisible());
            QVERIFY(f.app->boxes.isEmpty());
        } else {
            dialog->close();
            QVERIFY(!dialog->isVisible());
            QVERIFY(f.app->boxes.isEmpty());
        }
        QVERIFY(!f.window->QueryBody->updatesPending());
        QCOMPARE(f.count("select count(*) from shelfspdz where ShelfCode='A01' and InCode='G5'"), then == "retry" ? 1 : 0);
        if (then != "retry") {
            // The next command sends nothing of the failed add: removing G2 removes G2 only.
            f.window->QueryBody->moveTo(1);
            f.window->shelfRegister()->removeGoods();
            QCOMPARE(f.count("select count(*) from shelfspdz where ShelfCode='A01'"), 1);
            QCOMPARE(f.bodyRows(f.window), QStringList{"A01/G1"});
        }
    }

    // A goods removed from the catalogue between the search and "增加&A" is not written, and the
    // hint says so beside what was added and what the shelf held.
    void goodsGoneFromTheCatalogueAreTold()
    {
        openDialog(QStringLiteral("A02"));
        QVERIFY(search());
        select({"G4", "G5"});
        f.db->exec("delete from goods where incode='G5'");
        add();
        QCOMPARE(f.window->hintText(), QStringLiteral("已向货架A02增加商品1种，1种商品已不在商品资料中"));
        QCOMPARE(f.count("select count(*) from shelfspdz where ShelfCode='A02' and InCode in ('G4','G5')"), 1);
    }

    // "增加&A" tests the code in the box before it asks; inside the transaction the shelf is
    // tested again, so a shelf deleted meanwhile fails the add and nothing is written. A shelf
    // the window listed is told as deleted by another user, and the window's lists are read
    // again.
    void addToAShelfThatIsNoMore_data()
    {
        QTest::addColumn<bool>("deletedAfterAsking");
        QTest::newRow("no such shelf") << false;
        QTest::newRow("deleted while the question was open") << true;
    }
    void addToAShelfThatIsNoMore()
    {
        QFETCH(bool, deletedAfterAsking);
        openDialog(QStringLiteral("B01"));
        QVERIFY(search());
        select({"G1", "G3"});
        if (!deletedAfterAsking) {
            dialog->edtShelfCode->setText(QStringLiteral("Z9"));
            add();
            QCOMPARE(f.app->texts(), QStringList{"请输入正确的货架编号！"});
            QCOMPARE(QApplication::focusWidget(), dialog->edtShelfCode);
        } else {
            // Another workstation deletes B01 while the question is open.
            connect(f.app.get(), &RecordingApplication::boxShown, this,
                    [this] { f.db->exec("delete from shelf where ShelfCode='B01'"); }, Qt::SingleShotConnection);
            add();
            QCOMPARE(f.app->texts().size(), 2);
            QCOMPARE(f.app->texts().first(), confirmation("B01"));
            QCOMPARE(f.app->texts().last(), QStringLiteral("操作失败！") + ShelfRegister::kShelfDeletedMessage);
            QVERIFY(!f.window->shelfRegister()->shelves()->locate(QStringLiteral("ShelfCode"), QStringLiteral("B01"), false, false));
        }
        QCOMPARE(f.count("select count(*) from shelfspdz where ShelfCode in ('B01','Z9')"), 0);
    }

    // The dialog stays with the window it was opened from.
    void keepsItsOwnWindow()
    {
        openDialog(QStringLiteral("A01"));
        TfrmSpShelfAssign *second = f.openWindow();
        QCOMPARE(frmSpShelfAssign(), second);
        QVERIFY(activate(dialog.get()));
        QSignalSpy secondReads(second->QueryBody, &plat::DataList::afterOpen);
        QVERIFY(search());
        select({"G3"});
        add();
        QCOMPARE(f.app->texts(), QStringList{confirmation("A01")});
        QCOMPARE(f.bodyRows(f.window), (QStringList{"A01/G1", "A01/G2", "A01/G3"}));
        QCOMPARE(f.bodyRows(second), (QStringList{"A01/G1", "A01/G2"}));
        QTest::mouseClick(dialog->dxButton2, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(secondReads.count(), 0);
        QCOMPARE(f.bodyRows(f.window), (QStringList{"A01/G1", "A01/G2", "A01/G3"})); // re-read
    }

    // The host frees the window under the dialog: adding and "取消&C" say so and close; the
    // close box only closes.
    void windowFreedUnderTheDialog_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("reported");
        QTest::newRow("增加&A") << "add" << true;
        QTest::newRow("取消&C") << "cancel" << true;
        QTest::newRow("close box") << "close" << false;
    }
    void windowFreedUnderTheDialog()
    {
        QFETCH(QString, step);
        QFETCH(bool, reported);
        openDialog(QStringLiteral("A01"));
        QVERIFY(search());
        select({"G3"});
        delete f.window.data();
        QVERIFY(!dialog->shelfRegister());
        f.app->clear();
        if (step == "add")
            add();
        else if (step == "cancel")
            QTest::mouseClick(dialog->dxButton2, Qt::LeftButton);
        else
            dialog->close();
        QCOMPARE(f.app->texts(), reported ? QStringList{"货架－商品对照窗口已关闭"} : QStringList());
        if (reported)
            QCOMPARE(f.app->boxes.first().style, quint16(16));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(f.count("select count(*) from shelfspdz"), 3);
    }

    // The shelf picker of the grid-tools library.
    void shelfPicker_data()
    {
        QTest::addColumn<int>("choose"); // row to choose, -1: cancel
        QTest::addColumn<QString>("code");
        QTest::newRow("second row") << 1 << "A02";
        QTest::newRow("nothing chosen") << -1 << "B01";
    }
    void shelfPicker()
    {
        QFETCH(int, choose);
        QFETCH(QString, code);
        if (!brenloAvailable())
            QSKIP("the grid-tools library is not built");
        openDialog(QStringLiteral("B01"));
        QStringList shown;
        bool driven = false;
        whenModal<QDialog>(
            [&](QDialog *picker) {
                auto *rows = picker->findChild<QTableView *>(QStringLiteral("tblRows"));
                if (!rows)
                    return;
                for (int r = 0; r < rows->model()->rowCount(); ++r)
                    shown << rows->model()->index(r, 0).data().toString() + QLatin1Char('|')
                                 + rows->model()->index(r, 1).data().toString();
                for (int c = 0; c < rows->model()->columnCount(); ++c)
                    shown << rows->model()->headerData(c, Qt::Horizontal).toString();
                if (choose < 0)
                    return;
                rows->setCurrentIndex(rows->model()->index(choose, 0));
                QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
            },
            &driven);
        QTest::mouseClick(dialog->btnSelDept, Qt::LeftButton);
        QVERIFY(driven);
        QCOMPARE(shown, (QStringList{"A01|饮料一号", "A02|饮料二号", "B01|零食", "货架编码", "货架名称"}));
        QCOMPARE(dialog->edtShelfCode->text(), code);
        QVERIFY2(f.app->boxes.isEmpty(), qPrintable(f.app->texts().join('|')));
    }
};

QTEST_MAIN(TestAddShelfSp)
#include "tst_add_shelf_sp.moc"
