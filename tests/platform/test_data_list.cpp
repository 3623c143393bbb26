// The data list on a real SQLite database: cached changes and how they are applied, the
// data-change notification, calculated fields, filter and locate, display formats (the
// formats themselves: test_number_format.cpp).

#include "shelf_database.h"

#include "platform/data_list.h"
#include "platform/error.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>

using plat::DataList;
using testing_support::ShelfDatabase;

// Drives a DataList through its public calls and checks three things against each other: what the
// list shows, which signals it emits and what the shelf table holds afterwards. Qt Test runs init
// and cleanup around every test function and every data row, so a test starts from the same three
// shelves whatever ran before. Edits follow one path: a field change is held in the row, post
// caches it, applyUpdates sends the cached changes as SQL, and commitUpdates then clears them.
// Tests that check storage go past the list and read the table themselves. Row numbers count from
// 0 throughout.
class DataListTest : public QObject {
    Q_OBJECT

private:
    // Lists are locals of the test functions, so they are destroyed before cleanup drops the
    // database they read from.
    std::unique_ptr<ShelfDatabase> db;

    // The rows are chosen for contrast: S1 and S3 share group '01', their names begin with the
    // same letter in different case, and just S3 has a price above 1000. The counts and matches
    // expected further down depend on these values.
    void addShelves()
    {
        db->exec(QStringLiteral("insert into shelf values ('S1', 'Apples', '01', 1.5)"));
        db->exec(QStringLiteral("insert into shelf values ('S2', 'Bread', '02', 2)"));
        db->exec(QStringLiteral("insert into shelf values ('S3', 'apricots', '01', 1234.5)"));
    }

    // A null field comes back as an empty string, so this cannot tell null from empty; tests that
    // care use fieldValue or displayText.
    static QString cell(DataList &list, const char *field) { return list.fieldValue(QLatin1String(field)).toString(); }

    // Matches the whole code with case kept. QVERIFY returns from this helper and not from its
    // caller, so after a miss the test is marked failed but goes on with the row that was current
    // before.
    static void moveToCode(DataList &list, const QString &code)
    {
        QVERIFY(list.locate(QStringLiteral("ShelfCode"), code, false, false));
    }

private slots:
    void init()
    {
        db = std::make_unique<ShelfDatabase>();
        addShelves();
    }
    void cleanup() { db.reset(); }

    // Covers both directions: trailing blanks are dropped on reading, and text longer than the
    // field is cut to its width when it is set.
    void fixedWidthTextIsReadWithoutPaddingAndWrittenAtWidth()
    {
        // The blanks are stored on purpose, in a name and in a group number, so that the two
        // comparisons below can show them gone.
        db->exec(QStringLiteral("insert into shelf values ('S4', 'Padded      ', '03 ', 0)"));
        DataList list;
        db->setUpShelfList(list);
        list.open();
        moveToCode(list, QStringLiteral("S4"));
        QCOMPARE(cell(list, "ShelfName"), QStringLiteral("Padded"));
        QCOMPARE(cell(list, "GrpNo"), QStringLiteral("03"));

        // Nine characters go into a field of six. The cut is visible in the list at once, before
        // anything is posted or sent.
        list.setFieldValue(QStringLiteral("GrpNo"), QStringLiteral("123456789"));
        QCOMPARE(cell(list, "GrpNo"), QStringLiteral("123456"));
        list.applyUpdates();
        list.commitUpdates();
        // A separate query reads the table itself; asking the list again would merely show its own
        // cached value.
        plat::Query q;
        q.setDatabaseName(QLatin1String(ShelfDatabase::kName));
        q.setSql(QStringLiteral("select GrpNo from shelf where ShelfCode = 'S4'"));
        q.open();
        QCOMPARE(q.field(QStringLiteral("GrpNo")).asString(), QStringLiteral("123456"));
    }

    // Delete S2, then rename S1 to S2 (only possible once the delete went first), then insert a
    // new S1 (only possible once the rename went): each statement in the order made, the
    // rename found by its OLD_ key.
    void applySendsChangesInOrderWithOldValues()
    {
        DataList list;
        db->setUpShelfList(list);
        list.open();
        // The delete has to be made first: S2 must be free before S1 can take that code.
        moveToCode(list, QStringLiteral("S2"));
        list.deleteRow();
        moveToCode(list, QStringLiteral("S1"));
        list.setFieldValue(QStringLiteral("shelfcode"), QStringLiteral("S2"));
        list.setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("Apples moved"));
        // The field already reads S2 here, while the old value stays S1, the key under which the
        // row is still stored.
        QCOMPARE(list.oldValue(QStringLiteral("ShelfCode")).toString(), QStringLiteral("S1"));
        // Appending posts the unfinished edit of the renamed row, which puts the rename ahead of
        // the insert in the cache.
        list.append();
        list.setFieldValue(QStringLiteral("ShelfCode"), QStringLiteral("S1"));
        list.setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("New"));
        QVERIFY(list.updatesPending());

        // Taken just before the apply so that the difference counts its statements alone: one
        // delete, one update, one insert.
        const quint64 before = db->connection.statementCount();
        list.applyUpdates(); // posts the appended row first
        QCOMPARE(db->connection.statementCount() - before, quint64(3));
        QCOMPARE(list.state(), DataList::State::Browse);
        QVERIFY(list.updatesPending()); // until committed
        list.commitUpdates();
        QVERIFY(!list.updatesPending());
        QCOMPARE(db->shelves(), (QStringList{"S1|New", "S2|Apples moved", "S3|apricots"}));

        // Committed rows count as read: a further change is found by the new key.
        moveToCode(list, QStringLiteral("S2"));
        // If the old value were still S1 after the commit, the delete below would hit the newly
        // inserted row S1 instead of the renamed one.
        QCOMPARE(list.oldValue(QStringLiteral("ShelfCode")).toString(), QStringLiteral("S2"));
        list.deleteRow();
        list.applyUpdates();
        list.commitUpdates();
        QCOMPARE(db->shelves(), (QStringList{"S1|New", "S3|apricots"}));
    }

    // Change 2 of 3 fails inside a transaction that the caller rolls back: every change stays
    // pending, and the next apply sends the whole batch again, from the first change.
    void failedApplyKeepsEveryChangeAndCanBeAppliedAgain()
    {
        DataList list;
        db->setUpShelfList(list);
        list.open();
        // Each further append posts the row before it, so the cache holds S5, S1 and S6 in that
        // order, the last one posted by applyUpdates.
        list.append();
        list.setFieldValue(QStringLiteral("ShelfCode"), QStringLiteral("S5"));
        list.append();
        list.setFieldValue(QStringLiteral("ShelfCode"), QStringLiteral("S1")); // already there
        list.append();
        list.setFieldValue(QStringLiteral("ShelfCode"), QStringLiteral("S6"));

        // The insert of S5 succeeds before S1 collides. Without the rollback S5 would stay in the
        // table and the second apply would collide on it.
        db->exec(QStringLiteral("BEGIN TRANSACTION "));
        QVERIFY_THROWS_EXCEPTION(plat::Error, list.applyUpdates());
        db->exec(QStringLiteral("ROLLBACK TRANSACTION "));
        QVERIFY(list.updatesPending());
        // A commit is accepted only after an apply that succeeded; otherwise it would mark unsent
        // changes as stored.
        QVERIFY_THROWS_EXCEPTION(plat::Error, list.commitUpdates()); // nothing was applied
        // Three rows as read plus the three appended ones; the failure removes none of them from
        // the list.
        QCOMPARE(list.recordCount(), 6);
        QCOMPARE(db->shelves(), (QStringList{"S1|Apples", "S2|Bread", "S3|apricots"}));

        // Rows 0 to 2 are those read, 3 is S5 and 4 the colliding S1. Going by number is needed
        // because locating S1 would stop at row 0.
        list.moveTo(4);
        QCOMPARE(cell(list, "ShelfCode"), QStringLiteral("S1"));
        list.setFieldValue(QStringLiteral("ShelfCode"), QStringLiteral("S7")); // still an insert
        db->exec(QStringLiteral("BEGIN TRANSACTION "));
        // Sends S5 again along with S7 and S6, which works because the rollback took the first S5
        // out of the table.
        list.applyUpdates();
        db->exec(QStringLiteral("COMMIT TRANSACTION "));
        list.commitUpdates();
        QVERIFY(!list.updatesPending());
        QCOMPARE(db->shelves(),
                 (QStringList{"S1|Apples", "S2|Bread", "S3|apricots", "S5|", "S6|", "S7|"}));
    }

    // A statement that changes no row (someone else changed or removed it) fails the apply.
    void changeOfNoRowFails_data()
    {
        // One column names the kind of change; the test function turns it into the matching edit
        // of the list.
        QTest::addColumn<QString>("change");
        QTest::newRow("modify") << "modify";
        QTest::newRow("delete") << "delete";
        QTest::newRow("insert") << "insert";
    }

    // Runs once per data row. The list reads S1, the row then vanishes from the table, and the
    // change sent afterwards meets nothing to change.
    void changeOfNoRowFails()
    {
        QFETCH(QString, change);
        DataList list;
        db->setUpShelfList(list);
        // An insert that can insert nothing stands for one that a trigger or rule swallowed.
        list.setInsertSql({QStringLiteral("insert into shelf (ShelfCode) select :ShelfCode where 1 = 0")});
        list.open();
        moveToCode(list, QStringLiteral("S1"));
        // Must come after open and locate, so that the list still holds a row the table no longer
        // has. The insert case does not depend on it: there the replaced insert statement yields
        // no row.
        db->exec(QStringLiteral("delete from shelf where ShelfCode = 'S1'")); // another user
        if (change == QLatin1String("modify")) {
            list.setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("Changed"));
        } else if (change == QLatin1String("delete")) {
            list.deleteRow();
        } else {
            list.append();
            list.setFieldValue(QStringLiteral("ShelfCode"), QStringLiteral("S9"));
        }
        // Catching by hand allows the message to be compared, which separates a statement that ran
        // but touched no row from one the database rejected.
        try {
            list.applyUpdates();
            QFAIL("the apply succeeded");
        } catch (const plat::Error &e) {
            QCOMPARE(e.message(), plat::recordChangedMessage());
        }
        // The failed apply leaves the change in the cache, so the caller can still cancel it or
        // try again.
        QVERIFY(list.updatesPending());
    }

    // Builds up one change of each kind, plus an append not yet posted, and then drops them
    // together. Nothing is sent to the database in this test.
    void cancelRestoresTheRowsAsRead()
    {
        DataList list;
        db->setUpShelfList(list);
        list.open();
        moveToCode(list, QStringLiteral("S1"));
        list.setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("Changed"));
        list.post();
        moveToCode(list, QStringLiteral("S2"));
        list.deleteRow();
        list.append();
        list.setFieldValue(QStringLiteral("ShelfCode"), QStringLiteral("S8"));
        list.post();
        list.append(); // still being appended
        // Three rows read, minus the deleted S2, plus the posted S8 and the row still being
        // appended: 4.
        QCOMPARE(list.recordCount(), 4);

        // Also ends the append in progress, hence the Browse state afterwards.
        list.cancelUpdates();
        QVERIFY(!list.updatesPending());
        QCOMPARE(list.state(), DataList::State::Browse);
        QStringList rows;
        // Walking the rows checks their order too: the deleted S2 returns to its place between S1
        // and S3.
        for (list.first(); !list.eof(); list.next())
            rows << cell(list, "ShelfCode") + QLatin1Char('|') + cell(list, "ShelfName");
        QCOMPARE(rows, (QStringList{"S1|Apples", "S2|Bread", "S3|apricots"}));

        // cancel() only drops the edit in progress; an appended row disappears.
        list.first();
        list.setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("Again"));
        list.cancel();
        QCOMPARE(cell(list, "ShelfName"), QStringLiteral("Apples"));
        list.last();
        list.append();
        list.cancel();
        QCOMPARE(list.recordCount(), 3);
        // Dropping the appended row makes the row that was current before the append current
        // again.
        QCOMPARE(cell(list, "ShelfCode"), QStringLiteral("S3"));
        QVERIFY(!list.updatesPending());
    }

    // Every case of the data-change rule reaches dataChanged exactly once, at that point.
    void dataChangeRule()
    {
        DataList list;
        db->setUpShelfList(list);
        // Sets a default from inside append, while the new row is being made. The signal for that
        // value must merge into the one append emits.
        connect(&list, &DataList::newRecord, &list,
                [&list]() { list.setFieldValue(QStringLiteral("GrpNo"), QStringLiteral("09")); });
        // The spies are attached before open so that the signals of opening are counted as well.
        QSignalSpy changes(&list, &DataList::dataChanged);
        QSignalSpy posts(&list, &DataList::afterPost);
        QSignalSpy opens(&list, &DataList::afterOpen);
        QSignalSpy newRows(&list, &DataList::newRecord);
        // Clears the data-change spy, runs one action and compares the count. The other spies are
        // not cleared, so their counts add up over the whole test. A failed check returns from the
        // lambda alone, and the later steps still run.
        auto step = [&](const char *what, int expected, const std::function<void()> &action) {
            changes.clear();
            action();
            QVERIFY2(changes.count() == expected,
                     qPrintable(QStringLiteral("%1: %2 data changes, expected %3")
                                    .arg(QLatin1String(what)).arg(changes.count()).arg(expected)));
        };

        // The steps build on one another: each starts from the row and state the previous one
        // left, so moving or removing one changes what later ones test.
        step("open", 1, [&] { list.open(); });
        QCOMPARE(opens.count(), 1);
        step("next", 1, [&] { list.next(); });
        step("first", 1, [&] { list.first(); });
        step("first again: nothing moves", 0, [&] { list.first(); });
        step("last", 1, [&] { list.last(); });
        // Calling next on the last row is what ends the eof loops in this file, yet it emits no
        // data change because the current row stays the same.
        step("next at the end: nothing moves", 0, [&] { list.next(); });
        step("moveTo", 1, [&] { list.moveTo(1); });
        step("edit", 1, [&] { list.edit(); });
        step("edit while editing", 0, [&] { list.edit(); });
        step("field value", 1, [&] { list.setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("X")); });
        step("same value again", 0, [&] { list.setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("X")); });
        step("cancel", 1, [&] { list.cancel(); });
        // Separately, edit and a new value emit one signal each, as the steps above show; when
        // setFieldValue starts the edit itself, the two are merged into one.
        step("field value in browse state: edit and change in one", 1,
             [&] { list.setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("Y")); });
        QCOMPARE(list.state(), DataList::State::Edit);
        step("post", 1, [&] { list.post(); });
        QCOMPARE(posts.count(), 1);
        step("append (defaults set by the new-row handler emit nothing of their own)", 1, [&] { list.append(); });
        QCOMPARE(newRows.count(), 1);
        QCOMPARE(cell(list, "GrpNo"), QStringLiteral("09"));
        step("field of the new row", 1, [&] { list.setFieldValue(QStringLiteral("ShelfCode"), QStringLiteral("S4")); });
        // One signal for posting S4 and one for the new empty row.
        step("append while appending: post, then append", 2, [&] { list.append(); });
        // The post of Y and the post of S4. The edit that was cancelled earlier added none.
        QCOMPARE(posts.count(), 2);
        step("delete of the row being appended", 1, [&] { list.deleteRow(); });
        step("delete", 1, [&] { list.deleteRow(); });
        // The spy is cleared again inside the action, because setting the value emits a signal of
        // its own. What remains is the post and the move made by first.
        step("move while editing: post, then move", 2, [&] {
            list.setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("Z"));
            changes.clear();
            list.first();
        });
        step("apply", 1, [&] { list.applyUpdates(); });
        step("commit", 1, [&] { list.commitUpdates(); });
        step("cancel updates, also with none pending", 1, [&] { list.cancelUpdates(); });
        // Setting the text and switching the filter on emit one signal between them.
        step("filter", 1, [&] {
            list.setFilter(QStringLiteral("GrpNo = '01'"));
            list.setFiltered(true);
        });
        step("close", 0, [&] { list.close(); });
    }

    // The handler is called per row when rows are read, for an appended row and when a
    // changed row is posted, and on demand; never for moving or for each typed value.
    void calculatedFieldsAreFilledWhenNeededOnly()
    {
        DataList list;
        db->setUpShelfList(list);
        // Label is not a column of the shelf table; the handler below supplies its value.
        list.addCalculatedField(QStringLiteral("Label"), plat::FieldKind::Text, 60);
        int calls = 0;
        // The handler gets the row to fill and reads the fields by that number, since the row
        // being calculated need not be the current one.
        list.setCalcHandler([&calls](DataList &l, int row) {
            ++calls;
            const QString code = l.fieldValue(row, QStringLiteral("ShelfCode")).toString();
            const QString name = l.fieldValue(row, QStringLiteral("ShelfName")).toString();
            l.setCalculatedValue(row, QStringLiteral("Label"), code + QLatin1Char(':') + name);
        });
        list.open();
        // One call for each of the three rows read.
        QCOMPARE(calls, 3);
        QCOMPARE(list.displayText(2, QStringLiteral("label")), QStringLiteral("S3:apricots"));
        list.next();
        list.last();
        QCOMPARE(calls, 3);

        list.append();
        // The appended row is calculated at once, while its code and name are still empty.
        QCOMPARE(calls, 4);
        list.setFieldValue(QStringLiteral("ShelfCode"), QStringLiteral("S4"));
        list.setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("Nuts"));
        // The label is out of date while values are typed; the post below brings it up to date
        // with the fifth call.
        QCOMPARE(calls, 4);
        list.post();
        QCOMPARE(calls, 5);
        QCOMPARE(cell(list, "Label"), QStringLiteral("S4:Nuts"));

        list.first();
        list.edit();
        // The row was put into edit but no value differs, so the post does not ask the handler.
        list.post(); // nothing changed
        QCOMPARE(calls, 5);
        list.setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("Pears"));
        list.cancel(); // the label as it was, without asking again
        QCOMPARE(cell(list, "Label"), QStringLiteral("S1:Apples"));
        QCOMPARE(calls, 5);

        list.refreshCalculated();
        // Five calls so far plus one for each of the four rows, the unsent S4 included: 9.
        QCOMPARE(calls, 9);

        // A filtered list still fills its hidden rows on reading: the handler counts all rows.
        list.setFilter(QStringLiteral("ShelfName = 'a*'"));
        list.setFiltered(true);
        calls = 0;
        // Opening again reads the table afresh. S4 was posted but never applied, so three rows
        // come back and not four.
        list.open();
        QCOMPARE(calls, 3);
        QCOMPARE(list.recordCount(), 2);
        // Row numbers count visible rows: with Bread hidden, apricots is row 1, though it was row
        // 2 without the filter.
        QCOMPARE(list.displayText(1, QStringLiteral("Label")), QStringLiteral("S3:apricots"));
    }

    // An exception from the handler passes through open to the caller and must not leave a
    // half-filled list behind.
    void failingCalculationLeavesTheListClosed()
    {
        DataList list;
        db->setUpShelfList(list);
        list.addCalculatedField(QStringLiteral("Label"), plat::FieldKind::Text);
        // Throws at the second row, when the first has already been calculated, so the expected
        // count of 0 shows that rows already read are dropped too.
        list.setCalcHandler([](DataList &, int row) {
            if (row == 1)
                throw plat::Error(QStringLiteral("lookup failed"));
        });
        QVERIFY_THROWS_EXCEPTION(plat::Error, list.open());
        QVERIFY(!list.isOpen());
        QCOMPARE(list.recordCount(), 0);
    }

    // A parameter value belongs to its name, in any case, and outlives both close and a new
    // statement that uses the same name.
    void parametersStayAcrossCloseAndOpen()
    {
        // Set up by hand with no fields declared, so that the field kinds checked at the end must
        // come from the query result.
        DataList list;
        list.setDatabaseName(QLatin1String(ShelfDatabase::kName));
        list.setSql(QStringLiteral("select * from shelf where GrpNo = :GrpNo order by ShelfCode"));
        list.setParam(QStringLiteral("grpno"), QStringLiteral("01"));
        list.open();
        QCOMPARE(list.recordCount(), 2);
        list.close();
        // The marker is written in other case and spacing than before, and no value is set again;
        // the two rows of group '01' show that the old value is used.
        list.setSql(QStringLiteral("select * from shelf where  GrpNo=:GRPNO "));
        list.open();
        QCOMPARE(list.recordCount(), 2);
        QCOMPARE(list.param(QStringLiteral("GrpNo")).toString(), QStringLiteral("01"));
        // ShelfCode is a column here but no parameter of the statement, so giving it a value
        // raises.
        QVERIFY_THROWS_EXCEPTION(plat::Error, list.setParam(QStringLiteral("ShelfCode"), 1));
        // Fields taken from the result: the number column is a number field.
        QCOMPARE(list.fieldDef(list.fieldIndex(QStringLiteral("price"))).kind, plat::FieldKind::Number);
        QCOMPARE(list.fieldDef(list.fieldIndex(QStringLiteral("ShelfName"))).kind, plat::FieldKind::Text);
    }

    // Setting the filter text and switching it on are separate steps; rows are hidden only while
    // both are in place.
    void filterHidesRowsFromNavigation()
    {
        DataList list;
        db->setUpShelfList(list);
        list.open();
        // Text compares blind to case and the star stands for any ending, so Apples and apricots
        // both match. Bread fails both halves, its price being 2.
        list.setFilter(QStringLiteral("ShelfName = 'AP*' or Price > 1000"));
        QCOMPARE(list.recordCount(), 3); // not filtered yet
        list.setFiltered(true);
        QCOMPARE(list.recordCount(), 2);
        QStringList seen;
        for (list.first(); !list.eof(); list.next())
            seen << cell(list, "ShelfCode");
        QCOMPARE(seen, (QStringList{"S1", "S3"}));

        // A row posted with values outside the filter leaves the visible rows.
        list.first();
        // S1 costs 1.5, so once the name no longer begins with AP neither half of the filter
        // holds.
        list.setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("Oranges"));
        QCOMPARE(list.recordCount(), 2); // visible while being edited
        list.post();
        QCOMPARE(list.recordCount(), 1);
        // The posted row was the current one; when it is hidden the list moves on to a row that is
        // still visible.
        QCOMPARE(cell(list, "ShelfCode"), QStringLiteral("S3"));

        // A malformed expression or an unknown field raises and keeps the filter as it was.
        QVERIFY_THROWS_EXCEPTION(plat::Error, list.setFilter(QStringLiteral("ShelfName = ")));
        QVERIFY_THROWS_EXCEPTION(plat::Error, list.setFilter(QStringLiteral("Nothing = 'x'")));
        QCOMPARE(list.filter(), QStringLiteral("ShelfName = 'AP*' or Price > 1000"));
        QCOMPARE(list.recordCount(), 1);

        // The list is still switched to filtered here, so the three rows come from the empty text
        // and not from the flag.
        list.setFilter(QString()); // an empty filter shows all
        QCOMPARE(list.recordCount(), 3);
        list.setFiltered(false);
        QCOMPARE(list.recordCount(), 3);
    }

    // The four cases on the name column's case and partial flags differ in one point at a time, so
    // a failing row points at the flag that is misread.
    void locate_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<QString>("found"); // the code of the row made current, or "" for none

        QTest::newRow("partial, blind to case: first beginning with a or A") << "ShelfName" << "A" << true << true << "S1";
        // With case kept, Apples is passed over and the search goes on to apricots.
        QTest::newRow("partial, case kept") << "ShelfName" << "a" << false << true << "S3";
        QTest::newRow("whole value, case kept") << "ShelfName" << "apples" << false << false << "";
        QTest::newRow("whole value, blind to case") << "ShelfName" << "APPLES" << true << false << "S1";
        QTest::newRow("whole value needed") << "ShelfName" << "Brea" << true << false << "";
        QTest::newRow("field name blind to case") << "shelfcode" << "s2" << true << false << "S2";
        // The text is compared as a number: 1234.50 finds the stored 1234.5, although the strings
        // differ.
        QTest::newRow("number field") << "Price" << "1234.50" << true << false << "S3";
        QTest::newRow("no match") << "ShelfName" << "Z" << true << true << "";
    }

    void locate()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, caseInsensitive);
        QFETCH(bool, partial);
        QFETCH(QString, found);
        DataList list;
        db->setUpShelfList(list);
        list.open();
        // Starting on S2 tests two things: a match on S1 shows that the search covers rows before
        // the current one, and a miss must leave S2 current.
        list.moveTo(1);
        QCOMPARE(list.locate(field, value, caseInsensitive, partial), !found.isEmpty());
        QCOMPARE(cell(list, "ShelfCode"), found.isEmpty() ? QStringLiteral("S2") : found);
    }

    // A search that cannot be carried out raises, unlike one that finds nothing and returns false.
    // In both cases the current row stays where it was.
    void locateRaisesForUnknownFieldOrValueOfWrongKind()
    {
        DataList list;
        db->setUpShelfList(list);
        list.open();
        QVERIFY_THROWS_EXCEPTION(plat::Error, list.locate(QStringLiteral("Nothing"), QStringLiteral("A"), true, true));
        // The partial flag does not turn the number column into text: a value that is no number is
        // still an error.
        QVERIFY_THROWS_EXCEPTION(plat::Error, list.locate(QStringLiteral("Price"), QStringLiteral("abc"), true, true));
        QCOMPARE(list.currentRow(), 0);
    }

    // A format can be set before opening and changed while the list is open; the stored value
    // stays the same and only its text differs.
    void displayTextUsesTheFieldsFormat()
    {
        DataList list;
        db->setUpShelfList(list);
        list.setDisplayFormat(QStringLiteral("price"), QStringLiteral(",0.00"));
        list.open();
        QCOMPARE(list.displayText(2, QStringLiteral("Price")), QStringLiteral("1,234.50"));
        QSignalSpy repaint(&list, &DataList::rowChanged);
        list.setDisplayFormat(QStringLiteral("Price"), QStringLiteral(",0."));
        // Changing the format on an open list announces it once, so that a view can redraw.
        QCOMPARE(repaint.count(), 1);
        // Without decimals 1234.5 becomes 1,235: the half is rounded up.
        QCOMPARE(list.displayText(2, QStringLiteral("Price")), QStringLiteral("1,235"));
        QCOMPARE(list.displayText(0, QStringLiteral("ShelfName")), QStringLiteral("Apples"));
        list.append();
        QCOMPARE(list.displayText(3, QStringLiteral("Price")), QString()); // null shows empty
    }

    // Goes through the misuse cases in turn: closed list, unknown field, value of the wrong kind,
    // row out of range, and then a list with no rows.
    void fieldAndRowErrorsAreRaised()
    {
        DataList list;
        db->setUpShelfList(list);
        QVERIFY_THROWS_EXCEPTION(plat::Error, list.append()); // closed
        list.open();
        QVERIFY_THROWS_EXCEPTION(plat::Error, list.fieldValue(QStringLiteral("Nothing")));
        QVERIFY_THROWS_EXCEPTION(plat::Error, list.setFieldValue(QStringLiteral("Price"), QStringLiteral("abc")));
        // Three rows are numbered 0 to 2, so 3 is the first number out of range.
        QVERIFY_THROWS_EXCEPTION(plat::Error, list.moveTo(3));
        db->exec(QStringLiteral("delete from shelf"));
        // The delete went straight to the table; the list sees it only by reading again.
        list.open();
        QVERIFY(list.isEmpty() && list.bof() && list.eof());
        QCOMPARE(list.currentRow(), -1);
        // Reading a known field with no current row gives null and does not raise, whereas
        // deleting or editing there does.
        QVERIFY(list.fieldValue(QStringLiteral("ShelfCode")).isNull());
        QVERIFY_THROWS_EXCEPTION(plat::Error, list.deleteRow());
        QVERIFY_THROWS_EXCEPTION(plat::Error, list.edit());
    }

    // Rows held in memory open a list as rows read would, with no statement and no database:
    // fields by name in any case, padding dropped, calculated fields, formats and the filter.
    void opensOnRowsHeldInMemory()
    {
        DataList list;
        list.addTextField(QStringLiteral("Code"), 13);
        list.addNumberField(QStringLiteral("Price"));
        list.addCalculatedField(QStringLiteral("Label"), plat::FieldKind::Text);
        list.setCalcHandler([](DataList &l, int row) {
            l.setCalculatedValue(row, QStringLiteral("Label"), l.fieldValue(row, QStringLiteral("Code")).toString() + QStringLiteral("!"));
        });
        list.setDisplayFormat(QStringLiteral("Price"), QStringLiteral(",0.00"));
        QSignalSpy opened(&list, &DataList::afterOpen);
        // The columns come in another order and case than the fields were declared in, so values
        // must be matched by name and not by position.
        list.openOnRows({QStringLiteral("price"), QStringLiteral("CODE")},
                        {{1234.5, QStringLiteral("G1   ")}, {2, QStringLiteral("G2")}, {QVariant(), QStringLiteral("X3")}});
        QCOMPARE(opened.count(), 1);
        QCOMPARE(list.recordCount(), 3);
        // No filter is on yet, so the total and the visible count agree.
        QCOMPARE(list.totalCount(), 3);
        QVERIFY(!list.canFetchMore());
        QCOMPARE(cell(list, "Code"), QStringLiteral("G1"));
        QCOMPARE(cell(list, "Label"), QStringLiteral("G1!"));
        QCOMPARE(list.displayText(0, QStringLiteral("Price")), QStringLiteral("1,234.50"));
        // The third row's price is a null QVariant, which shows as empty text and not as 0.00.
        QCOMPARE(list.displayText(2, QStringLiteral("Price")), QString());
        list.setFilter(QStringLiteral("Code = 'G2'"));
        list.setFiltered(true);
        QCOMPARE(list.recordCount(), 1);
        // G1 was current and is now hidden, so the label read here is that of the one visible row.
        QCOMPARE(cell(list, "Label"), QStringLiteral("G2!"));

        // A stored field the rows do not give: the list stays closed, as after a failed read.
        DataList missing;
        missing.addTextField(QStringLiteral("Code"), 13);
        missing.addTextField(QStringLiteral("Name"), 30);
        // Caught by hand so that the message can be checked to name the field that is lacking.
        try {
            missing.openOnRows({QStringLiteral("Code")}, {{QStringLiteral("G1")}});
            QFAIL("opened without a stored field");
        } catch (const plat::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Field 'Name' not found"));
        }
        QVERIFY(!missing.isOpen());
    }
};

// Runs the tests under a QCoreApplication, without a GUI. The moc include after it is needed
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(DataListTest)
#include "test_data_list.moc"
