// What the shelf–goods window tells about its lists and its actions, on every driver: counts
// that state what the database holds and come after the first paint of the rows, a new shelf
// that is neither counted nor shown with goods, confirmations that say what else goes, and the
// hint panel's outcome of each action.

#include "driver_window_fixture.h"
#include "host_link/grant.h"
#include "shelf_window_fixture.h"
#include "framework/list_status.h"
#include "host_link/system_params.h"
#include "platform/application.h"
#include "platform/db_controls.h"
#include "platform/db_grid.h"
#include "shelf/add_shelf.h"
#include "shelf/add_shelf_sp.h"
#include "test_schema.h"
#include "typing.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <cstring>
#include <functional>

using namespace testing_support;
using namespace vorbel;

namespace {

constexpr int kBig = 300; // more goods than a page of the goods list

// Goods N0001..N0300; A01 holds all of them, A02 the first three, B01 none.
QStringList rows()
{
    QStringList goods, onBig;
    for (int i = 1; i <= kBig; ++i) {
        goods << QStringLiteral("('N%1','商品%1',1.5)").arg(i, 4, 10, QLatin1Char('0'));
        onBig << QStringLiteral("('A01','N%1')").arg(i, 4, 10, QLatin1Char('0'));
    }
    return {importantRow(1, 0, 2),
            QStringLiteral("insert into goods (incode, fname, snprc) values ") + goods.join(QLatin1Char(',')),
            "insert into shelf (ShelfCode, ShelfName, ShelfType, ShelfSpecs, GrpNo, FzPep) values "
            "('A01','饮料一号','立式','4层','01','张伟'), ('A02','饮料二号','立式','5层','02','李娜'), "
            "('B01','零食','卧式','3层','09','张伟')",
            "insert into dept values ('01','食品','S'), ('02','百货','C')",
            QStringLiteral("insert into shelfspdz (ShelfCode, InCode) values ") + onBig.join(QLatin1Char(',')),
            "insert into shelfspdz (ShelfCode, InCode) values ('A02','N0001'), ('A02','N0002'), ('A02','N0003')",
            "insert into muser values ('u1','张伟')"};
}

// What stood at the first paint of a widget that showed what `ready` asks for.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget *widget, std::function<bool()> ready, std::function<void()> record)
        : m_widget(widget), m_ready(std::move(ready)), m_record(std::move(record))
    {
        widget->installEventFilter(this);
    }
    ~FirstPaint() override { m_widget->removeEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!seen && watched == m_widget && event->type() == QEvent::Paint && m_ready()) {
            seen = true;
            m_record();
        }
        return false;
    }

private:
    QWidget *m_widget;
    std::function<bool()> m_ready;
    std::function<void()> m_record;
};

int rowOf(plat::DataList *list, const QString &field, const QString &value)
{
    for (int r = 0; r < list->recordCount(); ++r)
        if (list->fieldValue(r, field).toString() == value)
            return r;
    return -1;
}

} // namespace

class TestWindowOutcomes : public QObject {
    Q_OBJECT
    DriverWindowFixture f;

    bool open()
    {
        QFETCH(Driver, driver);
        if (!f.setUp(driver, rows()))
            return false;
        TGrantCtrl g;
        std::memset(&g, 0, sizeof g);
        g.AddRight = g.EditRight = g.DeleteRight = TRightFlag{1, 'Y'};
        f.window->setGrant(GrantCopy(g));
        if (!QTest::qWaitForWindowExposed(f.window))
            return false;
        // The window has painted and counted what it opened with.
        return QTest::qWaitFor([this] { return counts()->countsText() == QStringLiteral("货架 3 个    本货架商品 %1 种").arg(kBig); });
    }
    ListStatus *counts() const { return f.window->ListCounts; }
    quint64 statements() const { return f.db.connection.statementCount(); }
    void moveTo(const QString &shelf)
    {
        f.window->QueryShelf->moveTo(rowOf(f.window->QueryShelf, QStringLiteral("ShelfCode"), shelf));
        QCOMPARE(f.window->shelfRegister()->currentShelfCode(), shelf);
    }
    // The add-goods dialog for the empty shelf B01, shown; nullptr when it did not appear.
    std::unique_ptr<TfrmAddShelfSp> addGoodsToB01()
    {
        auto dialog = std::make_unique<TfrmAddShelfSp>(f.window->shelfRegister());
        dialog->TargetShelfCode = QStringLiteral("B01");
        dialog->show();
        return QTest::qWaitForWindowExposed(dialog.get()) ? std::move(dialog) : nullptr;
    }
    void press(QAbstractButton *button, int answer = plat::IDYES)
    {
        f.app->clear();
        f.app->queueAnswer(answer);
        QTest::mouseClick(button, Qt::LeftButton);
    }

private slots:
    void cleanup() { f.tearDown(); }

    // A list held whole is counted from its rows; one with rows left to read is counted by the
    // server, after its first rows have been painted.
    void countsComeAfterTheFirstPaint_data() { addDriverRows(); }
    void countsComeAfterTheFirstPaint()
    {
        VORBEL_FETCH_DRIVER(driver);
        QVERIFY(open());
        QTRY_COMPARE(counts()->countsText(), QStringLiteral("货架 3 个    本货架商品 %1 种").arg(kBig));

        quint64 before = statements();
        moveTo(QStringLiteral("A02"));
        QTRY_COMPARE(counts()->countsText(), QStringLiteral("货架 3 个    本货架商品 3 种"));
        QTest::qWait(50);
        QCOMPARE(statements() - before, quint64(1)); // the read; no count

        quint64 atPaint = 0;
        QString shownAtPaint;
        FirstPaint paint(
            f.window->DBGrid2->viewport(),
            [&] { return f.window->shelfRegister()->currentShelfCode() == QStringLiteral("A01") && f.window->DBGrid2->model()->rowCount() > 0; },
            [&] {
                atPaint = statements();
                shownAtPaint = counts()->countsText();
            });
        before = statements();
        moveTo(QStringLiteral("A01"));
        const quint64 read = statements();
        QVERIFY(f.window->QueryBody->canFetchMore());
        QTRY_VERIFY(paint.seen);
        QCOMPARE(atPaint, read); // nothing was counted before the rows were painted
        QVERIFY2(!shownAtPaint.contains(QString::number(kBig)), qPrintable(shownAtPaint));
        QTRY_COMPARE(counts()->countsText(), QStringLiteral("货架 3 个    本货架商品 %1 种").arg(kBig));
        QCOMPARE(statements() - read, quint64(1)); // one count
        // Moving within the list counts nothing again.
        f.window->QueryBody->moveTo(5);
        QTest::qWait(50);
        QCOMPARE(statements() - read, quint64(1));
        QCOMPARE(counts()->countsText(), QStringLiteral("货架 3 个    本货架商品 %1 种").arg(kBig));
    }

    // The add-goods caption counts the whole result once the grid has painted its first rows.
    void captionCountComesAfterTheFirstPaint_data() { addDriverRows(); }
    void captionCountComesAfterTheFirstPaint()
    {
        VORBEL_FETCH_DRIVER(driver);
        QVERIFY(open());
        const auto shown = addGoodsToB01();
        QVERIFY(shown);
        TfrmAddShelfSp &dialog = *shown;
        bool fresh = false;
        connect(dialog.Query1, &plat::DataList::afterOpen, &dialog, [&] { fresh = true; });
        quint64 atPaint = 0;
        QString captionAtPaint;
        FirstPaint paint(
            dialog.DBGridEh1->viewport(), [&] { return fresh && dialog.DBGridEh1->model()->rowCount() > 0; },
            [&] {
                atPaint = statements();
                captionAtPaint = dialog.windowTitle();
            });
        f.window->shelfRegister()->searchGoods(*dialog.Query1, QStringLiteral("B01"), QString());
        const quint64 read = statements();
        QTRY_VERIFY(paint.seen);
        QCOMPARE(atPaint, read);
        QCOMPARE(captionAtPaint, QStringLiteral("增加商品"));
        QTRY_COMPARE(dialog.windowTitle(), QStringLiteral("增加商品(记录数:%1)").arg(kBig));
        QTRY_COMPARE(dialog.GoodsCounts->countsText(), QStringLiteral("商品 %1 种，已选择 0 种").arg(kBig));
        QCOMPARE(statements() - read, quint64(1)); // the caption and the line share one count
    }

    // "Select all" over a result not read to its end: the confirmation counts the whole result
    // and lists its first goods; the hint names the shelf.
    void addConfirmationCountsTheWholeSelection_data() { addDriverRows(); }
    void addConfirmationCountsTheWholeSelection()
    {
        VORBEL_FETCH_DRIVER(driver);
        QVERIFY(open());
        const auto shown = addGoodsToB01();
        QVERIFY(shown);
        TfrmAddShelfSp &dialog = *shown;
        f.window->shelfRegister()->searchGoods(*dialog.Query1, QStringLiteral("B01"), QString());
        QVERIFY(dialog.Query1->canFetchMore());
        dialog.DBGridEh1->setFocus();
        QTest::keyClick(dialog.DBGridEh1, Qt::Key_A, Qt::ControlModifier);
        QTRY_COMPARE(dialog.GoodsCounts->countsText(), QStringLiteral("商品 %1 种，已选择 %1 种").arg(kBig));

        press(dialog.dxButton1, plat::IDNO);
        QCOMPARE(f.app->texts(), QStringList{QStringLiteral("确定将下列商品添加到货架上B01吗？")});
        const QStringList listed = f.app->boxes.first().details.split(QLatin1Char('\n'));
        QCOMPARE(listed.first(), QStringLiteral("共 %1 种商品：").arg(kBig));
        QCOMPARE(listed.size(), 1 + 8 + 1);
        QVERIFY2(listed.at(1).startsWith(QStringLiteral("N0001  ")), qPrintable(listed.at(1)));
        QCOMPARE(listed.last(), QStringLiteral("……另有 %1 种").arg(kBig - 8));
        QCOMPARE(f.db.count("select count(*) from shelfspdz where ShelfCode='B01'"), 0);

        press(dialog.dxButton1);
        QCOMPARE(f.db.count("select count(*) from shelfspdz where ShelfCode='B01'"), kBig);
        QCOMPARE(f.window->hintText(), QStringLiteral("已向货架B01增加商品%1种").arg(kBig));
    }

    // The unsaved new shelf is not counted and shows no goods, also under an existing code;
    // a cancel goes back to the shelf the user was on, after a failed save as well.
    void newShelfBeforeItIsSaved_data()
    {
        QTest::addColumn<Driver>("driver");
        QTest::addColumn<QString>("how");
        for (Driver d : {Driver::Embedded, Driver::SqliteOdbc, Driver::PostgreSql})
            for (const char *how : {"cancel", "cancel after a failed save", "cancel after a save and 继续增加"})
                QTest::newRow(qPrintable(driverName(d) + QStringLiteral(", ") + QLatin1String(how))) << d << QString::fromLatin1(how);
    }
    void newShelfBeforeItIsSaved()
    {
        VORBEL_FETCH_DRIVER(driver);
        QFETCH(QString, how);
        QVERIFY(open());
        moveTo(QStringLiteral("A02"));
        QTRY_COMPARE(counts()->countsText(), QStringLiteral("货架 3 个    本货架商品 3 种"));

        TfrmAddShelf dialog(f.window->shelfRegister());
        dialog.ShelfEditorMode = 1;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_COMPARE(counts()->countsText(), QStringLiteral("货架 3 个    本货架商品 0 种"));
        const quint64 before = statements();
        dialog.edtShelfCode->setFocus();
        QTest::keyClicks(dialog.edtShelfCode, QStringLiteral("A01")); // an existing shelf's code
        QCOMPARE(f.window->DBGrid2->model()->rowCount(), 0);
        QCOMPARE(statements(), before); // nothing read for it
        QTRY_COMPARE(counts()->countsText(), QStringLiteral("货架 3 个    本货架商品 0 种"));

        QString back = QStringLiteral("A02");
        int shelves = 3;
        if (how != QLatin1String("cancel")) {
            const struct {
                QLineEdit *box;
                const char16_t *text;
            } boxes[] = {{dialog.edtShelfName, u"冷柜"}, {dialog.edtShelfType, u"卧式"}, {dialog.edtShelfSpecs, u"2门"}};
            for (const auto &b : boxes) {
                b.box->setFocus();
                b.box->selectAll();
                typeText(b.box, QString::fromUtf16(b.text));
            }
            dialog.edtFzpep->lineEdit()->setFocus();
            typeText(dialog.edtFzpep->lineEdit(), QStringLiteral("张伟"));
            if (how.contains(QLatin1String("继续增加"))) {
                dialog.edtShelfCode->setFocus();
                dialog.edtShelfCode->selectAll();
                QTest::keyClicks(dialog.edtShelfCode, QStringLiteral("C01"));
                back = QStringLiteral("C01");
                shelves = 4;
            }
            f.app->clear();
            f.app->queueAnswer(plat::IDYES); // 继续增加吗？
            QTest::mouseClick(dialog.dxButton1, Qt::LeftButton);
            QVERIFY(dialog.isVisible());
            QVERIFY(f.window->QueryShelf->state() == plat::DataList::State::Insert);
            QTRY_COMPARE(counts()->countsText(), QStringLiteral("货架 %1 个    本货架商品 0 种").arg(shelves));
        }
        QTest::mouseClick(dialog.dxButton2, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(f.window->shelfRegister()->currentShelfCode(), back);
        QCOMPARE(f.window->DBGrid1->currentIndex().row(), f.window->QueryShelf->currentRow());
        const int goods = back == QLatin1String("A02") ? 3 : 0;
        QCOMPARE(goodsCodesOf(f.window).size(), goods);
        QTRY_COMPARE(counts()->countsText(), QStringLiteral("货架 %1 个    本货架商品 %2 种").arg(shelves).arg(goods));
        QCOMPARE(f.db.count("select count(*) from shelf"), shelves);
    }

    // The box's text is the question as it always was; the line under it says what else goes,
    // and "否" is the default. The number is the database's: from the goods list when it holds
    // them all, else counted.
    void massDeletesTellTheConsequence_data() { addDriverRows(); }
    void massDeletesTellTheConsequence()
    {
        VORBEL_FETCH_DRIVER(driver);
        QVERIFY(open());
        const auto asked = [&](const QString &text, const QString &details) {
            QCOMPARE(f.app->texts(), QStringList{text});
            QCOMPARE(f.app->boxes.first().details, details);
            QCOMPARE(f.app->boxes.first().style, quint16(plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_DEFBUTTON2));
        };
        press(f.window->btnDelShelf, plat::IDNO);
        asked(QStringLiteral("确定删除货架A01吗？"), QStringLiteral("货架A01上的%1种商品也将一并删除。").arg(kBig));
        press(f.window->dxButton1, plat::IDNO);
        asked(QStringLiteral("确定删除货架A01的所有商品吗？"), QStringLiteral("将删除%1种商品。").arg(kBig));

        moveTo(QStringLiteral("A02"));
        quint64 before = statements();
        press(f.window->dxButton1, plat::IDNO);
        asked(QStringLiteral("确定删除货架A02的所有商品吗？"), QStringLiteral("将删除3种商品。"));
        QCOMPARE(statements(), before); // counted from the rows held
        press(f.window->btnDelShelf, plat::IDNO);
        asked(QStringLiteral("确定删除货架A02吗？"), QStringLiteral("货架A02上的3种商品也将一并删除。"));

        moveTo(QStringLiteral("B01"));
        press(f.window->dxButton1, plat::IDNO);
        asked(QStringLiteral("确定删除货架B01的所有商品吗？"), QStringLiteral("货架B01上没有商品。"));
        press(f.window->btnDelShelf, plat::IDNO);
        asked(QStringLiteral("确定删除货架B01吗？"), QString());
        QCOMPARE(f.db.count("select count(*) from shelfspdz"), kBig + 3);
        QCOMPARE(f.db.count("select count(*) from shelf"), 3);
    }

    // Each action's outcome in the hint panel, with what the server did; the hint goes with
    // another shelf and with a failed action.
    void hintTellsEachOutcome_data() { addDriverRows(); }
    void hintTellsEachOutcome()
    {
        VORBEL_FETCH_DRIVER(driver);
        QVERIFY(open());
        moveTo(QStringLiteral("A02"));
        QCOMPARE(f.window->hintText(), QString());
        press(f.window->btnDelSp);
        QCOMPARE(f.window->hintText(), QStringLiteral("已从货架A02删除商品1种"));
        moveTo(QStringLiteral("B01"));
        QCOMPARE(f.window->hintText(), QString());

        // Another workstation puts a goods on A02 after it was read: the question counted what
        // the list held, the hint tells what the server removed.
        moveTo(QStringLiteral("A02"));
        f.db.exec("insert into shelfspdz (ShelfCode, InCode) values ('A02','N0299')");
        press(f.window->dxButton1);
        QCOMPARE(f.app->boxes.first().details, QStringLiteral("将删除2种商品。"));
        QCOMPARE(f.window->hintText(), QStringLiteral("已从货架A02删除商品3种"));
        QCOMPARE(goodsCodesOf(f.window), QStringList());

        press(f.window->btnDelShelf);
        QCOMPARE(f.window->hintText(), QStringLiteral("已删除货架A02"));
        moveTo(QStringLiteral("A01"));
        press(f.window->btnDelShelf);
        // The next shelf is current now; the hint stays with it.
        QCOMPARE(f.window->shelfRegister()->currentShelfCode(), QStringLiteral("B01"));
        QCOMPARE(f.window->hintText(), QStringLiteral("已删除货架A01及其商品%1种").arg(kBig));
        QCOMPARE(f.db.count("select count(*) from shelfspdz"), 0);

        f.db.refuse(QStringLiteral("shelf"), QStringLiteral("delete"), QStringLiteral("shelf is locked"));
        press(f.window->btnDelShelf);
        QCOMPARE(f.app->boxes.size(), 2);
        QVERIFY(f.app->boxes.at(1).text.startsWith(QStringLiteral("操作失败！")));
        QCOMPARE(f.window->hintText(), QString());
        QCOMPARE(f.db.count("select count(*) from shelf"), 1);
    }

    // The shelves grid can show each department's name; the names are read only while that
    // column is shown.
    void departmentNamesInTheShelvesGrid_data() { addDriverRows(); }
    void departmentNamesInTheShelvesGrid()
    {
        VORBEL_FETCH_DRIVER(driver);
        QVERIFY(open());
        plat::DbGrid *grid = f.window->DBGrid1;
        const int column = grid->model()->columnCount() - 1;
        QCOMPARE(grid->model()->headerData(column, Qt::Horizontal).toString(), QStringLiteral("部门名称"));
        QVERIFY(!grid->isColumnVisible(column));
        quint64 before = statements();
        f.window->TBtnQuery->click(); // read again: shelves and goods, no names
        QCOMPARE(statements() - before, quint64(2));

        before = statements();
        grid->setColumnVisible(column, true); // as the column tool shows it
        QCOMPARE(statements() - before, quint64(1));
        const auto names = [&] {
            QStringList out;
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                out << grid->model()->index(r, column).data().toString();
            return out;
        };
        QCOMPARE(names(), (QStringList{"食品", "百货", ""})); // 09 names no department
        f.db.exec("update dept set describ = '食品部' where code = '01'");
        f.window->TBtnQuery->click();
        QCOMPARE(names(), (QStringList{"食品部", "百货", ""}));
        // "恢复默认列" hides it again.
        grid->resetLayout();
        QVERIFY(!grid->isColumnVisible(column));
    }

    // Printing with nothing to print says so, without a box.
    void printingNothingSaysWhy_data()
    {
        QTest::addColumn<Driver>("driver");
        QTest::addColumn<QString>("shelf");
        QTest::addColumn<int>("printRpt");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("hint");
        for (Driver d : {Driver::Embedded, Driver::SqliteOdbc, Driver::PostgreSql}) {
            const QString name = driverName(d);
            QTest::newRow(qPrintable(name + ", empty shelf")) << d << "B01" << 1 << 0 << "" << "货架B01上没有商品，无可打印的内容";
            QTest::newRow(qPrintable(name + ", filtered to nothing"))
                << d << "A02" << 1 << 0 << "snprc > 100" << "货架A02的商品经过滤后一种也不剩，无可打印的内容";
            QTest::newRow(qPrintable(name + ", printing off")) << d << "A02" << 0 << 0 << "" << "打印功能已关闭，请与系统管理员联系";
            QTest::newRow(qPrintable(name + ", unknown print kind")) << d << "A02" << 1 << 3 << "" << "打印方式设置有误，请与系统管理员联系";
        }
    }
    void printingNothingSaysWhy()
    {
        VORBEL_FETCH_DRIVER(driver);
        QFETCH(QString, shelf);
        QFETCH(int, printRpt);
        QFETCH(int, mode);
        QFETCH(QString, filter);
        QVERIFY(open());
        f.db.exec(QStringLiteral("update Important set PrintRpt = %1, PrtRptMode = %2").arg(printRpt).arg(mode));
        LoadSystemParams();
        moveTo(shelf);
        if (!filter.isEmpty()) {
            f.window->QueryBody->setFilter(filter);
            f.window->QueryBody->setFiltered(true);
        }
        press(f.window->TBtnPrint);
        QCOMPARE(f.app->texts(), QStringList());
        QTEST(f.window->hintText(), "hint");
    }
};

QTEST_MAIN(TestWindowOutcomes)
#include "tst_window_outcomes.moc"
