// The shelf editor when another workstation changed or deleted the shelf being edited: the
// conflict side by side, driven by keys, on every driver row: keep theirs, apply mine, go on
// editing, and a shelf deleted meanwhile saved as new.

#include "dialog_fixture.h"
#include "driver_window_fixture.h"
#include "modal_answers.h"

#include "platform/db_controls.h"
#include "shelf/add_shelf.h"
#include "shelf/shelf_conflict_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>

using namespace testing_support;
using namespace vorbel;

namespace {
const QStringList kRows = {
    importantRow(1, 0, 2),
    "insert into shelf values ('A01','饮料一号','立式','4层','01','张伟',''), ('A02','饮料二号','立式','5层','01','李娜','')",
    "insert into muser values ('u1','张伟'), ('u2','李娜'), ('u3','王芳')",
};

void press(TfrmShelfConflict *dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::AltModifier)
{
    activate(dialog);
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// What the conflict dialog showed.
struct Shown {
    bool came = false;
    QString firstLine;
    QString message;
    QStringList rows;   // title: typed | read | now
    QStringList marked; // titles of the marked rows
};
} // namespace

class TestShelfConflict : public QObject {
    Q_OBJECT
    DriverWindowFixture f;
    std::unique_ptr<TfrmAddShelf> editor;

    bool open()
    {
        QFETCH(Driver, driver);
        if (QString why; !driverAvailable(driver, &why)) {
            QTest::qSkip(qPrintable(why), __FILE__, __LINE__);
            return false;
        }
        if (!f.setUp(driver, kRows))
            return false;
        // A02 edited: its name typed anew.
        f.window->QueryShelf->moveTo(1);
        editor = std::make_unique<TfrmAddShelf>(f.window->shelfRegister());
        editor->ShelfEditorMode = 2;
        editor->show();
        if (!activate(editor.get()))
            return false;
        editor->edtShelfName->setFocus();
        editor->edtShelfName->selectAll();
        typeText(editor->edtShelfName, QStringLiteral("饮料二号（改）"));
        return true;
    }
    QStringList stored() const
    {
        return f.db.rows("select ShelfCode, ShelfName, ShelfType, FzPep, Remark from shelf order by ShelfCode");
    }
    // Presses "确定"; the conflict dialog that comes is read, then answered with `key` (Alt and
    // the key, or Esc).
    Shown saveAnswering(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::AltModifier)
    {
        Shown shown;
        ModalAnswers answerer(std::function<void(TfrmShelfConflict *)>([&](TfrmShelfConflict *d) {
            shown.came = true;
            shown.message = d->lblMessage->text();
            shown.firstLine = shown.message.section(QLatin1Char('\n'), 0, 0);
            for (int r = 0; r < d->gridFields->rowCount(); ++r) {
                const QString title = d->gridFields->verticalHeaderItem(r)->text();
                QStringList cells{title};
                for (int c = 0; c < 3; ++c)
                    cells << d->gridFields->item(r, c)->text();
                shown.rows << cells.join(QLatin1Char('|'));
                if (d->isMarked(r))
                    shown.marked << title;
            }
            press(d, key, modifiers);
        }));
        QTest::mouseClick(editor->dxButton1, Qt::LeftButton);
        return shown;
    }
    void listMatchesTheDatabase()
    {
        QVERIFY(!f.window->QueryShelf->updatesPending());
        QStringList listed;
        for (int r = 0; r < f.window->QueryShelf->recordCount(); ++r) {
            QStringList columns;
            for (const char *field : {"ShelfCode", "ShelfName", "ShelfType", "FzPep", "Remark"})
                columns << f.window->QueryShelf->fieldValue(r, QLatin1String(field)).toString();
            listed << columns.join(QLatin1Char('|'));
        }
        QCOMPARE(listed, stored());
    }

private slots:
    void cleanup()
    {
        editor.reset();
        f.tearDown();
    }

    // The other's version is kept: nothing of the user's is written, and the editor shows what
    // the database holds, still editing.
    void keepTheirs_data() { addDriverRows(); }
    void keepTheirs()
    {
        if (!open())
            return;
        f.db.exec("update shelf set FzPep = '王芳', Remark = '搬到二楼' where ShelfCode = 'A02'");
        const Shown shown = saveAnswering(Qt::Key_K);
        QVERIFY(shown.came);
        QCOMPARE(shown.firstLine, QStringLiteral("该记录已被其他用户修改或删除！"));
        QVERIFY(shown.rows.contains(QStringLiteral("* 名称|饮料二号（改）|饮料二号|饮料二号")));
        QVERIFY(shown.rows.contains(QStringLiteral("* 负责人|李娜|李娜|王芳")));
        QVERIFY(shown.rows.contains(QStringLiteral("类型|立式|立式|立式")));
        QCOMPARE(shown.marked, (QStringList{"* 名称", "* 负责人", "* 备注"}));
        QVERIFY(f.app->boxes.isEmpty()); // the dialog tells it, no error box
        QCOMPARE(stored(), (QStringList{"A01|饮料一号|立式|张伟|", "A02|饮料二号|立式|王芳|搬到二楼"}));
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->edtShelfName->text(), QStringLiteral("饮料二号"));
        QCOMPARE(editor->edtFzpep->currentText(), QStringLiteral("王芳"));
        QCOMPARE(editor->edtRemark->text(), QStringLiteral("搬到二楼"));
        QCOMPARE(f.window->QueryShelf->state(), plat::DataList::State::Edit);
        // Saving now writes the other's version as it is: no conflict.
        QTest::mouseClick(editor->dxButton1, Qt::LeftButton);
        QVERIFY(!editor->isVisible());
        listMatchesTheDatabase();
    }

    // The user's changes go over the other's, against the values now read: the fields the
    // user did not change keep the other's values.
    void applyMine_data() { addDriverRows(); }
    void applyMine()
    {
        if (!open())
            return;
        f.db.exec("update shelf set FzPep = '王芳' where ShelfCode = 'A02'");
        const Shown shown = saveAnswering(Qt::Key_A);
        QVERIFY(shown.came);
        QCOMPARE(stored(), (QStringList{"A01|饮料一号|立式|张伟|", "A02|饮料二号（改）|立式|王芳|"}));
        QVERIFY(!editor->isVisible());
        QVERIFY(f.app->boxes.isEmpty());
        listMatchesTheDatabase();
    }

    // Applying mine is checked again: changed once more meanwhile, the conflict comes again
    // with the newest values.
    void applyMineIsCheckedAgain_data() { addDriverRows(); }
    void applyMineIsCheckedAgain()
    {
        if (!open())
            return;
        f.db.exec("update shelf set FzPep = '王芳' where ShelfCode = 'A02'");
        int dialogs = 0;
        QString lastNow;
        ModalAnswers answerer(std::function<void(TfrmShelfConflict *)>([&](TfrmShelfConflict *d) {
            ++dialogs;
            lastNow = d->gridFields->item(5, 2)->text(); // 负责人, now
            if (dialogs == 1) // changed once more while the user reads
                f.db.exec("update shelf set FzPep = '赵强' where ShelfCode = 'A02'");
            press(d, Qt::Key_A);
        }));
        QTest::mouseClick(editor->dxButton1, Qt::LeftButton);
        QCOMPARE(dialogs, 2);
        QCOMPARE(lastNow, QStringLiteral("赵强"));
        QCOMPARE(stored().at(1), QStringLiteral("A02|饮料二号（改）|立式|赵强|"));
        listMatchesTheDatabase();
    }

    // Going on editing (Esc) keeps what was typed, now over the values read anew; the next
    // "确定" saves it without a conflict.
    void goOnEditing_data() { addDriverRows(); }
    void goOnEditing()
    {
        if (!open())
            return;
        f.db.exec("update shelf set ShelfType = '卧式' where ShelfCode = 'A02'");
        const Shown shown = saveAnswering(Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(shown.came);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->edtShelfName->text(), QStringLiteral("饮料二号（改）"));
        QCOMPARE(editor->edtShelfType->text(), QStringLiteral("卧式"));
        QCOMPARE(stored().at(1), QStringLiteral("A02|饮料二号|卧式|李娜|"));
        QTest::mouseClick(editor->dxButton1, Qt::LeftButton);
        QVERIFY(!editor->isVisible());
        QCOMPARE(stored().at(1), QStringLiteral("A02|饮料二号（改）|卧式|李娜|"));
        listMatchesTheDatabase();
    }

    // Deleted meanwhile: the dialog says so and offers to save what was typed as a new shelf.
    void deletedMeanwhileSavedAsNew_data() { addDriverRows(); }
    void deletedMeanwhileSavedAsNew()
    {
        if (!open())
            return;
        f.db.exec("delete from shelf where ShelfCode = 'A02'");
        const Shown shown = saveAnswering(Qt::Key_N);
        QVERIFY(shown.came);
        QCOMPARE(shown.firstLine, QStringLiteral("该记录已被其他用户修改或删除！"));
        QVERIFY2(shown.message.contains(QStringLiteral("货架A02已被其他用户删除")), qPrintable(shown.message));
        QVERIFY(shown.rows.contains(QStringLiteral("* 名称|饮料二号（改）|饮料二号|（已删除）")));
        QVERIFY(shown.rows.contains(QStringLiteral("负责人|李娜|李娜|（已删除）")));
        QCOMPARE(stored(), (QStringList{"A01|饮料一号|立式|张伟|", "A02|饮料二号（改）|立式|李娜|"}));
        QVERIFY(!editor->isVisible());
        listMatchesTheDatabase();
    }

    // Deleted meanwhile, and the user goes on editing: the boxes keep every typed value, and
    // "取消" drops the shelf as it would drop any unsaved one.
    void deletedMeanwhileThenCancelled_data() { addDriverRows(); }
    void deletedMeanwhileThenCancelled()
    {
        if (!open())
            return;
        f.db.exec("delete from shelf where ShelfCode = 'A02'");
        const Shown shown = saveAnswering(Qt::Key_E);
        QVERIFY(shown.came);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->edtShelfCode->text(), QStringLiteral("A02"));
        QCOMPARE(editor->edtShelfName->text(), QStringLiteral("饮料二号（改）"));
        QCOMPARE(editor->edtFzpep->currentText(), QStringLiteral("李娜"));
        QTest::mouseClick(editor->dxButton2, Qt::LeftButton);
        QVERIFY(!editor->isVisible());
        QCOMPARE(stored(), QStringList{"A01|饮料一号|立式|张伟|"});
        listMatchesTheDatabase();
    }
};

QTEST_MAIN(TestShelfConflict)
#include "tst_shelf_conflict.moc"
