// The grid-tool bridges with the real grid-tools library (bin/libBrenlo.so): its dialogs driven
// with keys, the bridges' handling of the results on a real list, and the select tool on a
// real table reached through the host share block. Every call frees the library.

#include "common/bridges.h"
#include "common/failure_report.h"
#include "host_link/current_application.h"
#include "host_link/library_connection.h"
#include "modal_driver.h"
#include "platform/data_list.h"
#include "platform/data_source.h"
#include "platform/db_grid.h"
#include "platform/error.h"
#include "platform/library_loader.h"
#include "recording_application.h"
#include "test_database.h"
#include "test_schema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

using namespace testing_support;
using namespace vorbel;

namespace {
// The one name that ties the fixture together: the SQLite file is defined under it, and the host
// block, the connection and the list all refer to it.
const QString kAlias = QStringLiteral("GRIDDB");

// Finds a control by object name and by type: a control of that name but of another type than T
// counts as missing. A miss is logged with its name and gives null, so the test output says which
// control was sought.
template<class T>
T *child(QDialog &dialog, const char *name)
{
    T *w = dialog.findChild<T *>(QLatin1String(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

// The text of the label whose buddy is `control` (its name for assistive technology).
QString labelOf(QDialog &dialog, QWidget *control)
{
    // The link is the label's buddy, not its position beside the control. A null control, or one
    // that is no label's buddy, gives "<no label>", which then shows up as the actual value in a
    // failed comparison.
    for (QLabel *l : dialog.findChildren<QLabel *>())
        if (control && l->buddy() == control)
            return l->text();
    return QStringLiteral("<no label>");
}

// Sends the key to whichever control has the focus at that moment. A run of calls therefore
// follows the dialog's own focus moves: after a Tab the next key lands in the next control, and a
// wrong tab order makes the test fail.
void key(QDialog &dialog, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QTest::keyClick(dialog.focusWidget(), k, m);
}

// Latin text key by key; Chinese text as an input method commits it.
void type(QDialog &dialog, const QString &text)
{
    // One character from 0x80 up sends the whole text as a single commit: "S01" goes as three key
    // clicks, "食品" as one input method event. Empty text counts as Latin and sends nothing.
    bool latin = true;
    for (const QChar c : text)
        latin = latin && c.unicode() < 0x80;
    if (latin) {
        QTest::keyClicks(dialog.focusWidget(), text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(dialog.focusWidget(), &commit);
}

// The look the tool dialogs share: the exact caption, a 14 pixel font and 宋体 among its families.
// The caption comes as a narrow literal and is decoded as UTF-8, which the Chinese captions need.
bool isToolDialog(QDialog &dialog, const char *caption)
{
    const QFont f = dialog.font();
    return dialog.windowTitle() == QString::fromUtf8(caption) && f.pixelSize() == 14
        && f.families().contains(QStringLiteral("宋体"));
}
} // namespace

// Each test function, and each row of its data, runs between init() and cleanup(), so it starts
// from a fresh database, list and grid. A test that expects a dialog first queues its keys with
// onNextModal() and then calls the bridge, which returns once the dialog is closed. What the user
// was told is read from `app`, and what the bridge did is read from the list and the grid.
class TestGridBridges : public QObject {
    Q_OBJECT
    std::unique_ptr<TempSqlite> db;
    std::unique_ptr<HostBlock> block;
    std::unique_ptr<plat::Connection> connection;
    std::unique_ptr<plat::DataList> list;
    std::unique_ptr<plat::DataSource> source;
    std::unique_ptr<plat::DbGrid> grid;
    RecordingApplication app;

    QString currentCode() const { return list->fieldValue(QStringLiteral("ShelfCode")).toString(); }
    // Reads the codes by row number, so the current row stays where it is. With a filter on,
    // recordCount() covers only the rows that pass, which makes this the visible content in list
    // order.
    QStringList shownCodes() const
    {
        QStringList codes;
        for (int r = 0; r < list->recordCount(); ++r)
            codes << list->fieldValue(r, QStringLiteral("ShelfCode")).toString();
        return codes;
    }
    // A failed QVERIFY leaves only this helper: the test is marked as failed, but the calling
    // function carries on with its next statement.
    void moveTo(const QString &code)
    {
        QVERIFY(list->locate(QStringLiteral("ShelfCode"), code, false, false));
    }

private slots:
    // Looks for the library beside the test program. When this check fails, Qt Test runs none of
    // the test functions, so a missing library shows as one clear failure instead of many odd
    // ones.
    void initTestCase()
    {
        QVERIFY(QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/libBrenlo.so")));
    }

    void init()
    {
        db = std::make_unique<TempSqlite>(shelfSchema());
        // The names are chosen to tell the search modes apart: 'a' and 'A' differ only in case,
        // 'apple' and 'Apricot' share just the first letter with them, and 'SHELFNAME' equals the
        // name of its own field when case is ignored. Their lengths are 4, 5, 1, 7, 1 and 9.
        db->exec("insert into shelf (ShelfCode, ShelfName) values ('S01','Bolt'), ('S02','apple'), ('S03','a'), "
                 "('S04','Apricot'), ('S05','A'), ('S06','SHELFNAME')");
        // The third value is the type the select tests ask for: S and C match 01, 02 and 04, while
        // F and X keep 03 and 05 out. 食品 occurs in the names of 01 and 04 only.
        db->exec(QStringLiteral("insert into dept values ('01','食品部','S'), ('02','百货部','C'), "
                                "('03','财务部','F'), ('04','生鲜食品','S'), ('05','办公室','X')"));
        // The alias has to exist before the connection and the list below open the database
        // through it.
        db->defineAlias(kAlias);
        block = std::make_unique<HostBlock>(kAlias, QStringLiteral("pw"), QStringLiteral("U01"));
        connection = std::make_unique<plat::Connection>();
        ConnectDatabase(*connection, kAlias, QStringLiteral("pw"));
        // Handed over as a plain pointer while the fixture keeps ownership, so cleanup() must take
        // it back before it destroys the connection.
        setLibraryConnection(connection.get());
        setCurrentApplication(&app);

        list = std::make_unique<plat::DataList>();
        list->setDatabaseName(kAlias);
        // Len is computed by the query and gives the tests a numeric field beside the two text
        // fields. The fixed order by ShelfCode makes "the first match" a definite row.
        list->setSql(QStringLiteral("select ShelfCode, ShelfName, length(ShelfName) as Len from shelf order by ShelfCode"));
        source = std::make_unique<plat::DataSource>(list.get());
        grid = std::make_unique<plat::DbGrid>();
        grid->setDataSource(source.get());
        grid->setColumns({{QStringLiteral("ShelfCode"), QStringLiteral("货架编码"), 60},
                          {QStringLiteral("ShelfName"), QStringLiteral("货架名称"), 100},
                          {QStringLiteral("Len"), QStringLiteral("长度"), 40}});
        list->open();
        grid->show();
        // `app` is a member and outlives the single test, so messages left by an earlier test or
        // by this set-up are dropped here. The tests count its messages from zero.
        app.clear();
    }

    void cleanup()
    {
        // An action queued by onNextModal() for a dialog that never came may still be waiting. It
        // runs here, while this test's objects exist, and cannot seize a dialog of the next test.
        settle();
        QVERIFY(!QApplication::activeModalWidget());
        // Nothing stays loaded between calls, whatever the outcome.
        QCOMPARE(plat::Library::loadCount(QStringLiteral("Brenlo.dll")), 0);
        // Taken down from user to used: the grid refers to the source and the source to the list.
        // The library's connection pointer is cleared before the connection goes, and the database
        // goes last because the others work on it.
        grid.reset();
        source.reset();
        list.reset();
        setLibraryConnection(nullptr);
        connection.reset();
        block.reset();
        db.reset();
    }

    // ---- Pre-checks: nothing loaded, nothing shown ----

    void preChecksStopSilently_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("locate on an empty list") << "locate";
        QTest::newRow("filter on a closed list") << "filter";
        QTest::newRow("columns on a closed list") << "columns";
    }
    void preChecksStopSilently()
    {
        QFETCH(QString, operation);
        // Locate is tried on a list that is open but has no rows, which needs a reopen after the
        // delete to read the emptied table. The other two operations are tried on a closed list.
        if (operation == QLatin1String("locate")) {
            db->exec("delete from shelf");
            list->open();
            QVERIFY(list->isOpen() && list->isEmpty());
        } else {
            list->close();
        }
        // No action is given, as the watch only has to report whether a dialog came up. If one
        // did, it would be rejected at once, so a failing pre-check cannot hang the test.
        const auto watch = onNextModal();
        if (operation == QLatin1String("locate"))
            QVERIFY(!GridLocate(grid.get()));
        else if (operation == QLatin1String("filter"))
            GridFilter(grid.get());
        else
            GridColumns(grid.get());
        settle();
        QVERIFY(!watch->shown);
        QCOMPARE(app.texts(), QStringList());
        QVERIFY(!list->isFiltered());
        QVERIFY(grid->isColumnVisible(0));
    }

    // ---- Locate: the bridge's handling of the result text ----

    void splitLocateResult_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("partial");
        // The expected values follow one pattern: where parts run out, the last one stands for
        // those that are missing, and a flag is true only when its text is exactly "1". So "L|f|1"
        // sets both flags, "L|ShelfName" sets neither, and in "L|f|v|0|1|x" the last part is
        // "1|x", which is not "1".
        QTest::newRow("all parts") << "L|ShelfName|A|1|0" << "ShelfName" << "A" << true << false;
        QTest::newRow("partial keeps the rest") << "L|f|v|0|1|x" << "f" << "v" << false << false;
        QTest::newRow("no flags: the value stands for both") << "L|f|1" << "f" << "1" << true << true;
        QTest::newRow("payload without bars") << "L|ShelfName" << "ShelfName" << "ShelfName" << false << false;
        QTest::newRow("no bar at all") << "ShelfName" << "ShelfName" << "ShelfName" << false << false;
        QTest::newRow("value with a blank") << "L|ShelfName|a b|0|1" << "ShelfName" << "a b" << false << true;
    }
    void splitLocateResult()
    {
        QFETCH(QString, result);
        const LocateRequest r = SplitLocateResult(result);
        QTEST(r.field, "field");
        QTEST(r.value, "value");
        QTEST(r.caseSensitive, "caseSensitive");
        QTEST(r.partial, "partial");
    }

    void locateResult_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("message");
        // The search starts at the first row, wherever the current row stands (S06 here).
        QTest::newRow("begins with A or a") << "L|ShelfName|A|0|1" << true << "S02" << QString();
        // Case-sensitive and whole value leaves only S05. The next row allows a longer value and
        // so stops earlier, at S04 'Apricot', and ignoring case on the whole value stops at S03
        // 'a'.
        QTest::newRow("exactly A") << "L|ShelfName|A|1|0" << true << "S05" << QString();
        QTest::newRow("begins with A, case-sensitive") << "L|ShelfName|A|1|1" << true << "S04" << QString();
        QTest::newRow("a or A, whole value") << "L|ShelfName|A|0|0" << true << "S03" << QString();
        QTest::newRow("field name blind to case") << "L|shelfname|bolt|0|0" << true << "S01" << QString();
        // The field name doubles as the search value, and S06 holds 'SHELFNAME'. The search ends
        // on the row it started from, so only the `found` column tells this case from a failed
        // search.
        QTest::newRow("too few bars: blind to case, whole value") << "L|ShelfName" << true << "S06" << QString();
        // The lengths are 4, 5, 1, 7, 1 and 9, so only S02 'apple' has a 5.
        QTest::newRow("number field") << "L|Len|5|0|1" << true << "S02" << QString();
        QTest::newRow("no row matches") << "L|ShelfName|Zed|0|1" << false << "S06"
                                        << QStringLiteral("没有找到相应的数据行！");
        QTest::newRow("no such field") << "L|Colour|A|0|1" << false << "S06" << QStringLiteral("数据类型不一致！");
        QTest::newRow("value not a number") << "L|Len|five|0|1" << false << "S06" << QStringLiteral("数据类型不一致！");
        // Without a payload there is nothing to look for: the result is false as after a failed
        // search, but no message is shown and the row stays.
        QTest::newRow("one character") << "L" << false << "S06" << QString();
        QTest::newRow("empty") << "" << false << "S06" << QString();
    }
    void locateResult()
    {
        QFETCH(QString, result);
        QFETCH(QString, message);
        // Starts on the last row. A search that ran onward from the current row would miss S01 to
        // S05, and a failed search must leave S06 current.
        moveTo(QStringLiteral("S06"));
        QTEST(ApplyLocateResult(*list, result), "found");
        QTEST(currentCode(), "current");
        QCOMPARE(app.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        for (const ShownBox &b : std::as_const(app.boxes)) {
            QCOMPARE(b.caption, QStringLiteral("管理系统"));
            QCOMPARE(b.style, (unsigned short)plat::MB_ICONERROR);
        }
    }

    // ---- Filter: the bridge's handling of the result text ----

    void filterResult_data()
    {
        // An empty `before` means that the test sets no filter and leaves filtering off.
        QTest::addColumn<QString>("before"); // filter on before the result, or none
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<QString>("message");
        const QStringList all{"S01", "S02", "S03", "S04", "S05", "S06"};
        // The star stands for any ending and case is ignored, so apple, a, Apricot and A all
        // match. Without the star, in the next row, only the whole values 'a' and 'A' do.
        QTest::newRow("expression") << QString() << "F|ShelfName = 'a*'" << QStringList{"S02", "S03", "S04", "S05"}
                                    << true << QString();
        // S01 is not among the rows expected here. Had the new expression been combined with the
        // earlier one, nothing at all would be shown.
        QTest::newRow("replaces the earlier one") << "ShelfCode = 'S01'" << "F|ShelfName = 'a'"
                                                  << QStringList{"S03", "S05"} << true << QString();
        // An empty payload clears the expression but leaves filtering switched on, hence all six
        // rows together with `filtered` true.
        QTest::newRow("empty payload shows all") << "ShelfCode = 'S01'" << "F|" << all << true << QString();
        QTest::newRow("unknown field, filtering off") << QString() << "F|Colour = 'red'" << all << false
                                                      << QStringLiteral("错误的过滤条件!");
        // A refused expression must bring back the earlier filter and its on state, so S01 alone
        // stays visible. In the row before, filtering was off and has to stay off.
        QTest::newRow("unknown field, filtering on") << "ShelfCode = 'S01'" << "F|Colour = 'red'"
                                                     << QStringList{"S01"} << true << QStringLiteral("错误的过滤条件!");
        QTest::newRow("malformed") << "ShelfCode = 'S01'" << "F|ShelfName = " << QStringList{"S01"} << true
                                   << QStringLiteral("错误的过滤条件!");
        QTest::newRow("one character") << "ShelfCode = 'S01'" << "F" << QStringList{"S01"} << true << QString();
        QTest::newRow("empty") << QString() << "" << all << false << QString();
    }
    void filterResult()
    {
        QFETCH(QString, before);
        QFETCH(QString, result);
        QFETCH(QString, message);
        if (!before.isEmpty()) {
            list->setFilter(before);
            list->setFiltered(true);
        }
        // Taken after `before` was set, so it is the expression that a refused result has to leave
        // in place.
        const QString filterBefore = list->filter();
        ApplyFilterResult(*list, result);
        QTEST(shownCodes(), "shown");
        QTEST(list->isFiltered(), "filtered");
        QCOMPARE(app.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty())
            QCOMPARE(list->filter(), filterBefore); // a refused expression leaves no trace
    }

    // A list read a page at a time whose further pages cannot be read (the table went): the
    // search and the filter fail for that, which is no wrong type and no bad expression. The
    // failure passes on and reaches the general error report with its own message; the list
    // keeps its current row and its filter.
    void readFailuresPassOnWithTheirOwnMessage_data()
    {
        QTest::addColumn<QString>("result");
        QTest::newRow("locate") << "L|ShelfCode|S06|0|0";
        QTest::newRow("filter") << "F|ShelfCode = 'S06'";
    }
    void readFailuresPassOnWithTheirOwnMessage()
    {
        QFETCH(QString, result);
        // The page size takes effect through closing and reopening the list. With two rows a page
        // only S01 and S02 have been read, so both the search for S06 and the filter on it need a
        // further page, which the dropped table can no longer give.
        list->close();
        list->setKeyFields({QStringLiteral("ShelfCode")});
        list->setPageSize(2);
        list->open();
        QCOMPARE(list->recordCount(), 2);
        db->exec("drop table shelf");
        QString raised;
        // If nothing is thrown, `raised` stays empty and the check for "shelf" below fails, so a
        // swallowed error is noticed too.
        try {
            if (result.startsWith(QLatin1Char('L')))
                ApplyLocateResult(*list, result);
            else
                ApplyFilterResult(*list, result);
        } catch (const plat::Error &e) {
            raised = e.message();
        }
        QVERIFY2(raised.contains(QStringLiteral("shelf")), qPrintable(raised));
        // No box yet: the bridge itself must stay silent and leave the report to its caller. The
        // guarded() call further down plays that caller and has to produce exactly one box.
        QCOMPARE(app.texts(), QStringList());
        QCOMPARE(currentCode(), QStringLiteral("S01"));
        QCOMPARE(list->filter(), QString());
        QVERIFY(!list->isFiltered());

        // Runs the locate in both data rows, also after the filter case. The failed calls before
        // it left the list usable enough to fail again in the same way.
        guarded([&] { ApplyLocateResult(*list, QStringLiteral("L|ShelfCode|S06|0|0")); });
        QCOMPARE(app.texts().size(), 1);
        QVERIFY2(app.texts().at(0).contains(QStringLiteral("shelf")), qPrintable(app.texts().at(0)));
    }

    // ---- The locate dialog ----

    void locateDialogByKeys()
    {
        // The dialog preselects the field of the grid's current column, so that column is fixed
        // here.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        // Queued before GridLocate(), which does not return while the dialog is open. A QVERIFY
        // that fails in here leaves only the lambda; onNextModal() then rejects the dialog and the
        // call below still comes back.
        const auto watch = onNextModal([](QDialog &d) {
            QVERIFY(isToolDialog(d, "定位"));
            auto *field = child<QComboBox>(d, "cbxField");
            auto *value = child<QLineEdit>(d, "edtValue");
            QVERIFY(field && value);
            QCOMPARE(labelOf(d, field), QStringLiteral("字段:"));
            QCOMPARE(labelOf(d, value), QStringLiteral("查找值:"));
            QCOMPARE(field->currentText(), QStringLiteral("货架编码")); // the grid's current column
            QVERIFY(child<QCheckBox>(d, "chkPartial")->isChecked());
            QVERIFY(!child<QCheckBox>(d, "chkCase")->isChecked());
            QCOMPARE(d.focusWidget(), value);
            // Exactly "A", case-sensitive: field, value, both check boxes, Tab moving on; Enter
            // finds.
            key(d, Qt::Key_Backtab);
            QCOMPARE(d.focusWidget(), field);
            // Down in the closed combo box moves the choice on by one entry, from 货架编码 to 货架名称.
            key(d, Qt::Key_Down);
            QCOMPARE(field->currentText(), QStringLiteral("货架名称"));
            key(d, Qt::Key_Tab);
            type(d, QStringLiteral("A|"));
            QCOMPARE(value->text(), QStringLiteral("A")); // the bar cannot be typed
            key(d, Qt::Key_Tab);
            QCOMPARE(d.focusWidget()->objectName(), QStringLiteral("chkCase"));
            // Space turns case sensitivity on, and the one below turns the partial match off, both
            // against their defaults. That is the "exactly A" case of locateResult_data(), so the
            // search has to end on S05 and not on S02, S03 or S04.
            key(d, Qt::Key_Space);
            key(d, Qt::Key_Tab);
            QCOMPARE(d.focusWidget()->objectName(), QStringLiteral("chkPartial"));
            key(d, Qt::Key_Space);
            key(d, Qt::Key_Return);
        });
        QVERIFY(GridLocate(grid.get()));
        QVERIFY(watch->shown);
        QCOMPARE(currentCode(), QStringLiteral("S05"));
        QCOMPARE(app.texts(), QStringList());
    }

    void locateDialogOffersVisibleColumns()
    {
        grid->setColumnVisible(0, false);
        QStringList items;
        // Only collects the entries and leaves the dialog open, so onNextModal() rejects it. Each
        // entry is recorded as heading=field name, because the user sees the heading while the
        // item data carries the field.
        const auto watch = onNextModal([&items](QDialog &d) {
            auto *field = child<QComboBox>(d, "cbxField");
            for (int i = 0; i < field->count(); ++i)
                items << field->itemText(i) + QLatin1Char('=') + field->itemData(i).toString();
        });
        QVERIFY(!GridLocate(grid.get())); // rejected by the watch: no choice
        QVERIFY(watch->shown);
        QCOMPARE(items, (QStringList{QStringLiteral("货架名称=ShelfName"), QStringLiteral("长度=Len")}));
    }

    void locateCancelChangesNothing()
    {
        moveTo(QStringLiteral("S03"));
        const auto watch = onNextModal([](QDialog &d) {
            // Bolt exists in S01, so a search that ran in spite of Escape would move the current
            // row away from S03.
            type(d, QStringLiteral("Bolt"));
            key(d, Qt::Key_Escape);
        });
        QVERIFY(!GridLocate(grid.get()));
        QVERIFY(watch->shown);
        QCOMPARE(currentCode(), QStringLiteral("S03"));
        QCOMPARE(app.texts(), QStringList());
    }

    void locateNotFoundFromTheDialog()
    {
        moveTo(QStringLiteral("S03"));
        onNextModal([](QDialog &d) {
            type(d, QStringLiteral("Zed"));
            // Goes through the button with Space, where locateDialogByKeys() uses Enter.
            child<QPushButton>(d, "btnOK")->setFocus();
            key(d, Qt::Key_Space);
        });
        // False covers both a cancelled dialog and a search without a match. The message tells
        // them apart: a cancel shows none.
        QVERIFY(!GridLocate(grid.get()));
        QCOMPARE(currentCode(), QStringLiteral("S03"));
        QCOMPARE(app.texts(), QStringList{QStringLiteral("没有找到相应的数据行！")});
    }

    // ---- The filter dialog ----

    void filterDialogBuildsTheExpression()
    {
        const auto watch = onNextModal([](QDialog &d) {
            QVERIFY(isToolDialog(d, "过滤"));
            auto *words = child<QLabel>(d, "lblExpression");
            QCOMPARE(words->accessibleName(), QStringLiteral("过滤条件"));
            QCOMPARE(labelOf(d, child<QComboBox>(d, "cbxField1")), QStringLiteral("条件1:"));
            QCOMPARE(child<QComboBox>(d, "cbxOperator1")->accessibleName(), QStringLiteral("条件1的运算"));
            QCOMPARE(words->text(), QStringLiteral("（不过滤，显示全部记录）")); // no filter on yet
            QCOMPARE(d.focusWidget()->objectName(), QStringLiteral("cbxField1"));
            // Row 1: 货架名称 以…开头 a
            key(d, Qt::Key_Down);
            // The field box starts on an empty entry, so the first Down reaches 货架编码 and the
            // second 货架名称. Enter then moves on to the operator.
            key(d, Qt::Key_Down);
            key(d, Qt::Key_Return);
            QCOMPARE(d.focusWidget()->objectName(), QStringLiteral("cbxOperator1"));
            // End jumps to the last operator, 以…开头, without depending on how many stand before it.
            key(d, Qt::Key_End);
            QCOMPARE(child<QComboBox>(d, "cbxOperator1")->currentText(), QStringLiteral("以…开头"));
            key(d, Qt::Key_Return);
            type(d, QStringLiteral("a"));
            QCOMPARE(words->text(), QStringLiteral("货架名称 以“a”开头"));
            // Row 2: 或者 货架编码 = S01 (Enter after a value would filter: Tab moves on)
            key(d, Qt::Key_Tab);
            QCOMPARE(d.focusWidget()->objectName(), QStringLiteral("cbxJoin2"));
            key(d, Qt::Key_Down);
            key(d, Qt::Key_Return);
            // One Down from the empty entry picks 货架编码. The first Enter moves to the operator,
            // which stays at its default of equals, and the second moves on to the value.
            key(d, Qt::Key_Down);
            key(d, Qt::Key_Return);
            key(d, Qt::Key_Return);
            type(d, QStringLiteral("S01"));
            QCOMPARE(words->text(), QStringLiteral("货架名称 以“a”开头 或者 货架编码 等于 “S01”"));
            // No control shows the filter syntax.
            for (const QLineEdit *edit : d.findChildren<QLineEdit *>())
                QVERIFY(!edit->text().contains(QLatin1Char('\'')));
            key(d, Qt::Key_Return); // Enter after the value filters
        });
        GridFilter(grid.get());
        QVERIFY(watch->shown);
        QVERIFY(list->isFiltered());
        // 以“a”开头 brings S02 to S05, and the 或者 condition adds S01. Only S06 is left out; joined
        // with "and" instead, the two conditions would match no row.
        QCOMPARE(shownCodes(), (QStringList{"S01", "S02", "S03", "S04", "S05"}));
        QCOMPARE(grid->filterInWords(), QStringLiteral("货架名称 以“a”开头 或者 货架编码 等于 “S01”"));
        QCOMPARE(app.texts(), QStringList());

        // Opened again, it shows the rows it filtered by; OK without a change keeps the filter.
        onNextModal([](QDialog &d) {
            // The conditions come back in their own controls, row by row, and not only as the
            // sentence.
            QCOMPARE(child<QComboBox>(d, "cbxField1")->currentText(), QStringLiteral("货架名称"));
            QCOMPARE(child<QLineEdit>(d, "edtValue2")->text(), QStringLiteral("S01"));
            QCOMPARE(child<QComboBox>(d, "cbxJoin2")->currentText(), QStringLiteral("或者"));
            child<QPushButton>(d, "btnOK")->setFocus();
            key(d, Qt::Key_Space);
        });
        GridFilter(grid.get());
        QCOMPARE(shownCodes(), (QStringList{"S01", "S02", "S03", "S04", "S05"}));
    }

    void filterDialogShowsAFilterSetElsewhereInWords()
    {
        // Set on the list directly, so no condition rows of the dialog belong to it. The dialog
        // can still put the expression into words, but its first field box stays empty.
        list->setFilter(QStringLiteral("ShelfCode >= 'S05'"));
        list->setFiltered(true);
        onNextModal([](QDialog &d) {
            QCOMPARE(child<QLabel>(d, "lblExpression")->text(), QStringLiteral("货架编码 大于或等于 “S05”"));
            QCOMPARE(child<QComboBox>(d, "cbxField1")->currentText(), QString());
            child<QPushButton>(d, "btnOK")->setFocus();
            key(d, Qt::Key_Space);
        });
        GridFilter(grid.get());
        QCOMPARE(shownCodes(), (QStringList{"S05", "S06"})); // kept, as no condition was changed
    }

    void filterDialogClearShowsAll()
    {
        list->setFilter(QStringLiteral("ShelfCode = 'S01'"));
        list->setFiltered(true);
        onNextModal([](QDialog &d) {
            // The button alone has to finish the job. If it left the dialog open, onNextModal()
            // would reject it, and a rejected filter dialog changes nothing, so S01 would still be
            // the only row.
            child<QPushButton>(d, "btnClear")->setFocus();
            key(d, Qt::Key_Space);
        });
        GridFilter(grid.get());
        // Clearing empties the expression and keeps filtering on, the same state as the empty
        // payload in filterResult_data().
        QVERIFY(list->isFiltered());
        QCOMPARE(list->filter(), QString());
        QCOMPARE(list->recordCount(), 6);
        QCOMPARE(grid->filterInWords(), QString());
        QCOMPARE(app.texts(), QStringList());
    }

    void filterDialogRefusesAValueThatDoesNotFitTheField()
    {
        // Captures `this` because the message has to be checked while the dialog is still open,
        // between the refused value and the corrected one.
        onNextModal([this](QDialog &d) {
            // Row 1: 长度 > abc
            key(d, Qt::Key_End);
            QCOMPARE(child<QComboBox>(d, "cbxField1")->currentText(), QStringLiteral("长度"));
            key(d, Qt::Key_Return);
            // From the default equals, two steps down reach ">".
            key(d, Qt::Key_Down);
            key(d, Qt::Key_Down);
            QCOMPARE(child<QComboBox>(d, "cbxOperator1")->currentText(), QStringLiteral(">"));
            key(d, Qt::Key_Return);
            type(d, QStringLiteral("abc"));
            key(d, Qt::Key_Return);
            // Refused with a clear message; the dialog stays open at the value.
            QCOMPARE(app.texts(), QStringList{QStringLiteral("“长度”是数值，请输入数字！")});
            QVERIFY(d.isVisible());
            QCOMPARE(d.focusWidget()->objectName(), QStringLiteral("edtValue1"));
            // The typed 4 has to take the place of "abc"; "abc4" would be refused again and add a
            // second message. Lengths above 4 are 5, 7 and 9, which are S02, S04 and S06.
            type(d, QStringLiteral("4"));
            child<QPushButton>(d, "btnOK")->setFocus();
            key(d, Qt::Key_Space);
        });
        GridFilter(grid.get());
        QCOMPARE(shownCodes(), (QStringList{"S02", "S04", "S06"}));
        QCOMPARE(app.texts().size(), 1);
    }

    void filterDialogCancelChangesNothing()
    {
        onNextModal([](QDialog &d) {
            // Chooses a field first, so that there is a pending change for Escape to throw away.
            key(d, Qt::Key_Down);
            key(d, Qt::Key_Escape);
        });
        GridFilter(grid.get());
        QVERIFY(!list->isFiltered());
        QCOMPARE(app.texts(), QStringList());
    }

    // ---- The column dialog ----

    void columnDialogAppliesVisibility()
    {
        // Hidden in advance, so the dialog has to start from the grid's real state and the test
        // can both hide a column and show one.
        grid->setColumnVisible(2, false);
        const auto watch = onNextModal([](QDialog &d) {
            QVERIFY(isToolDialog(d, "选择列"));
            const QList<QCheckBox *> boxes = d.findChildren<QCheckBox *>();
            QCOMPARE(boxes.size(), 3);
            QCOMPARE(boxes.at(0)->text(), QStringLiteral("货架编码"));
            QVERIFY(!boxes.at(2)->isChecked()); // as the grid shows it
            QCOMPARE(d.focusWidget(), boxes.at(0));
            // Space toggles the box and Enter moves to the next one: the first Enter reaches 货架名称,
            // which stays checked, the second reaches 长度, and the Enter after that reaches the OK
            // button.
            key(d, Qt::Key_Space); // hide 货架编码
            key(d, Qt::Key_Return);
            key(d, Qt::Key_Return);
            QCOMPARE(d.focusWidget(), boxes.at(2));
            key(d, Qt::Key_Space); // show 长度
            key(d, Qt::Key_Return);
            QCOMPARE(d.focusWidget()->objectName(), QStringLiteral("btnOK"));
            key(d, Qt::Key_Space);
        });
        GridColumns(grid.get());
        QVERIFY(watch->shown);
        QVERIFY(!grid->isColumnVisible(0));
        QVERIFY(grid->isColumnVisible(1));
        QVERIFY(grid->isColumnVisible(2));
        QCOMPARE(app.texts(), QStringList());
    }

    void columnDialogKeepsOneColumn()
    {
        bool stayedOpen = false;
        onNextModal([&stayedOpen](QDialog &d) {
            // Sets the boxes directly instead of by keys, since only the check made by the OK
            // button matters here.
            for (QCheckBox *b : d.findChildren<QCheckBox *>())
                b->setChecked(false);
            child<QPushButton>(d, "btnOK")->setFocus();
            key(d, Qt::Key_Space);
            // Has to be read before Escape, which closes the dialog. The flag lives outside the
            // lambda so that it can be checked after GridColumns() has returned.
            stayedOpen = d.isVisible();
            key(d, Qt::Key_Escape);
        });
        GridColumns(grid.get());
        QVERIFY(stayedOpen);
        QCOMPARE(app.texts(), QStringList{QStringLiteral("至少要显示一列！")});
        QCOMPARE(app.boxes.first().caption, QStringLiteral("管理系统"));
        for (int c = 0; c < 3; ++c)
            QVERIFY(grid->isColumnVisible(c));
    }

    // ---- The select tool ----

    void selectGridRow_data()
    {
        QTest::addColumn<bool>("libraryConnectionOpen");
        QTest::newRow("through the open connection of the alias") << true;
        QTest::newRow("own connection with the alias and password") << false;
    }
    void selectGridRow()
    {
        QFETCH(bool, libraryConnectionOpen);
        // With the alias's connection closed, the tool has to open one of its own from the alias
        // and password in the host block.
        if (!libraryConnectionOpen)
            connection->close();
        const quint64 statementsBefore = connection->statementCount();
        QStringList listed;
        QStringList headings;
        const auto watch = onNextModal([&](QDialog &d) {
            QVERIFY(isToolDialog(d, "选择"));
            auto *rows = child<QTableView>(d, "tblRows");
            auto *search = child<QLineEdit>(d, "edtSearch");
            QCOMPARE(labelOf(d, search), QStringLiteral("查找:"));
            // Headings and rows are collected before anything is typed, so `listed` holds the full
            // result of the query and not the narrowed one.
            for (int c = 0; c < rows->model()->columnCount(); ++c)
                headings << rows->model()->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < rows->model()->rowCount(); ++r)
                listed << rows->model()->index(r, 0).data().toString() + QLatin1Char(' ')
                              + rows->model()->index(r, 1).data().toString();
            QCOMPARE(d.focusWidget(), search);
            // The rows follow the typing; Down moves among them from the search box; Enter takes.
            type(d, QStringLiteral("食品"));
            // 食品 leaves 01 食品部 and 04 生鲜食品. The first of them is current, so one Down moves to 04,
            // which Enter then takes.
            QCOMPARE(rows->model()->rowCount(), 2);
            key(d, Qt::Key_Down);
            QCOMPARE(d.focusWidget(), search);
            key(d, Qt::Key_Return);
        });
        // The table part carries its own condition and order: types S and C give 01, 02 and 04.
        // The headings come as a separate list that runs parallel to the field list.
        const QString code = SelectGridRow(QStringLiteral("dept where dtype in (\"S\",\"C\") order by code "),
                                           QStringLiteral("code|describ"), QStringLiteral("部门编码|部门名称"));
        QVERIFY(watch->shown);
        QCOMPARE(headings, (QStringList{QStringLiteral("部门编码"), QStringLiteral("部门名称")}));
        QCOMPARE(listed, (QStringList{QStringLiteral("01 食品部"), QStringLiteral("02 百货部"),
                                      QStringLiteral("04 生鲜食品")}));
        QCOMPARE(code, QStringLiteral("04"));
        QCOMPARE(app.texts(), QStringList());
        if (libraryConnectionOpen) {
            // Exactly one statement more: the rows are read once, and narrowing them by typing
            // runs no further query.
            QCOMPARE(connection->statementCount(), statementsBefore + 1);
        } else {
            // The tool's own connection went with the call.
            QCOMPARE(plat::Connection::byName(kAlias), nullptr);
            QCOMPARE(plat::Connection::byName(QStringLiteral("BrenloSelectGrid")), nullptr);
        }
    }

    void selectGridRowByDoubleClick()
    {
        onNextModal([](QDialog &d) {
            auto *rows = child<QTableView>(d, "tblRows");
            // visualRect() gives viewport coordinates, which is why the clicks go to the viewport
            // and not to the table. The cell is in the second row and second column; the call
            // still returns that row's first field, S02, and not the name that was clicked.
            const QRect cell = rows->visualRect(rows->model()->index(1, 1));
            // A double-click is a click and a second press that the system reports as double.
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            QTest::mouseDClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        });
        QCOMPARE(SelectGridRow(QStringLiteral("shelf order by ShelfCode "), QStringLiteral("ShelfCode|ShelfName"),
                               QStringLiteral("货架编码|货架名称")),
                 QStringLiteral("S02"));
    }

    void selectGridRowNoChoice_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("Enter with no row left") << "search";
    }
    void selectGridRowNoChoice()
    {
        QFETCH(QString, how);
        bool stayedOpen = false;
        onNextModal([&](QDialog &d) {
            // Escape ends the dialog at once and leaves `stayedOpen` false. In the other case
            // Enter finds no row to take and the dialog stays, until onNextModal() rejects it.
            // Both ways the call returns an empty code.
            if (how == QLatin1String("cancel")) {
                key(d, Qt::Key_Escape);
                return;
            }
            type(d, QStringLiteral("nothing like it"));
            QVERIFY(!child<QPushButton>(d, "btnOK")->isEnabled());
            key(d, Qt::Key_Return);
            stayedOpen = d.isVisible();
        });
        QCOMPARE(SelectGridRow(QStringLiteral("shelf"), QStringLiteral("ShelfCode"), QStringLiteral("货架编码")),
                 QString());
        QCOMPARE(stayedOpen, how == QLatin1String("search"));
        QCOMPARE(app.texts(), QStringList());
    }

    // A tool that fails tells the user itself; the bridge adds nothing and returns no choice.
    void selectGridToolFailures_data()
    {
        QTest::addColumn<QString>("tablePart");
        QTest::addColumn<QString>("fieldList");
        QTest::addColumn<QString>("message");
        // The field list may hold names only, so this one is refused, and the message repeats it
        // in full.
        QTest::newRow("field list with a statement") << "dept" << "code from dept; delete from dept --"
                                                     << QStringLiteral("字段名不正确：code from dept; delete from dept --");
        QTest::newRow("table the server does not know") << "nosuchtable" << "code"
                                                        << QStringLiteral("读取数据失败！");
    }
    void selectGridToolFailures()
    {
        QFETCH(QString, tablePart);
        QFETCH(QString, fieldList);
        QFETCH(QString, message);
        const auto watch = onNextModal();
        QCOMPARE(SelectGridRow(tablePart, fieldList, QStringLiteral("编码")), QString());
        settle();
        QVERIFY(!watch->shown);
        QCOMPARE(app.boxes.size(), 1);
        // Compares only the beginning, so the message may go on after the expected words.
        QVERIFY2(app.boxes.first().text.startsWith(message), qPrintable(app.boxes.first().text));
        QCOMPARE(app.boxes.first().caption, QStringLiteral("管理系统"));
        QCOMPARE(app.boxes.first().style, (unsigned short)plat::MB_ICONERROR);
        // The five rows from init() are still there, so the delete inside the field list was not
        // run.
        QCOMPARE(db->scalar("select count(*) from dept").toInt(), 5);
    }
};

// Supplies main() with an application object and runs the private slots. The .moc include after it
// is needed because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestGridBridges)
#include "tst_grid_bridges.moc"
