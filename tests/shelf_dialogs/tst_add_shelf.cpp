// The shelf editor over the shelves list of a real shelf–goods window: layout and keys, the
// defaults of a new shelf, the code box, the required fields, saving in transactions, cancel,
// the department picker, and a window that goes away under the dialog.

#include "dialog_fixture.h"

#include "platform/db_controls.h"
#include "platform/db_grid.h"
#include "platform/library_loader.h"
#include "shelf/add_shelf.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

using namespace testing_support;
using namespace vorbel;

class TestAddShelf : public QObject {
    Q_OBJECT
    DialogFixture f;
    std::unique_ptr<TfrmAddShelf> dialog;

    // The dialog as the commands open it, shown without a modal loop and active.
    TfrmAddShelf *openDialog(int mode, TfrmSpShelfAssign *on = nullptr)
    {
        dialog = std::make_unique<TfrmAddShelf>((on ? on : f.window.data())->shelfRegister());
        dialog->ShelfEditorMode = mode;
        dialog->show();
        if (!activate(dialog.get()))
            qWarning("the dialog did not become active");
        return dialog.get();
    }
    plat::DataList *shelves() const { return f.window->QueryShelf; }
    QString shelfField(const QString &field) const { return shelves()->fieldValue(field).toString(); }
    // Types into a box as the user does: the box has the focus and gets the keys.
    static void type(QWidget *box, const QString &text)
    {
        box->setFocus();
        typeText(box, text);
    }
    static void typeInto(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        else
            typeText(box, text);
    }
    void fill(const QString &code, const QString &name, const QString &type, const QString &specs,
              const QString &person, const QString &remark = QString())
    {
        typeInto(dialog->edtShelfCode, code);
        typeInto(dialog->edtShelfName, name);
        typeInto(dialog->edtShelfType, type);
        typeInto(dialog->edtShelfSpecs, specs);
        typeInto(dialog->edtFzpep->lineEdit(), person);
        typeInto(dialog->edtRemark, remark);
    }
    void pressOk() { QTest::mouseClick(dialog->dxButton1, Qt::LeftButton); }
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
        QVERIFY(f.setUp(QStringLiteral("ZELSHELFED")));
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
        openDialog(1);
        QCOMPARE(dialog->size(), QSize(419, 211));
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(dialog->pos(), QPoint(246, 103));
        QVERIFY(!(dialog->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)));
        QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(dialog->font().pixelSize(), 14);
        QCOMPARE(dialog->edtShelfCode->geometry(), QRect(64, 16, 201, 22));
        QCOMPARE(dialog->edtShelfName->geometry(), QRect(64, 41, 341, 22));
        QCOMPARE(dialog->edtGrpNo->geometry(), QRect(64, 117, 137, 22));
        QCOMPARE(dialog->btnSelDept->geometry(), QRect(176, 118, 25, 20));
        QCOMPARE(dialog->edtFzpep->geometry(), QRect(316, 117, 90, 22));
        QCOMPARE(dialog->edtRemark->geometry(), QRect(64, 143, 341, 22));
        QCOMPARE(dialog->dxButton1->pos(), QPoint(241, 176));
        QCOMPARE(dialog->dxButton2->pos(), QPoint(329, 176));
        QCOMPARE(dialog->dxButton1->text(), QStringLiteral("确定"));
        QCOMPARE(dialog->dxButton2->text(), QStringLiteral("取消"));
        QCOMPARE(dialog->btnSelDept->text(), QStringLiteral("┅"));
        QVERIFY(dialog->edtGrpNo->isReadOnly());

        // Each box is read as its label, and takes as many characters as its column holds.
        const struct {
            QWidget *box;
            const char16_t *label;
            int maxLength;
        } boxes[] = {{dialog->edtShelfCode, u"编号:", 50},  {dialog->edtShelfName, u"名称:", 50},
                     {dialog->edtShelfType, u"类型:", 50},  {dialog->edtShelfSpecs, u"规格:", 50},
                     {dialog->edtGrpNo, u"部门:", 6},       {dialog->edtFzpep, u"负责人:", 12},
                     {dialog->edtRemark, u"备注:", 100}};
        for (const auto &b : boxes) {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(b.box);
            QVERIFY(a);
            QCOMPARE(a->text(QAccessible::Name), QString::fromUtf16(b.label));
            auto *edit = qobject_cast<QLineEdit *>(b.box);
            if (!edit)
                edit = static_cast<QComboBox *>(b.box)->lineEdit();
            QCOMPARE(edit->maxLength(), b.maxLength);
        }
        QCOMPARE(dialog->lblShelfCode->pos(), QPoint(25, 20));
        QCOMPARE(dialog->lblFzpep->pos(), QPoint(265, 122));
        QCOMPARE(dialog->lblRemark->pos(), QPoint(25, 148));

        // The person box offers the users' descriptions in the order of their user names.
        QStringList people;
        for (int i = 0; i < dialog->edtFzpep->count(); ++i)
            people << dialog->edtFzpep->itemText(i);
        QCOMPARE(people, (QStringList{"张伟", "李娜", "王芳"}));
        QVERIFY(dialog->edtFzpep->isEditable());
    }

    // The boxes count the bytes their columns hold (GBK: two a Chinese character): a 40-character
    // Chinese name is cut at 25 characters, and what is saved fits the column.
    void boxesTakeWhatTheColumnsHold()
    {
        openDialog(1);
        fill(QStringLiteral("C09"), QString(40, QChar(0x51B7)), QStringLiteral("冷柜"), QStringLiteral("2门"),
             QStringLiteral("王芳王芳王芳王芳"), QStringLiteral("备注"));
        QCOMPARE(dialog->edtShelfName->text(), QString(25, QChar(0x51B7)));
        QCOMPARE(dialog->edtFzpep->currentText(), QStringLiteral("王芳王芳王芳")); // 12 bytes
        f.app->clear();
        f.app->queueAnswer(plat::IDNO);
        pressOk();
        QCOMPARE(f.app->texts(), QStringList{"继续增加吗？"});
        QCOMPARE(f.db->scalar("select ShelfName from shelf where ShelfCode='C09'").toString(), QString(25, QChar(0x51B7)));
    }

    // The person list cannot be read: the general error report shows why, the dialog works on.
    void personListUnreadable()
    {
        f.db->exec("drop table muser");
        openDialog(1);
        QCOMPARE(f.app->boxes.size(), 1);
        QVERIFY2(f.app->texts().first().startsWith(QStringLiteral("no such table: muser")), qPrintable(f.app->texts().first()));
        QCOMPARE(f.app->boxes.first().caption, QStringLiteral("host"));
        QCOMPARE(dialog->edtFzpep->count(), 0);
        QCOMPARE(shelves()->state(), plat::DataList::State::Insert);
    }

    // Enter moves on as Tab does, in the focus order, skipping the picker button.
    void focusOrder_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Tab") << int(Qt::Key_Tab);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void focusOrder()
    {
        QFETCH(int, key);
        openDialog(1);
        typeInto(dialog->edtShelfCode, QStringLiteral("C01")); // no duplicate: the focus may leave
        QCOMPARE(QApplication::focusWidget(), dialog->edtShelfCode);
        const QList<QWidget *> order{dialog->edtShelfName, dialog->edtShelfType, dialog->edtShelfSpecs,
                                     dialog->edtGrpNo,     dialog->edtFzpep,     dialog->edtRemark,
                                     dialog->dxButton1,    dialog->dxButton2,    dialog->edtShelfCode};
        for (QWidget *next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            QWidget *focus = QApplication::focusWidget();
            QVERIFY2(focus == next || next->isAncestorOf(focus),
                     qPrintable(QStringLiteral("expected %1, got %2").arg(next->objectName(), focus ? focus->objectName() : "none")));
        }
        // Enter on a button moves on too; it does not press it.
        QVERIFY(dialog->isVisible());
        QVERIFY(f.app->boxes.isEmpty());
        QCOMPARE(dialog->btnSelDept->focusPolicy(), Qt::NoFocus);
    }

    // A new shelf starts from the type, specs, department and person of the shelf saved last.
    void addStartsFromTheLastSaved_data()
    {
        QTest::addColumn<bool>("savedBefore");
        QTest::newRow("after load: empty") << false;
        QTest::newRow("after a save") << true;
    }
    void addStartsFromTheLastSaved()
    {
        QFETCH(bool, savedBefore);
        if (savedBefore) {
            shelves()->moveTo(2); // B01: 卧式, 3层, 02, 张伟
            shelves()->edit();
            shelves()->post();
        }
        openDialog(1);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("增加货架"));
        QCOMPARE(shelves()->state(), plat::DataList::State::Insert);
        QCOMPARE(QApplication::focusWidget(), dialog->edtShelfCode);
        QVERIFY(!dialog->edtShelfCode->isReadOnly());
        QCOMPARE(dialog->edtShelfCode->text(), QString());
        QCOMPARE(dialog->edtShelfName->text(), QString());
        QCOMPARE(dialog->edtRemark->text(), QString());
        QCOMPARE(dialog->edtShelfType->text(), savedBefore ? QStringLiteral("卧式") : QString());
        QCOMPARE(dialog->edtShelfSpecs->text(), savedBefore ? QStringLiteral("3层") : QString());
        QCOMPARE(dialog->edtGrpNo->text(), savedBefore ? QStringLiteral("02") : QString());
        QCOMPARE(dialog->edtFzpep->currentText(), savedBefore ? QStringLiteral("张伟") : QString());
    }

    // A blank typed at either end of the code is undone at once, in the box and in the row.
    void codeIsTrimmedAsTyped()
    {
        openDialog(1);
        type(dialog->edtShelfCode, QStringLiteral(" C0"));
        QCOMPARE(dialog->edtShelfCode->text(), QStringLiteral("C0"));
        QTest::keyClicks(dialog->edtShelfCode, QStringLiteral("1 "));
        QCOMPARE(dialog->edtShelfCode->text(), QStringLiteral("C01"));
        QTest::keyClick(dialog->edtShelfCode, Qt::Key_Home);
        QTest::keyClick(dialog->edtShelfCode, Qt::Key_Space);
        QCOMPARE(dialog->edtShelfCode->text(), QStringLiteral("C01"));
        QCOMPARE(shelfField(QStringLiteral("ShelfCode")), QStringLiteral("C01"));
        // A blank inside the code stays.
        QTest::keyClick(dialog->edtShelfCode, Qt::Key_Right);
        QTest::keyClick(dialog->edtShelfCode, Qt::Key_Space);
        QCOMPARE(dialog->edtShelfCode->text(), QStringLiteral("C 01"));
        // A new shelf shows no goods, also when the code typed is an existing shelf's.
        QVERIFY(f.window->QueryBody->isEmpty());
        typeInto(dialog->edtShelfCode, QStringLiteral("A01"));
        QCOMPARE(shelfField(QStringLiteral("ShelfCode")), QStringLiteral("A01"));
        QVERIFY(f.window->QueryBody->isEmpty());
        QCOMPARE(f.window->DBGrid2->model()->rowCount(), 0);
    }

    // Leaving the code box with an existing code warns and puts the focus back; in edit mode
    // there is no test.
    void duplicateCodeOnExit_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("warned");
        QTest::newRow("existing, Tab") << "A02" << int(Qt::Key_Tab) << true;
        QTest::newRow("existing in other case, Enter") << "a01" << int(Qt::Key_Return) << true;
        QTest::newRow("new") << "C01" << int(Qt::Key_Tab) << false;
    }
    void duplicateCodeOnExit()
    {
        QFETCH(QString, code);
        QFETCH(int, key);
        QFETCH(bool, warned);
        openDialog(1);
        type(dialog->edtShelfCode, code);
        QTest::keyClick(dialog->edtShelfCode, Qt::Key(key));
        QCOMPARE(f.app->texts(), warned ? QStringList{"输入货架编号重复！"} : QStringList());
        if (warned) {
            QCOMPARE(f.app->boxes.first().style, quint16(64));
            QCOMPARE(f.app->boxes.first().caption, QStringLiteral("管理系统"));
        }
        QCOMPARE(QApplication::focusWidget(), warned ? static_cast<QWidget *>(dialog->edtShelfCode)
                                                     : static_cast<QWidget *>(dialog->edtShelfName));
        // The dialog's own buttons and a click elsewhere leave the box too.
        f.app->clear();
        dialog->edtShelfCode->setFocus();
        QTest::mouseClick(dialog->edtRemark, Qt::LeftButton);
        QCOMPARE(f.app->texts().size(), warned ? 1 : 0);
    }

    void editMode()
    {
        shelves()->moveTo(1); // A02
        openDialog(2);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("修改货架"));
        QCOMPARE(shelves()->state(), plat::DataList::State::Edit);
        QVERIFY(dialog->edtShelfCode->isReadOnly());
        QCOMPARE(QApplication::focusWidget(), dialog->edtShelfName);
        QCOMPARE(dialog->edtShelfCode->text(), QStringLiteral("A02"));
        QCOMPARE(dialog->edtShelfName->text(), QStringLiteral("饮料二号"));
        // The code cannot be typed over, and leaving it makes no duplicate test.
        dialog->edtShelfCode->setFocus();
        QTest::keyClicks(dialog->edtShelfCode, QStringLiteral("X"));
        QCOMPARE(dialog->edtShelfCode->text(), QStringLiteral("A02"));
        QTest::keyClick(dialog->edtShelfCode, Qt::Key_Tab);
        QVERIFY(f.app->boxes.isEmpty());

        typeInto(dialog->edtShelfName, QStringLiteral("饮料二号（改）"));
        typeInto(dialog->edtShelfType, QStringLiteral("岛柜"));
        pressOk();
        QVERIFY(f.app->boxes.isEmpty()); // no "继续增加吗？" when editing
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(f.db->scalar("select ShelfName from shelf where ShelfCode='A02'").toString(), QStringLiteral("饮料二号（改）"));
        QCOMPARE(f.count("select count(*) from shelf"), 3);
        QVERIFY(!shelves()->updatesPending());
        QCOMPARE(LastShelfValues().ShelfType, QStringLiteral("岛柜"));
        QCOMPARE(LastShelfValues().FzPep, QStringLiteral("李娜"));
    }

    void editThenCancelRestores_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("取消") << "button";
        QTest::newRow("close box") << "close";
        QTest::newRow("Esc") << "escape";
    }
    void editThenCancelRestores()
    {
        QFETCH(QString, how);
        openDialog(2);
        typeInto(dialog->edtShelfName, QStringLiteral("改了"));
        QCOMPARE(shelfField(QStringLiteral("ShelfName")), QStringLiteral("改了"));
        if (how == "button")
            QTest::mouseClick(dialog->dxButton2, Qt::LeftButton);
        else if (how == "close")
            dialog->close();
        else
            QTest::keyClick(dialog->edtShelfName, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(shelves()->state(), plat::DataList::State::Browse);
        QCOMPARE(shelfField(QStringLiteral("ShelfName")), QStringLiteral("饮料一号"));
        QVERIFY(!shelves()->updatesPending());
        QCOMPARE(f.db->scalar("select ShelfName from shelf where ShelfCode='A01'").toString(), QStringLiteral("饮料一号"));
        QVERIFY(f.app->boxes.isEmpty());
    }

    // The first empty box in screen order is reported and gets the focus; department and
    // remark may stay empty; a blank is a name.
    void requiredFields_data()
    {
        QTest::addColumn<QStringList>("values"); // code, name, type, specs, person, remark
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("all empty") << QStringList{"", "", "", "", "", ""} << "请输入货架编号！" << "edtShelfCode";
        QTest::newRow("no name") << QStringList{"C01", "", "", "", "", ""} << "请输入货架名称！" << "edtShelfName";
        QTest::newRow("no type, name and the rest filled")
            << QStringList{"C01", "新货架", "", "6层", "王芳", "备注"} << "请输入货架类型！" << "edtShelfType";
        QTest::newRow("no specs") << QStringList{"C01", "新货架", "立式", "", "王芳", ""} << "请输入货架规格！" << "edtShelfSpecs";
        QTest::newRow("no person") << QStringList{"C01", "新货架", "立式", "6层", "", ""} << "请输入负责人！" << "edtFzpep";
        QTest::newRow("no department, no remark: saves")
            << QStringList{"C01", "新货架", "立式", "6层", "王芳", ""} << "" << "";
        QTest::newRow("a blank name: saves") << QStringList{"C01", " ", "立式", "6层", "王芳", ""} << "" << "";
    }
    void requiredFields()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        openDialog(1);
        fill(values[0], values[1], values[2], values[3], values[4], values[5]);
        // What the box holds counts, also a blank typed before the boxes after it.
        f.app->clear();
        f.app->queueAnswer(plat::IDNO); // "继续增加吗？"
        pressOk();
        if (!message.isEmpty()) {
            QCOMPARE(f.app->texts(), QStringList{message});
            QCOMPARE(f.app->boxes.first().style, quint16(64));
            QWidget *box = dialog->findChild<QWidget *>(focus);
            QWidget *now = QApplication::focusWidget();
            QVERIFY2(now == box || box->isAncestorOf(now), qPrintable(now ? now->objectName() : "none"));
            QVERIFY(dialog->isVisible());
            QCOMPARE(f.count("select count(*) from shelf"), 3); // nothing sent
            QCOMPARE(shelves()->state(), plat::DataList::State::Insert);
            return;
        }
        QCOMPARE(f.app->texts(), QStringList{"继续增加吗？"});
        QVERIFY(!dialog->isVisible());
        QCOMPARE(f.count("select count(*) from shelf where ShelfCode='C01' and ShelfType='立式' and FzPep='王芳' "
                         "and coalesce(GrpNo,'')='' and coalesce(Remark,'')=''"),
                 1);
        // Sent as typed; a server with fixed-width columns pads it anyway.
        QCOMPARE(f.db->scalar("select ShelfName from shelf where ShelfCode='C01'").toString(), values[1]);
    }

    // Add, Yes, add again: two shelves, each committed on its own; the second starts from the
    // first one's values.
    void addAgain()
    {
        openDialog(1);
        fill(QStringLiteral("C01"), QStringLiteral("冷柜一"), QStringLiteral("冷柜"), QStringLiteral("2门"),
             QStringLiteral("王芳"));
        dialog->edtGrpNo->setFocus();
        f.app->clear();
        pressOk(); // Yes by default
        QCOMPARE(f.app->texts(), QStringList{"继续增加吗？"});
        QCOMPARE(f.app->boxes.first().style, quint16(36));
        // Committed: another connection sees it while the dialog stays open.
        QCOMPARE(f.count("select count(*) from shelf where ShelfCode='C01'"), 1);
        QVERIFY(dialog->isVisible());
        QCOMPARE(shelves()->state(), plat::DataList::State::Insert);
        QCOMPARE(QApplication::focusWidget(), dialog->edtShelfCode);
        QCOMPARE(dialog->edtShelfCode->text(), QString());
        QCOMPARE(dialog->edtShelfName->text(), QString());
        QCOMPARE(dialog->edtShelfType->text(), QStringLiteral("冷柜"));
        QCOMPARE(dialog->edtShelfSpecs->text(), QStringLiteral("2门"));
        QCOMPARE(dialog->edtFzpep->currentText(), QStringLiteral("王芳"));

        typeInto(dialog->edtShelfCode, QStringLiteral("C02"));
        typeInto(dialog->edtShelfName, QStringLiteral("冷柜二"));
        f.app->clear();
        f.app->queueAnswer(plat::IDNO);
        pressOk();
        QCOMPARE(f.app->texts(), QStringList{"继续增加吗？"});
        QVERIFY(!dialog->isVisible());
        QCOMPARE(f.count("select count(*) from shelf where ShelfCode in ('C01','C02') and ShelfType='冷柜' "
                         "and ShelfSpecs='2门' and FzPep='王芳'"),
                 2);
        QVERIFY(!shelves()->updatesPending());
        QCOMPARE(shelves()->recordCount(), 5);
        // No transaction is left open.
        BeginTransaction();
        RollbackTransaction();
    }

    // Cancelling after "继续增加吗？" Yes drops the new row only.
    void cancelAfterYesKeepsTheSaved_data() { editThenCancelRestores_data(); }
    void cancelAfterYesKeepsTheSaved()
    {
        QFETCH(QString, how);
        openDialog(1);
        fill(QStringLiteral("C01"), QStringLiteral("冷柜一"), QStringLiteral("冷柜"), QStringLiteral("2门"),
             QStringLiteral("王芳"));
        pressOk();
        QCOMPARE(shelves()->recordCount(), 5); // A01, A02, B01, C01 and the new row
        typeInto(dialog->edtShelfCode, QStringLiteral("C02"));
        dialog->edtShelfName->setFocus();
        if (how == "button")
            QTest::mouseClick(dialog->dxButton2, Qt::LeftButton);
        else if (how == "close")
            dialog->close();
        else
            QTest::keyClick(dialog->edtShelfName, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(shelves()->recordCount(), 4);
        QVERIFY(shelves()->locate(QStringLiteral("ShelfCode"), QStringLiteral("C01"), false, false));
        QVERIFY(!shelves()->locate(QStringLiteral("ShelfCode"), QStringLiteral("C02"), false, false));
        QVERIFY(!shelves()->updatesPending());
        QCOMPARE(f.count("select count(*) from shelf where ShelfCode='C01'"), 1);
        QCOMPARE(f.count("select count(*) from shelf where ShelfCode='C02'"), 0);
    }

    // "取消" is not held up by the code test: its click leaves the focus in the code box.
    void cancelWithADuplicateCode()
    {
        openDialog(1);
        type(dialog->edtShelfCode, QStringLiteral("A01"));
        QTest::mouseClick(dialog->dxButton2, Qt::LeftButton);
        QVERIFY(f.app->boxes.isEmpty());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(shelves()->recordCount(), 3);
    }

    // The server refuses the insert: rolled back, its message alone. Nothing of it stays
    // queued in the list: the shelf is back in editing as typed, and a second "确定" sends it
    // anew.
    void failingInsertRetries()
    {
        openDialog(1);
        fill(QStringLiteral("A01"), QStringLiteral("重复"), QStringLiteral("立式"), QStringLiteral("4层"),
             QStringLiteral("张伟"));
        f.app->clear();
        pressOk();
        const QString expected = DialogFixture::failureOf(
            shelves()->insertSql(), {{"ShelfCode", "A01"}, {"ShelfName", "重复"}, {"ShelfType", "立式"},
                                     {"ShelfSpecs", "4层"}, {"GrpNo", QVariant()}, {"FzPep", "张伟"}, {"Remark", QVariant()}});
        // Leaving the code box for "确定" warns; the insert is sent all the same, and the taken
        // key is told in the window's words, the server's text under them.
        QCOMPARE(f.app->texts(), (QStringList{"输入货架编号重复！", ShelfRegister::kCodeTakenMessage + QLatin1Char('\n') + expected}));
        QCOMPARE(f.app->boxes.last().style, quint16(16));
        QVERIFY(dialog->isVisible());
        QVERIFY(!shelves()->updatesPending());
        QCOMPARE(shelves()->state(), plat::DataList::State::Insert);
        QCOMPARE(dialog->edtShelfName->text(), QStringLiteral("重复"));
        QCOMPARE(dialog->edtFzpep->currentText(), QStringLiteral("张伟"));
        QCOMPARE(shelves()->recordCount(), 4); // the three stored shelves and the one being added
        QCOMPARE(f.db->scalar("select ShelfName from shelf where ShelfCode='A01'").toString(), QStringLiteral("饮料一号"));

        typeInto(dialog->edtShelfCode, QStringLiteral("C05"));
        f.app->clear();
        f.app->queueAnswer(plat::IDNO);
        pressOk();
        QCOMPARE(f.app->texts(), QStringList{"继续增加吗？"});
        QVERIFY(!dialog->isVisible());
        QCOMPARE(f.count("select count(*) from shelf where ShelfCode='C05' and ShelfName='重复'"), 1);
        QCOMPARE(f.count("select count(*) from shelf"), 4);
        QVERIFY(!shelves()->updatesPending());
    }

    // The server refuses the commit: rolled back, and the list holds what the database holds
    // (the insert is not left queued), with the shelf back in editing; the next "确定" saves it.
    void failingCommitKeepsTheRowPending()
    {
        f.db->exec("create table shelf_owner (code text primary key)");
        f.db->exec("create table shelf_claim (code text references shelf_owner(code) deferrable initially deferred)");
        f.db->exec("create trigger shelf_claim_new after insert on shelf when new.ShelfCode = 'C07' "
                   "begin insert into shelf_claim values (new.ShelfCode); end");
        openDialog(1);
        fill(QStringLiteral("C07"), QStringLiteral("新货架"), QStringLiteral("立式"), QStringLiteral("4层"),
             QStringLiteral("张伟"));
        f.app->clear();
        pressOk();
        QCOMPARE(f.app->boxes.size(), 1);
        QCOMPARE(f.app->boxes.first().style, quint16(16));
        QVERIFY2(f.app->texts().first().contains(QStringLiteral("FOREIGN KEY")), qPrintable(f.app->texts().first()));
        QCOMPARE(f.count("select count(*) from shelf where ShelfCode='C07'"), 0); // rolled back
        QVERIFY(!shelves()->updatesPending());
        QCOMPARE(shelves()->state(), plat::DataList::State::Insert);
        QCOMPARE(dialog->edtShelfCode->text(), QStringLiteral("C07"));

        f.db->exec("insert into shelf_owner values ('C07')");
        f.app->clear();
        f.app->queueAnswer(plat::IDNO);
        pressOk();
        QCOMPARE(f.app->texts(), QStringList{"继续增加吗？"});
        QCOMPARE(f.count("select count(*) from shelf where ShelfCode='C07'"), 1);
        QVERIFY(!shelves()->updatesPending());
    }

    // The dialog stays with the window it was opened from.
    void keepsItsOwnWindow()
    {
        openDialog(1);
        TfrmSpShelfAssign *second = f.openWindow();
        QCOMPARE(frmSpShelfAssign(), second);
        QVERIFY(activate(dialog.get()));
        fill(QStringLiteral("C01"), QStringLiteral("冷柜一"), QStringLiteral("冷柜"), QStringLiteral("2门"),
             QStringLiteral("王芳"));
        f.app->clear();
        f.app->queueAnswer(plat::IDNO);
        pressOk();
        QCOMPARE(f.app->texts(), QStringList{"继续增加吗？"});
        QCOMPARE(shelves()->recordCount(), 4);
        QCOMPARE(second->QueryShelf->recordCount(), 3);
        QCOMPARE(second->QueryShelf->state(), plat::DataList::State::Browse);
        QCOMPARE(f.count("select count(*) from shelf where ShelfCode='C01'"), 1);
    }

    // The host frees the window under the dialog: every step that needs its lists says so
    // and the dialog closes.
    void windowFreedUnderTheDialog_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("确定") << "ok";
        QTest::newRow("取消") << "cancel";
        QTest::newRow("close box") << "close";
    }
    void windowFreedUnderTheDialog()
    {
        QFETCH(QString, step);
        openDialog(1);
        fill(QStringLiteral("C01"), QStringLiteral("冷柜一"), QStringLiteral("冷柜"), QStringLiteral("2门"),
             QStringLiteral("王芳"));
        delete f.window.data();
        QVERIFY(!dialog->shelfRegister());
        f.app->clear();
        if (step == "ok")
            pressOk();
        else if (step == "cancel")
            QTest::mouseClick(dialog->dxButton2, Qt::LeftButton);
        else
            dialog->close();
        QCOMPARE(f.app->texts(), QStringList{"货架－商品对照窗口已关闭"});
        QCOMPARE(f.app->boxes.first().style, quint16(16));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(f.count("select count(*) from shelf"), 3);
    }

    // Freed before the dialog is shown: exec() reports it and returns.
    void windowFreedBeforeShow()
    {
        dialog = std::make_unique<TfrmAddShelf>(f.window->shelfRegister());
        dialog->ShelfEditorMode = 1;
        delete f.window.data();
        f.app->clear();
        QCOMPARE(dialog->exec(), int(QDialog::Rejected));
        QCOMPARE(f.app->texts(), QStringList{"货架－商品对照窗口已关闭"});
    }

    // The department picker of the grid-tools library: the sales-floor departments only.
    void departmentPicker_data()
    {
        QTest::addColumn<int>("choose"); // row to choose, -1: cancel
        QTest::addColumn<QString>("department");
        QTest::newRow("second row") << 1 << "02";
        QTest::newRow("nothing chosen") << -1 << "01";
    }
    void departmentPicker()
    {
        QFETCH(int, choose);
        QFETCH(QString, department);
        if (!brenloAvailable())
            QSKIP("the grid-tools library is not built");
        openDialog(2); // A01, department 01
        QCOMPARE(dialog->lblGrpName->text(), QStringLiteral("食品")); // the name beside the code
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
                    return; // rejected
                rows->setCurrentIndex(rows->model()->index(choose, 0));
                QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
            },
            &driven);
        QTest::mouseClick(dialog->btnSelDept, Qt::LeftButton);
        QVERIFY(driven);
        QCOMPARE(shown, (QStringList{"01|食品", "02|百货", "部门编码", "部门名称"}));
        QCOMPARE(dialog->edtGrpNo->text(), department);
        QCOMPARE(shelfField(QStringLiteral("GrpNo")), department);
        QCOMPARE(dialog->lblGrpName->text(), department == QLatin1String("02") ? QStringLiteral("百货") : QStringLiteral("食品"));
        QVERIFY2(f.app->boxes.isEmpty(), qPrintable(f.app->texts().join('|')));
    }

    // The boxes to fill are marked; a box only the picker fills (and the code when editing)
    // has the dialog's colour, not a box's.
    void requiredAndReadOnlyBoxesShow_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("add") << 1;
        QTest::newRow("edit") << 2;
    }
    void requiredAndReadOnlyBoxesShow()
    {
        QFETCH(int, mode);
        openDialog(mode);
        QStringList marked;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            if (label->text() == QLatin1String("*") && label->isVisible())
                marked << label->objectName();
        marked.sort();
        QCOMPARE(marked, (QStringList{"required_edtFzpep", "required_edtShelfCode", "required_edtShelfName",
                                      "required_edtShelfSpecs", "required_edtShelfType"}));
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(dialog->edtShelfName);
        QCOMPARE(a->text(QAccessible::Description), QStringLiteral("必填"));
        const QColor face = dialog->palette().color(QPalette::Window);
        const QColor box = dialog->palette().color(QPalette::Base);
        QVERIFY(face != box);
        QCOMPARE(dialog->edtGrpNo->palette().color(QPalette::Base), face);
        QCOMPARE(dialog->edtShelfCode->palette().color(QPalette::Base), mode == 2 ? face : box);
        QCOMPARE(dialog->edtShelfName->palette().color(QPalette::Base), box);
        // Each mark stands before its label.
        const QLabel *mark = dialog->findChild<QLabel *>(QStringLiteral("required_edtShelfCode"));
        QVERIFY(mark->geometry().right() < dialog->lblShelfCode->x());
        QCOMPARE(mark->y(), dialog->lblShelfCode->y());
    }
};

QTEST_MAIN(TestAddShelf)
#include "tst_add_shelf.moc"
