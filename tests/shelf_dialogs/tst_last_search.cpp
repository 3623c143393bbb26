// "上次的查询" in the add-goods dialog: offered once this user has run a search, per user; it
// opens the condition dialog with that search, which runs at once with Enter.

#include "dialog_fixture.h"
#include "modal_answers.h"

#include "framework/query_pas.h"
#include "framework/saved_search_store.h"
#include "shelf/add_shelf_sp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

using namespace testing_support;
using namespace vorbel;

class TestLastSearch : public QObject {
    Q_OBJECT
    DialogFixture f;
    std::unique_ptr<TfrmAddShelfSp> dialog;

    TfrmAddShelfSp *openDialog()
    {
        dialog = std::make_unique<TfrmAddShelfSp>(f.window->shelfRegister());
        dialog->TargetShelfCode = QStringLiteral("A01");
        dialog->show();
        if (!activate(dialog.get()))
            qWarning("the dialog did not become active");
        return dialog.get();
    }
    QStringList found() const
    {
        QStringList codes;
        for (int r = 0; r < dialog->Query1->recordCount(); ++r)
            codes << dialog->Query1->fieldValue(r, QStringLiteral("incode")).toString();
        return codes;
    }

private slots:
    void init()
    {
        QVERIFY(f.setUp(QStringLiteral("ZELLAST")));
        f.db->exec("insert into querycs (Item, ItemIndex, ItemName, FieldName, Fieldtype, Mark) values "
                   "('goods', 1, '商品编码', 'incode', 'C', '1'), ('goods', 2, '零售价', 'snprc', 'N', '1')");
        f.window = f.openWindow();
        f.app->clear();
    }
    void cleanup()
    {
        dialog.reset();
        f.tearDown();
    }

    void offeredAfterASearch()
    {
        openDialog();
        QCOMPARE(dialog->btnLastSearch->text(), QStringLiteral("上次的查询(&R)"));
        QVERIFY(!dialog->btnLastSearch->isEnabled()); // nothing run yet
        QCOMPARE(dialog->btnLastSearch->focusPolicy(), Qt::NoFocus);

        // "查询&Q": 零售价 >= 3, by 商品编码 descending.
        bool driven = false;
        whenModal<TfrmQueryPAS>(
            [](TfrmQueryPAS *d) {
                SavedSearch search;
                search.conditions = {SavedCondition{QStringLiteral("零售价"), QStringLiteral(">="), QStringLiteral("3"), {}}};
                search.sortItem = QStringLiteral("商品编码");
                search.descending = true;
                d->loadSearch(search, QStringLiteral("test"));
                QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
            },
            &driven);
        QTest::mouseClick(dialog->dxButton3, Qt::LeftButton);
        QVERIFY(driven);
        QVERIFY(activate(dialog.get()));
        QCOMPARE(found(), (QStringList{"G5", "G4"}));
        QVERIFY(dialog->btnLastSearch->isEnabled());

        // The next opening offers it; Alt+R opens the condition dialog with it, and Enter on
        // "执行&E" runs it.
        dialog.reset();
        openDialog();
        QVERIFY(dialog->btnLastSearch->isEnabled());
        QStringList shown;
        driven = false;
        ModalAnswers answers(std::function<void(TfrmQueryPAS *)>([&](TfrmQueryPAS *d) {
            driven = true;
            for (const ConditionEntry &e : d->entries())
                shown << e.displayText;
            activate(d);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }));
        QTest::keyClick(dialog->edtShelfCode, Qt::Key_R, Qt::AltModifier);
        QTRY_VERIFY(driven); // a button's letter clicks it a moment later, as it shows the press
        QCOMPARE(shown, QStringList{"(零售价 >= 3) "});
        QVERIFY(activate(dialog.get()));
        QCOMPARE(found(), (QStringList{"G5", "G4"}));
        QVERIFY(f.app->boxes.isEmpty());

        // Another user has a last search of their own.
        f.block->setUserCode(QStringLiteral("Z02"));
        dialog.reset();
        openDialog();
        QVERIFY(!dialog->btnLastSearch->isEnabled());
    }
};

QTEST_MAIN(TestLastSearch)
#include "tst_last_search.moc"
