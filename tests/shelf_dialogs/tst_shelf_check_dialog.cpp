// The shelf check as shop staff use it, over a real shelf–goods window: opened from the tool
// bar, codes typed into the scan box with Enter as a scanner types them, the signal of each
// kind of scan, the differences under the user's rights, the fix and the window after it,
// and a check paused, its window closed, and resumed.

#include "dialog_fixture.h"

#include "common/report_chooser.h"
#include "host_link/grant.h"
#include "host_link/system_params.h"
#include "platform/db_grid.h"
#include "shelf/check_diff_dialog.h"
#include "shelf/check_resume_dialog.h"
#include "shelf/shelf_check_dialog.h"
#include "shelf/shelf_check_store.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <cstring>

using namespace testing_support;
using namespace vorbel;

namespace {
GrantCopy grantOf(bool add, bool del)
{
    TGrantCtrl g;
    std::memset(&g, 0, sizeof g);
    g.AddRight = add ? TRightFlag{1, 'Y'} : TRightFlag{0, 0};
    g.EditRight = TRightFlag{1, 'Y'};
    g.DeleteRight = del ? TRightFlag{1, 'Y'} : TRightFlag{1, 'y'};
    return GrantCopy(g);
}

// Types a code into the widget with the focus and presses Enter, as a keyboard-wedge scanner.
void scan(QWidget *box, const QString &code)
{
    typeText(box, code);
    QTest::keyClick(box, Qt::Key_Return);
}
} // namespace

Q_DECLARE_METATYPE(ScanKind)

class TestShelfCheckDialog : public QObject {
    Q_OBJECT
    DialogFixture f;
    QTemporaryDir settings;

    // The check dialog over the window's current shelf, shown and active.
    std::unique_ptr<TfrmShelfCheck> openCheck(const GrantCopy &grant = grantOf(true, true))
    {
        auto dialog = std::make_unique<TfrmShelfCheck>(f.window->shelfRegister(), grant, f.window->userCode());
        dialog->startNew(f.window->shelfRegister()->currentShelfCode());
        dialog->show();
        if (!activate(dialog.get()))
            qWarning("the check did not become active");
        return dialog;
    }
    // G1 and G3 (of A02) scanned on A01, "完成&F", G3 moved away from A02 and the differences
    // executed; false when the differences never came.
    bool finishMovingG3(TfrmShelfCheck *d)
    {
        for (const char *code : {"G1", "G3"})
            scan(d->edtScan, QLatin1String(code));
        bool driven = false;
        whenModal<TfrmCheckDiff>(
            [](TfrmCheckDiff *diff) {
                diff->itemAdd->child(0)->setCheckState(TfrmCheckDiff::ColMove, Qt::Checked);
                QTest::mouseClick(diff->btnExecute, Qt::LeftButton);
            },
            &driven);
        QTest::mouseClick(d->btnFinish, Qt::LeftButton);
        return driven;
    }
    QStringList rowsOf(QTableView *grid, int column = 0) const
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, column).data().toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<ScanResult>();
        qputenv("VORBEL_SHELF_CHECK_FILE", settings.filePath(QStringLiteral("checks.ini")).toLocal8Bit());
    }
    void init()
    {
        QFile::remove(ShelfCheckStore::settingsFile());
        QVERIFY(f.setUp(QStringLiteral("CHECKDLG")));
        f.window = f.openWindow();
        f.window->setGrant(grantOf(true, true));
        f.app->clear();
    }
    void cleanup()
    {
        if (f.window)
            f.window->close();
        f.tearDown();
    }

    // "盘点货架…" with Alt+K opens the check of the current shelf; the scan box has the focus and
    // keeps it, and a scan moves a goods from "未扫到" to "已核对".
    void openedFromTheWindowAndScanned()
    {
        QCOMPARE(f.window->TBtnCheck->text(), QStringLiteral("盘点货架…"));
        QCOMPARE(f.window->TBtnCheck->toolTip(), QStringLiteral("盘点货架Alt+K"));
        bool driven = false;
        QString caption, words, checked, missing;
        bool focused = false, focusKept = false;
        whenModal<TfrmShelfCheck>(
            [&](TfrmShelfCheck *d) {
                activate(d);
                caption = d->windowTitle();
                focused = QApplication::focusWidget() == d->edtScan;
                scan(d->edtScan, QStringLiteral(" g1 "));
                words = d->lblResult->text();
                checked = d->lblChecked->text();
                missing = d->lblMissing->text();
                QTest::mouseClick(d->gridMissing->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
                QTest::mouseClick(d->chkSound, Qt::LeftButton);
                QTest::mouseClick(d->chkSound, Qt::LeftButton);
                focusKept = QApplication::focusWidget() == d->edtScan && d->edtScan->text().isEmpty();
                QTest::mouseClick(d->btnPause, Qt::LeftButton);
            },
            &driven);
        f.window->activateWindow();
        QTest::keyClick(f.window, Qt::Key_K, Qt::AltModifier);
        QVERIFY(driven);
        QCOMPARE(caption, QStringLiteral("盘点货架－A01 饮料一号"));
        QVERIFY(focused);
        QCOMPARE(words, QStringLiteral("已核对：G1 可乐"));
        QCOMPARE(checked, QStringLiteral("已核对（1种）"));
        QCOMPARE(missing, QStringLiteral("未扫到（1种）"));
        QVERIFY(focusKept);
        QCOMPARE(f.app->texts(), QStringList());
    }

    // The shelves grid's own menu offers the check too, of the shelf it was opened on.
    void openedFromTheShelvesGridsMenu()
    {
        QAction *entry = nullptr;
        for (QAction *action : f.window->DBGrid1->menuActions())
            if (action->objectName() == QLatin1String("actCheckShelf"))
                entry = action;
        QVERIFY(entry);
        QCOMPARE(entry->text(), QStringLiteral("盘点货架…"));
        QString caption;
        bool driven = false;
        whenModal<TfrmShelfCheck>(
            [&](TfrmShelfCheck *d) {
                caption = d->windowTitle();
                d->reject();
            },
            &driven);
        entry->trigger();
        QVERIFY(driven);
        QCOMPARE(caption, QStringLiteral("盘点货架－A01 饮料一号"));
    }

    // Each kind of scan has its colour, its words and its number of beeps; a code not on the
    // shelf is answered once the scanner pauses.
    void eachKindHasItsSignal_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("code");
        QTest::addColumn<ScanKind>("kind");
        QTest::addColumn<QString>("words");
        QTest::addColumn<int>("beeps");
        QTest::newRow("checked") << QStringList() << "6901" << ScanKind::Checked << "已核对：G1 可乐" << 1;
        QTest::newRow("duplicate") << QStringList{"G1"} << "G1" << ScanKind::Duplicate << "重复扫描：G1 可乐" << 2;
        QTest::newRow("foreign") << QStringList() << "G3" << ScanKind::Foreign << "不属于本货架：G3 矿泉水（在货架 A02）" << 3;
        QTest::newRow("unknown") << QStringList() << "Z9" << ScanKind::Unknown << "未知条码：Z9" << 3;
        QTest::newRow("misread") << QStringList() << "6901000000012" << ScanKind::Misread
                                 << "条码有误，请重新扫描：6901000000012" << 3;
    }
    void eachKindHasItsSignal()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, code);
        QFETCH(ScanKind, kind);
        QFETCH(QString, words);
        QFETCH(int, beeps);
        auto d = openCheck();
        for (const QString &b : before)
            scan(d->edtScan, b);
        QSignalSpy sounded(d->sound(), &ScanSound::sounded);
        scan(d->edtScan, code);
        QTRY_COMPARE(d->lastResult().kind, kind);
        QCOMPARE(d->lblResult->text(), words);
        QCOMPARE(d->flashColor(), TfrmShelfCheck::colorFor(kind));
        QCOMPARE(d->edtScan->palette().color(QPalette::Base), TfrmShelfCheck::colorFor(kind));
        QCOMPARE(sounded.count(), 1);
        QCOMPARE(sounded.at(0).at(0).toInt(), beeps);
        // Switched off, the next scan is silent, and it stays off for this user.
        QTest::mouseClick(d->chkSound, Qt::LeftButton);
        scan(d->edtScan, QStringLiteral("G2"));
        QCOMPARE(sounded.count(), 1);
        QVERIFY(!ShelfCheckStore(QString(), f.window->userCode()).soundOn());
        QTest::mouseClick(d->chkSound, Qt::LeftButton);
        QTRY_VERIFY(!d->flashColor().isValid()); // the flash fades
    }

    // Removing needs the delete right, adding and moving the add right: an option without its
    // right is disabled and says why, and nothing of it is in the plan.
    void differencesFollowTheRights_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("del");
        QTest::newRow("both") << true << true;
        QTest::newRow("add only") << true << false;
        QTest::newRow("delete only") << false << true;
        QTest::newRow("none") << false << false;
    }
    void differencesFollowTheRights()
    {
        QFETCH(bool, add);
        QFETCH(bool, del);
        auto d = openCheck(grantOf(add, del));
        for (const char *code : {"G1", "G3", "G5", "Z9"})
            scan(d->edtScan, QLatin1String(code));
        d->check()->lookUpPending();
        TfrmCheckDiff diff(d->check(), f.window->shelfRegister(), grantOf(add, del));
        QCOMPARE(diff.itemRemove->childCount(), 1); // G2
        QCOMPARE(diff.itemAdd->childCount(), 2);    // G3 (on A02), G5 (on none)
        QCOMPARE(diff.itemUnknown->childCount(), 1);
        QCOMPARE(bool(diff.itemRemove->flags() & Qt::ItemIsEnabled), del);
        QCOMPARE(bool(diff.itemAdd->flags() & Qt::ItemIsEnabled), add);
        QCOMPARE(diff.itemRemove->text(0).endsWith(QStringLiteral("——该用户无删除权限，不能移除")), !del);
        QCOMPARE(diff.itemAdd->text(0).endsWith(QStringLiteral("——该用户无增加权限，不能增加或移走")), !add);
        QCOMPARE(diff.itemAdd->child(0)->text(TfrmCheckDiff::ColShelves), QStringLiteral("A02"));
        QCOMPARE(diff.itemAdd->child(1)->text(TfrmCheckDiff::ColShelves), QStringLiteral("未分配"));
        const ShelfCheckFix plan = diff.plan();
        QCOMPARE(plan.remove, del ? QStringList{"G2"} : QStringList());
        QCOMPARE(plan.add, add ? (QStringList{"G3", "G5"}) : QStringList());
        QCOMPARE(plan.move, QStringList()); // moved only when ticked
        QCOMPARE(diff.lblSummary->text(), QStringLiteral("将移除%1种，增加%2种，其中从原货架移走0种。").arg(del ? 1 : 0).arg(add ? 2 : 0));
        if (add) {
            diff.itemAdd->child(0)->setCheckState(TfrmCheckDiff::ColMove, Qt::Checked);
            diff.itemAdd->child(1)->setCheckState(TfrmCheckDiff::ColCode, Qt::Unchecked);
            QCOMPARE(diff.plan().add, QStringList{"G3"});
            QCOMPARE(diff.plan().move, QStringList{"G3"});
            QCOMPARE(diff.plan().moveRows, QStringList{"A02|G3"});
        }
    }

    // "完成&F", the differences executed: the shelf holds what was found, the window's goods
    // list equals the database, the hint says what was done and the check is kept no more.
    void finishedCheckFixesTheShelf()
    {
        auto d = openCheck();
        QVERIFY(finishMovingG3(d.get()));
        QCOMPARE(f.app->texts(), QStringList{"确定按盘点结果修改货架A01吗？"});
        QCOMPARE(f.app->boxes.at(0).details, QStringLiteral("将移除1种，增加1种，其中从原货架移走1种。"));
        QVERIFY(!d->isVisible());
        QCOMPARE(f.bodyCodes(), (QStringList{"G1", "G3"}));
        QCOMPARE(f.count("select count(*) from shelfspdz where ShelfCode='A02'"), 0);
        QCOMPARE(f.window->hintText(), QStringLiteral("货架A01盘点完成：移除商品1个，增加商品1个，从原货架移走1个"));
        QVERIFY(!d->store().load(QStringLiteral("A01")));
    }

    // The fix executed from the differences is one change to undo in the window: its tool tip
    // names it, and Ctrl+Z puts every goods back where it stood.
    void fixIsUndoneFromTheWindow()
    {
        auto d = openCheck();
        QVERIFY(finishMovingG3(d.get()));
        QCOMPARE(f.bodyCodes(), (QStringList{"G1", "G3"}));
        QCOMPARE(f.window->TBtnUndo->toolTip(), QStringLiteral("撤销：按盘点结果修改货架A01"));
        d.reset();
        QVERIFY(activate(f.window->window()));
        f.app->clear();
        QTest::keyClick(f.window->DBGrid2, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.app->texts(), QStringList{"确定撤销“按盘点结果修改货架A01”吗？"});
        QCOMPARE(f.bodyCodes(), (QStringList{"G1", "G2"}));
        QCOMPARE(f.count("select count(*) from shelfspdz where ShelfCode='A02' and InCode='G3'"), 1);
        QCOMPARE(f.window->hintText(), QStringLiteral("已撤销：按盘点结果修改货架A01"));
    }

    // Another workstation put a goods on the shelf during the check: the fix says so and writes
    // nothing, and the check shows the shelf as it is now.
    void concurrentChangeIsShownAndWritesNothing()
    {
        auto d = openCheck();
        scan(d->edtScan, QStringLiteral("G1"));
        f.db->exec(QStringLiteral("insert into shelfspdz (ShelfCode, InCode) values ('A01','G4')"));
        bool driven = false;
        whenModal<TfrmCheckDiff>([](TfrmCheckDiff *diff) { QTest::mouseClick(diff->btnExecute, Qt::LeftButton); }, &driven);
        QTest::mouseClick(d->btnFinish, Qt::LeftButton);
        QVERIFY(driven);
        QCOMPARE(f.app->texts(), (QStringList{"确定按盘点结果修改货架A01吗？", "盘点期间货架A01上的商品已被其他用户修改，盘点结果未写入！"}));
        QCOMPARE(f.app->boxes.at(1).details, QStringLiteral("新增 G4"));
        QCOMPARE(f.count("select count(*) from shelfspdz where ShelfCode='A01'"), 3);
        QVERIFY(d->isVisible());
        QCOMPARE(rowsOf(d->gridMissing), (QStringList{"G2", "G4"}));
        QCOMPARE(d->lblMissing->text(), QStringLiteral("未扫到（2种）"));
        QCOMPARE(f.bodyCodes(), (QStringList{"G1", "G2", "G4"}));
    }

    // Paused, the window closed, a new window opened: the check is offered with its scans, and
    // a shelf changed since says so.
    void pausedCheckIsResumedInANewWindow()
    {
        {
            auto d = openCheck();
            for (const char *code : {"G1", "Z9", "G3"})
                scan(d->edtScan, QLatin1String(code));
            QTest::mouseClick(d->btnPause, Qt::LeftButton);
        }
        f.window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!f.window);
        f.db->exec(QStringLiteral("insert into shelfspdz (ShelfCode, InCode) values ('A01','G5')"));
        f.window = f.openWindow();
        f.window->setGrant(grantOf(true, true));
        f.app->clear();

        bool offered = false, checked = false;
        QString resumeCaption;
        QStringList found, unknown, missing;
        whenModal<TfrmCheckResume>(
            [&](TfrmCheckResume *choice) {
                resumeCaption = choice->btnResume->text();
                whenModal<TfrmShelfCheck>(
                    [&](TfrmShelfCheck *d) {
                        found = rowsOf(d->gridChecked);
                        unknown = rowsOf(d->gridUnknown);
                        missing = rowsOf(d->gridMissing);
                        QTest::mouseClick(d->btnPause, Qt::LeftButton);
                    },
                    &checked);
                QTest::mouseClick(choice->btnResume, Qt::LeftButton);
            },
            &offered);
        QTest::mouseClick(f.window->TBtnCheck, Qt::LeftButton);
        QVERIFY(offered);
        QVERIFY(checked);
        QCOMPARE(resumeCaption, QStringLiteral("继续上次的盘点（已扫 3 个）"));
        QCOMPARE(f.app->texts(), QStringList{"货架A01在盘点开始后已被修改，盘点按货架现在的商品继续。"});
        QCOMPARE(f.app->boxes.at(0).details, QStringLiteral("新增 G5"));
        QCOMPARE(found, QStringList{"G1"});
        QCOMPARE(unknown, QStringList{"Z9"});
        QCOMPARE(missing, (QStringList{"G2", "G5"}));

        // Starting anew drops it.
        whenModal<TfrmCheckResume>(
            [&](TfrmCheckResume *choice) {
                whenModal<TfrmShelfCheck>([&](TfrmShelfCheck *d) { found = QStringList{QString::number(d->check()->scanCount())}; },
                                          &checked);
                QTest::mouseClick(choice->btnAnew, Qt::LeftButton);
            },
            &offered);
        QTest::mouseClick(f.window->TBtnCheck, Qt::LeftButton);
        QVERIFY(offered);
        QCOMPARE(found, QStringList{"0"});
    }

    // "打印&P" prints the four groups with their counts, the user and the time through the
    // report library (here to a PDF file); without the printing parameter it is disabled.
    void resultIsPrinted()
    {
        f.db->exec(QStringLiteral("insert into xtprnreport (RptName) values ('货架盘点结果01')"));
        f.db->exec(QStringLiteral("update Important set PrtRptMode = 2"));
        LoadSystemParams();
        auto d = openCheck();
        QVERIFY(d->btnPrint->isEnabled());
        for (const char *code : {"G1", "G3", "Z9"})
            scan(d->edtScan, QLatin1String(code));
        const QString path = settings.filePath(QStringLiteral("check-result"));
        bool chosen = false, saved = false;
        QStringList offered;
        whenModal<TfrmSelfrRpt>(
            [&](TfrmSelfrRpt *chooser) {
                offered = chooser->entries();
                whenModal<QFileDialog>(
                    [&](QFileDialog *files) {
                        files->selectFile(path);
                        QMetaObject::invokeMethod(files, "accept");
                    },
                    &saved);
                QTest::mouseClick(chooser->dxButton1, Qt::LeftButton);
            },
            &chosen);
        QTest::mouseClick(d->btnPrint, Qt::LeftButton);
        QVERIFY(chosen);
        QVERIFY(saved);
        QCOMPARE(offered, QStringList{"货架盘点结果01"});
        QVERIFY(QFileInfo(path + QStringLiteral(".pdf")).size() > 0);
        QCOMPARE(f.app->texts(), QStringList());
        QCOMPARE(d->focusWidget(), d->edtScan); // the box has it again once the check is active

        f.db->exec(QStringLiteral("update Important set PrintRpt = 0"));
        LoadSystemParams();
        auto off = openCheck();
        QVERIFY(!off->btnPrint->isEnabled());
        QCOMPARE(off->btnPrint->toolTip(), QStringLiteral("系统参数不允许打印"));
    }

    // "输出&E" writes the four groups with the user and the start time to the file chosen in
    // the export's file dialog (here a .csv file, read back as text).
    void resultIsExported()
    {
        auto d = openCheck();
        for (const char *code : {"G1", "G3", "Z9"})
            scan(d->edtScan, QLatin1String(code));
        const QString path = settings.filePath(QStringLiteral("result.csv"));
        bool asked = false;
        whenModal<QFileDialog>(
            [&](QFileDialog *files) {
                files->selectFile(path);
                QMetaObject::invokeMethod(files, "accept");
            },
            &asked);
        QTest::mouseClick(d->btnExport, Qt::LeftButton);
        QVERIFY(asked);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString started = d->check()->started().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        QStringList lines = QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines, (QStringList{
            "分组,商品编码/条码,商品名称,商品条码,规格,所在货架,盘点人,开始时间",
            "已核对,G1,可乐,6901,330ml,,Z01," + started,
            "未扫到,G2,雪碧,6902,500ml,,Z01," + started,
            "不属于本货架,G3,矿泉水,6903,550ml,A02,Z01," + started,
            "未知条码,Z9,,,,,Z01," + started,
        }));
        QCOMPARE(f.app->texts(), QStringList());
    }

    // The window freed while its check is open: what was scanned is kept, the user is told, and
    // the check closes at its next step.
    void windowFreedUnderTheCheck()
    {
        auto d = openCheck();
        scan(d->edtScan, QStringLiteral("G1"));
        delete f.window.data();
        QVERIFY(!f.window);
        scan(d->edtScan, QStringLiteral("G2"));
        QCOMPARE(f.app->texts(), QStringList{"货架－商品对照窗口已关闭"});
        QTRY_VERIFY(!d->isVisible());
        const std::optional<SavedCheck> kept = d->store().load(QStringLiteral("A01"));
        QVERIFY(kept);
        QCOMPARE(kept->scans.size(), 1);
    }
};

QTEST_MAIN(TestShelfCheckDialog)
#include "tst_shelf_check_dialog.moc"
