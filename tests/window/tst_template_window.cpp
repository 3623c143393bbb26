// The template window: tool bar, status bar, close rule and grid colours.

#include "framework/template_fx.h"
#include "host_link/current_application.h"
#include "platform/db_grid.h"
#include "recording_application.h"

#include <QListWidget>
#include <QMenu>
#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <memory>

using namespace vorbel;

// Runs TfrmTemplateFX as a sub-window of a real QMdiArea and checks its buttons, frame, placement,
// closing and grid colours. Before each test, and each data row of toolBar, init builds a fresh
// host window and area; cleanup destroys them afterwards. Most tests get their window from
// openWindow, while those about parenting and first placement construct it themselves because the
// steps before show() are what they check. Windows delete themselves on closing, so a test that
// closes one has to let deferred deletions run before it can see the result.
class TestTemplateWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<QMainWindow> main;
    // Owned by main once it is the central widget, so the pointer dangles between cleanup and the
    // next init.
    QMdiArea *area = nullptr;
    testing_support::RecordingApplication app;

    // The returned window is deleted after an accepted close; a caller that closes it needs a
    // QPointer to look at it afterwards.
    TfrmTemplateFX *openWindow()
    {
        auto *w = new TfrmTemplateFX;
        w->setAttribute(Qt::WA_DeleteOnClose);
        area->addSubWindow(w);
        w->show();
        area->setActiveSubWindow(w);
        return w;
    }

private slots:
    void init()
    {
        main = std::make_unique<QMainWindow>();
        area = new QMdiArea;
        main->setCentralWidget(area);
        main->resize(1000, 700);
        main->show();
        main->activateWindow();
        // Key presses reach shortcuts only in an active window, so a host that never becomes
        // active fails here and not later in closeRule.
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        setCurrentApplication(&app);
    }
    // Takes the area and every sub-window still open with it, which is why tests may leave their
    // window open.
    void cleanup() { main.reset(); }

    void toolBar_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("picture");
        QTest::newRow("close") << "TBtnClose" << "关闭&X" << "关闭Alt+X" << 0;
        QTest::newRow("query") << "TBtnQuery" << "查询&Q" << "查询Alt+Q" << 7;
        QTest::newRow("print") << "TBtnPrint" << "打印&P" << "打印Alt+P" << 8;
        QTest::newRow("set") << "TBtnSet" << "设置&Z" << "设置ALT+Z" << 15;
        QTest::newRow("point") << "TBtnPoint" << "定位&O" << "定位ALT+O" << 14;
        QTest::newRow("filter") << "TBtnFilter" << "过滤&T" << "过滤ALT+T" << 19;
        // The empty hint means the button's tool tip must be empty, although its caption carries
        // an accelerator like the others.
        QTest::newRow("refresh: hint not shown") << "TBtnRefresh" << "刷新&B" << "" << 18;
    }
    void toolBar()
    {
        QFETCH(QString, name);
        TfrmTemplateFX *w = openWindow();
        auto *button = w->findChild<QToolButton *>(name);
        QVERIFY(button);
        QTEST(button->text(), "caption");
        QTEST(button->toolTip(), "hint");
        QTEST(button->property("picture").toInt(), "picture");
        QCOMPARE(button->height(), 35);
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(!button->accessibleName().isEmpty());
    }

    void frame()
    {
        TfrmTemplateFX *w = openWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("frmTemplateFX"));
        QCOMPARE(w->size(), QSize(793, 462));
        QCOMPARE(w->statusPanelText(0), QStringLiteral(" 提示信息"));
        QCOMPARE(w->statusPanelText(1), QString());
        QCOMPARE(w->PanelGF->height(), 26);
        QCOMPARE(w->StatusBar1->height(), 20);
        QCOMPARE(w->actHelp->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(w->pmnuExpExcel->text(), QStringLiteral("输出EXCEL文件"));
        // The menu is the drop-down of a tool button of its own.
        QCOMPARE(w->TBtnExport->text(), QStringLiteral("输出&E"));
        QCOMPARE(w->TBtnExport->toolTip(), QStringLiteral("输出Alt+E"));
        QCOMPARE(w->TBtnExport->menu(), w->pExpMenus);
        QVERIFY(!w->pExpMenus->isVisible());
    }

    // Made in an area's viewport, the window is that area's sub-window, once.
    void madeInAnAreaIsItsSubWindow()
    {
        // There is no addSubWindow here: the constructor alone has to register the window with the
        // area that owns the viewport.
        auto *w = new TfrmTemplateFX(area->viewport());
        w->setAttribute(Qt::WA_DeleteOnClose);
        QCOMPARE(area->subWindowList(), QList<QMdiSubWindow *>{w});
        QCOMPARE(w->mdiArea(), area);
        w->show();
        // Showing must not register it a second time, so the list still holds exactly one entry.
        QCOMPARE(area->subWindowList(), QList<QMdiSubWindow *>{w});
        QCOMPARE(w->size(), QSize(793, 462));
        QCOMPARE(w->windowTitle(), QStringLiteral("frmTemplateFX"));
        w->close();
        // Deletion after close() is deferred, so the list is polled while events run.
        QTRY_VERIFY(area->subWindowList().isEmpty());
    }

    // The window first appears centred over the host's client area, where it stays: it is not
    // moved there once visible.
    void firstShownCentred()
    {
        struct MovesWhileVisible : QObject {
            int moves = 0;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                // Moves made while the window is still hidden are allowed and not counted.
                if (event->type() == QEvent::Move && static_cast<QWidget *>(watched)->isVisible())
                    ++moves;
                return false;
            }
        } watch;
        auto *w = new TfrmTemplateFX;
        w->setAttribute(Qt::WA_DeleteOnClose);
        area->addSubWindow(w);
        // Installed before show(), so that a move during the showing itself is caught too.
        w->installEventFilter(&watch);
        w->show();
        QCoreApplication::processEvents();
        const QSize room = area->viewport()->size();
        // The halves are integer divisions: in a room 1000 wide, the 793 wide window would stand
        // at (1000 - 793) / 2 = 103.
        QCOMPARE(w->pos(), QPoint((room.width() - w->width()) / 2, (room.height() - w->height()) / 2));
        QCOMPARE(watch.moves, 0);
        w->removeEventFilter(&watch);
        w->close();
    }

    // While the close button is disabled no request closes the window: not the close box,
    // not the host's request to close its child windows, not Alt+X.
    void closeRule()
    {
        // The QPointer turns null when the window is deleted, which tells a refused close from an
        // accepted one.
        QPointer<TfrmTemplateFX> w = openWindow();
        w->DisableToolButtons();
        for (QToolButton *b : {w->TBtnClose, w->TBtnQuery, w->TBtnPrint, w->TBtnSet})
            QVERIFY(!b->isEnabled());
        QVERIFY(w->TBtnPoint->isEnabled());
        QVERIFY(!w->close());
        area->closeAllSubWindows();
        QTest::keyClick(w.data(), Qt::Key_X, Qt::AltModifier);
        // An accepted close would only have queued the deletion; running it now makes the
        // following check of w meaningful.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w);
        QVERIFY(w->isVisible());

        w->EnableToolButtons();
        // Sent to the host window this time, so Alt+X has to work without the key going to the
        // sub-window itself.
        QTest::keyClick(main.get(), Qt::Key_X, Qt::AltModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }

    void gridColours()
    {
        TfrmTemplateFX *w = openWindow();
        auto *layout = new QVBoxLayout(w->clientArea());
        auto *plain = new QTableView;
        auto *grid = new plat::DbGrid;
        auto *tree = new QTreeView;
        auto *list = new QListWidget;
        auto *edit = new QLineEdit;
        // The list's type is spelled out because the pointers have different types and none could
        // be deduced.
        for (QWidget *c : std::initializer_list<QWidget *>{plain, grid, tree, list, edit})
            layout->addWidget(c);
        const QColor editBase = edit->palette().color(QPalette::Base);
        const QColor footerBefore = grid->footerColor();
        // The controls were added after the window's first show, so only a second show can colour
        // them.
        w->hide();
        w->show(); // colours are set on every show
        for (QWidget *c : std::initializer_list<QWidget *>{plain, grid, tree, list})
            QCOMPARE(c->palette().color(QPalette::Base), QColor(200, 214, 240));
        QCOMPARE(grid->footerColor(), QColor(166, 202, 240));
        QVERIFY(footerBefore != grid->footerColor());
        // A line edit is no grid or list and must keep the base colour it had before the second
        // show.
        QCOMPARE(edit->palette().color(QPalette::Base), editBase);
    }
};

QTEST_MAIN(TestTemplateWindow)
#include "tst_template_window.moc"
