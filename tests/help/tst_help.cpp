// Context help with the real control and the demo help file in bin/Help: the topic of a
// keyword, the index for an unknown one, one help window, one load and one initialisation of
// the control, and the path of the help file beside the host.

#include "common/html_help.h"
#include "common/report_chooser.h"
#include "host_link/current_application.h"
#include "platform/library_loader.h"
#include "recording_application.h"
#include "tools/hhctrl/html_help_control.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QTest>
#include <QTextBrowser>
#include <cstddef>

// The library's record and the control's must agree field by field.
static_assert(sizeof(vorbel::HH_AKLINK) == sizeof(hhctrl::KeywordLink));
// Equal sizes alone would let two fields of the same width swap places unnoticed, so the offsets
// are compared one by one as well. A difference stops the build instead of failing a test.
static_assert(offsetof(vorbel::HH_AKLINK, reserved) == offsetof(hhctrl::KeywordLink, reserved));
static_assert(offsetof(vorbel::HH_AKLINK, keywords) == offsetof(hhctrl::KeywordLink, keywords));
static_assert(offsetof(vorbel::HH_AKLINK, url) == offsetof(hhctrl::KeywordLink, url));
static_assert(offsetof(vorbel::HH_AKLINK, messageText) == offsetof(hhctrl::KeywordLink, messageText));
static_assert(offsetof(vorbel::HH_AKLINK, messageTitle) == offsetof(hhctrl::KeywordLink, messageTitle));
static_assert(offsetof(vorbel::HH_AKLINK, window) == offsetof(hhctrl::KeywordLink, window));
static_assert(offsetof(vorbel::HH_AKLINK, indexOnFail) == offsetof(hhctrl::KeywordLink, indexOnFail));
// The command numbers are defined on both sides too, so a change to one of them alone must not
// compile.
static_assert(vorbel::HH_KEYWORD_LOOKUP == hhctrl::kKeywordLookup && vorbel::HH_INITIALIZE == hhctrl::kInitialize);

namespace {
const QString kHelpWindowName = QStringLiteral("HtmlHelpWindow");

// topLevelWidgets() also lists hidden widgets, so a help window that was closed but not deleted is
// still counted here.
QList<QWidget *> helpWindows()
{
    QList<QWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == kHelpWindowName)
            found << w;
    }
    return found;
}

// Null when there is no help window and also when there are two or more, so a test that verifies
// this pointer checks at the same time that the window is the only one.
QWidget *helpWindow()
{
    const QList<QWidget *> found = helpWindows();
    return found.size() == 1 ? found.first() : nullptr;
}

// The keywords of help/ZelHelp.hhk, in the file's order.
const QStringList kDemoKeywords = {
    QStringLiteral("报表模板"), QStringLiteral("查询条件"), QStringLiteral("打印"), QStringLiteral("对照表"),
    QStringLiteral("负责人"), QStringLiteral("货架"), QStringLiteral("删除货架"), QStringLiteral("删除货架商品"),
    QStringLiteral("修改货架"), QStringLiteral("增加货架"), QStringLiteral("货架－商品对照"), QStringLiteral("盘点货架"),
    QStringLiteral("权限"),
    QStringLiteral("删除商品"), QStringLiteral("商品"), QStringLiteral("增加商品"), QStringLiteral("运算符"),
};
} // namespace

// Qt Test runs these functions in the order they are declared, in one process. None of them
// deletes the help window, so a function can meet the window as the one before left it: on another
// topic, with the index shown, or closed.
class TestHelp : public QObject {
    Q_OBJECT

private slots:
    // The recording applications are locals of the test functions. This runs after each function
    // and each data row, also after a failed check, so the pointer is dropped before the next
    // lookup could use a destroyed object.
    void cleanup() { vorbel::setCurrentApplication(nullptr); }

    // The heading has a column of its own because it can differ from the keyword: 增加货架 and 修改货架
    // both lead to /shelf_editor.htm, whose heading names the two.
    void showsTopicOfKeyword_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("heading");
        QTest::newRow("shelf-goods window") << QStringLiteral("货架－商品对照") << QStringLiteral("/shelf_goods.htm") << QStringLiteral("货架－商品对照");
        QTest::newRow("query condition") << QStringLiteral("查询条件") << QStringLiteral("/query_condition.htm") << QStringLiteral("查询条件");
        QTest::newRow("add shelf") << QStringLiteral("增加货架") << QStringLiteral("/shelf_editor.htm") << QStringLiteral("增加货架、修改货架");
        QTest::newRow("edit shelf") << QStringLiteral("修改货架") << QStringLiteral("/shelf_editor.htm") << QStringLiteral("增加货架、修改货架");
        QTest::newRow("add goods") << QStringLiteral("增加商品") << QStringLiteral("/add_goods.htm") << QStringLiteral("增加商品");
        QTest::newRow("shelf check") << QStringLiteral("盘点货架") << QStringLiteral("/shelf_check.htm") << QStringLiteral("盘点货架");
    }

    void showsTopicOfKeyword()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, topic);
        QFETCH(QString, heading);
        vorbel::ShowHelpKeyword(keyword);

        QWidget *window = helpWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(window->isWindow());
        QCOMPARE(window->parentWidget(), nullptr);
        QCOMPARE(window->windowModality(), Qt::NonModal);
        QCOMPARE(window->windowTitle(), QStringLiteral("管理系统帮助"));
        // No current application is set in this test, so the help file is expected beside the test
        // program itself.
        QCOMPARE(window->property("helpFile").toString(), QCoreApplication::applicationDirPath() + QStringLiteral("/Help/ZelHelp.chm"));
        QCOMPARE(window->property("topicUrl").toString(), topic);
        QCOMPARE(window->property("indexShown").toBool(), false);
        QCOMPARE(window->property("message").toString(), QString());
        auto *browser = window->findChild<QTextBrowser *>();
        QVERIFY(browser);
        // The properties could be right with an empty page; the text proves that the topic was
        // really read. A failure prints the first 80 characters shown.
        QVERIFY2(browser->toPlainText().startsWith(heading), qPrintable(browser->toPlainText().left(80)));
    }

    void unknownKeywordShowsIndex()
    {
        // 盘点 is only the beginning of the keyword 盘点货架, so this also checks that a lookup takes
        // whole keywords and does not settle for a similar one.
        const QString keyword = QStringLiteral("盘点");
        vorbel::ShowHelpKeyword(keyword);

        QWidget *window = helpWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->property("indexShown").toBool(), true);
        QCOMPARE(window->property("keywords").toStringList(), kDemoKeywords);
        QCOMPARE(window->property("message").toString(), QStringLiteral("没有找到关键字：盘点"));
        auto *keywordBox = window->findChild<QLineEdit *>();
        QVERIFY(keywordBox);
        QCOMPARE(keywordBox->text(), keyword);

        // A known keyword afterwards shows its topic alone again.
        vorbel::ShowHelpKeyword(QStringLiteral("增加商品"));
        // The same window pointer is checked again on purpose: the lookup has to switch the open
        // window back, hiding the index and clearing the message of the failed search.
        QCOMPARE(window->property("indexShown").toBool(), false);
        QCOMPARE(window->property("topicUrl").toString(), QStringLiteral("/add_goods.htm"));
        QCOMPARE(window->property("message").toString(), QString());
    }

    void oneWindowAndOneInitialisation()
    {
        vorbel::ShowHelpKeyword(QStringLiteral("货架－商品对照"));
        QWidget *first = helpWindow();
        QVERIFY(first);
        first->close(); // the user closes it; the next lookup shows the same window again
        vorbel::ShowHelpKeyword(QStringLiteral("查询条件"));
        // The closed window still counts, so a second window made by the second lookup would give
        // 2 here. Using `first` after close() relies on closing to hide the window, not delete it.
        QCOMPARE(helpWindows().size(), 1);
        QCOMPARE(helpWindow(), first);
        QVERIFY(first->isVisible());

        // Loaded once and never freed: the library holds the one outstanding load.
        const QString control = plat::Library::systemDirectory() + QStringLiteral("/HHCTRL.OCX");
        QCOMPARE(plat::Library::loadCount(control), 1);
        // The probe loads the same file again and so reaches the counter inside the control
        // already in use. The count of 1 covers the lookups of the earlier tests too, not just the
        // two above.
        plat::Library probe;
        QVERIFY2(probe.load(control), qPrintable(probe.errorText()));
        const auto initializeCount = probe.resolveAs<int (*)()>("HtmlHelpInitializeCount");
        QVERIFY(initializeCount);
        QCOMPARE(initializeCount(), 1);
        probe.free();
        // The probe has given back its own load, and the library's must remain: a count of 0 would
        // mean that the control was unloaded while its window still exists.
        QCOMPARE(plat::Library::loadCount(control), 1);
    }

    // The first column picks how the body builds the dialog. "caption" and "keyword" make a plain
    // dialog with a help key, "chooser" the real report chooser, whose topic includes a position
    // within the page.
    void f1InADialogOpensItsTopicInFront_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("topic");
        QTest::newRow("its caption as the topic") << QStringLiteral("caption") << QStringLiteral("/shelf_editor.htm");
        QTest::newRow("a topic of its own") << QStringLiteral("keyword") << QStringLiteral("/add_goods.htm");
        QTest::newRow("report template chooser") << QStringLiteral("chooser") << QStringLiteral("/shelf_goods.htm#print");
    }

    // F1 in a modal dialog opens the help at the dialog's topic; the help window stays usable
    // in front of the dialog (it is no window the dialog blocks), and Esc closes it.
    void f1InADialogOpensItsTopicInFront()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, topic);
        // Declared before the dialog, so it is destroyed after it and stays valid for as long as
        // the dialog lives.
        testing_support::RecordingApplication app;
        vorbel::setCurrentApplication(&app);
        std::unique_ptr<QDialog> shown;
        // The chooser gets no help key from the test; F1 has to work through what the chooser sets
        // up itself.
        if (dialog == QLatin1String("chooser")) {
            auto chooser = std::make_unique<vorbel::TfrmSelfrRpt>();
            chooser->ChooseMode = 0;
            chooser->RptBaseName = QStringLiteral("货架商品对照");
            shown = std::move(chooser);
        } else {
            shown = std::make_unique<QDialog>();
            // With no keyword given the caption is looked up: 修改货架 leads to /shelf_editor.htm. In
            // the other case the caption ends in a record count and is no keyword of the help
            // file, so only the given 增加商品 can lead to /add_goods.htm.
            shown->setWindowTitle(dialog == QLatin1String("caption") ? QStringLiteral("修改货架") : QStringLiteral("增加商品(记录数:3)"));
            vorbel::InstallHelpKey(shown.get(), dialog == QLatin1String("caption") ? QString() : QStringLiteral("增加商品"));
        }
        QString shownTopic;
        bool inFront = false;
        bool closedByEsc = false;
        // exec() does not return until the dialog ends, so the steps are queued beforehand and run
        // inside its event loop. They leave their results in the locals above, which are compared
        // once exec() is back.
        QTimer::singleShot(0, shown.get(), [&] {
            QDialog *d = shown.get();
            QTRY_VERIFY(QApplication::activeModalWidget() == d);
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            // The key goes to the widget with the focus, as a real key press would, and to the
            // dialog itself when no child has the focus.
            QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_F1);
            QWidget *help = helpWindow();
            if (help) {
                shownTopic = help->property("topicUrl").toString();
                // The dialog's window as transient parent ties the help window to it, which keeps
                // the help above the modal dialog.
                inFront = help->isVisible() && help->windowHandle()->transientParent() == d->windowHandle();
                QVERIFY(QTest::qWaitForWindowActive(help)); // usable, though the dialog is modal
                QTest::keyClick(help->focusWidget() ? help->focusWidget() : help, Qt::Key_Escape);
                closedByEsc = !help->isVisible();
            }
            // Reached without a help window as well, so exec() still returns; the topic is then
            // empty and the comparison below fails.
            d->reject();
        });
        shown->exec();
        QCOMPARE(shownTopic, topic);
        QVERIFY(inFront);
        QVERIFY(closedByEsc);
        QCOMPARE(app.texts(), QStringList());
    }

    void theHelpWindowOpensInsideTheScreen()
    {
        vorbel::ShowHelpKeyword(QStringLiteral("货架－商品对照"));
        QWidget *window = helpWindow();
        QVERIFY(window);
        const QRect room = window->screen()->availableGeometry();
        QVERIFY(room.contains(window->geometry()));
        // Left far outside the screen and closed: the next F1 brings it back inside.
        window->setGeometry(room.right() + 500, room.bottom() + 500, room.width() + 300, 400);
        // The window is now 300 pixels wider than the room on the screen, so moving it back is not
        // enough: the next lookup must also make it narrower for the check on its geometry to
        // hold.
        window->close();
        vorbel::ShowHelpKeyword(QStringLiteral("查询条件"));
        QVERIFY(window->isVisible());
        QVERIFY2(room.contains(window->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(window->x()).arg(window->y()).arg(window->width()).arg(window->height())));
        QCOMPARE(window->windowHandle()->transientParent(), nullptr); // from no dialog: no owner
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
    }

    void helpFileBesideHost_data()
    {
        QTest::addColumn<QString>("exeName");
        QTest::addColumn<QString>("helpFile");
        // The folder of /host is the root, which already ends in a slash; simply appending "/Help"
        // to it would give "//Help/ZelHelp.chm".
        QTest::newRow("root folder") << QStringLiteral("/host") << QStringLiteral("/Help/ZelHelp.chm");
        QTest::newRow("sub folder") << QStringLiteral("/nonexistent/shop/host") << QStringLiteral("/nonexistent/shop/Help/ZelHelp.chm");
    }

    // Hosts whose folder has no help file: the window names the file, in no box.
    void helpFileBesideHost()
    {
        QFETCH(QString, exeName);
        QFETCH(QString, helpFile);
        testing_support::RecordingApplication app;
        // Only the name counts, and no such program has to exist: the folder part of it decides
        // where the help file is looked for.
        app.setExeName(exeName);
        vorbel::setCurrentApplication(&app);

        vorbel::ShowHelpKeyword(QStringLiteral("货架－商品对照"));

        QWidget *window = helpWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->property("helpFile").toString(), helpFile);
        QCOMPARE(window->property("message").toString(), QStringLiteral("无法打开帮助文件：") + helpFile);
        QCOMPARE(window->property("indexShown").toBool(), true);
        QCOMPARE(window->property("keywords").toStringList(), QStringList());
        // The window may still have shown a topic from an earlier test, so an empty topic and an
        // empty keyword list also prove that nothing of the previous file is left.
        QCOMPARE(window->property("topicUrl").toString(), QString());
        QCOMPARE(app.boxes.size(), 0);
    }
};

// The class is declared in this source file, not in a header, so its generated meta-object code
// has to be included below it.
QTEST_MAIN(TestHelp)
#include "tst_help.moc"
