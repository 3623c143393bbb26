// The shelf check without its dialog, on every driver: how each scan is sorted and what it
// costs, the fix of a finished check in one transaction (also when it fails midway or meets a
// change of another workstation), and a paused check put back.

#include "driver_rows.h"

#include "host_link/library_connection.h"
#include "platform/data_list.h"
#include "platform/error.h"
#include "shelf/shelf_check.h"
#include "shelf/shelf_register.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace testing_support;
using namespace vorbel;

namespace {
// A01 holds G1, G2, G3; G4 stands on A02 and B01, G6 on A02; G5 on no shelf. The goods code
// 1100000000001 has thirteen digits that are no EAN-13.
const QStringList kRows = {
    "insert into goods (incode, barcode, fname, specs, snprc) values "
    "('G1','6901000000011','可乐','330ml',2.5), ('G2','6901000000028','雪碧','500ml',3), "
    "('G3','6901000000035','矿泉水','550ml',1), ('G4','6901000000042','橙汁','1L',8.8), "
    "('G5','6901000000059','绿茶','500ml',4), ('G6','6901000000066','奶茶','400ml',6), "
    "('1100000000001','','酸奶','200ml',5)",
    "insert into shelf values ('A01','饮料一号','立式','4层','01','张伟',''), ('A02','饮料二号','立式','5层','01','李娜',''), "
    "('B01','零食','卧式','3层','02','张伟','')",
    "insert into shelfspdz (ShelfCode, InCode) values ('A01','G1'), ('A01','G2'), ('A01','G3'), ('A02','G4'), "
    "('B01','G4'), ('A02','G6'), ('B01','1100000000001')",
};

// One number per group of the check, in the order the data rows brace them: {1, 2, 0, 0} is one
// checked and two missing. It has no comparison of its own, so tests compare the four numbers as
// lists.
struct Counts {
    int checked, missing, foreign, unknown;
};
} // namespace

// Test data columns and QFETCH carry values in a QVariant, which needs the type declared here, at
// global scope and before its first use as a column.
Q_DECLARE_METATYPE(Counts)
Q_DECLARE_METATYPE(ScanKind)

class TestShelfCheck : public QObject {
    Q_OBJECT
    DriverDatabase db;
    // The check keeps working through a raw pointer to this register, so the register is declared
    // first: members are destroyed in reverse order, and the check goes before what it points to.
    std::unique_ptr<ShelfRegister> shelves;
    std::unique_ptr<ShelfCheck> check;

    // Builds the rows, the register and a check started on A01. False tells the test body to
    // return at once. qSkip is called as a function because the QSKIP macro returns without a
    // value, which a bool function cannot do; the call alone only marks the row as skipped.
    bool open(Driver driver)
    {
        if (QString why; !driverAvailable(driver, &why)) {
            QTest::qSkip(qPrintable(why), __FILE__, __LINE__);
            return false;
        }
        db.setUp(driver, kRows);
        shelves = std::make_unique<ShelfRegister>();
        shelves->reread(); // A01 is current
        check = std::make_unique<ShelfCheck>(shelves.get());
        return check->start(QStringLiteral("A01"));
    }
    // A running total of the connection, so a cost is the difference between two readings.
    quint64 statements() const { return db.connection.statementCount(); }
    // The final answer to a scan: a code waiting for its look-up gets it now.
    ScanResult scanned(const QString &code)
    {
        ScanResult result = check->scan(code);
        if (result.kind == ScanKind::Pending) {
            // The spy has to exist before the look-up, or the signal carrying the answer is
            // missed.
            QSignalSpy resolved(check.get(), &ShelfCheck::pendingResolved);
            check->lookUpPending();
            // With no answer, or more than one, the result stays Pending, and the caller's
            // comparison of the kind fails instead of taking an arbitrary answer.
            if (resolved.count() == 1)
                result = resolved.at(0).at(0).value<ScanResult>();
        }
        return result;
    }
    Counts counts() const
    {
        return {check->count(CheckGroup::Checked), check->count(CheckGroup::Missing), check->count(CheckGroup::Foreign),
                check->count(CheckGroup::Unknown)};
    }
    // The goods codes stored for a shelf, in code order. Expected lists must be written in that
    // order too: on B01 "1100000000001" comes before "G4", digits sorting before letters.
    QStringList held(const QString &shelf) const
    {
        return db.rows(QStringLiteral("select InCode from shelfspdz where ShelfCode='%1' order by InCode").arg(shelf));
    }
    // The window's goods list holds what the database holds, with nothing queued.
    void goodsListMatchesTheDatabase()
    {
        // QVERIFY and QCOMPARE return from this helper only: a failure marks the test as failed,
        // but the calling test goes on with its next line.
        QVERIFY(!shelves->goods()->updatesPending());
        QStringList listed;
        for (int r = 0; r < shelves->goods()->recordCount(); ++r)
            listed << shelves->goods()->fieldValue(r, QStringLiteral("InCode")).toString();
        // Only the content is compared, not the order of the list, so it is sorted like the
        // query's answer.
        listed.sort();
        QCOMPARE(listed, held(shelves->currentShelfCode()));
    }
    // Scans G1 and G4 (on A02 and B01) and G5 (on no shelf): G2 and G3 are missing.
    void scanTypicalShelf()
    {
        // G4 comes in by its bar code and the others by goods code. G1 is settled at once from the
        // shelf's own goods; G4 and G5 wait until the look-up below makes them foreign.
        for (const char *code : {"G1", "6901000000042", "G5"})
            check->scan(QLatin1String(code));
        check->lookUpPending();
    }
    // The fix that belongs to scanTypicalShelf: the missing G2 and G3 go, the foreign G4 and G5
    // come. These codes are fixed here, not derived from the check, so both helpers must change
    // together. Without move, G4 is put on A01 and also stays where it stood.
    ShelfCheckFix wholeFix(bool move) const
    {
        ShelfCheckFix fix;
        fix.shelfCode = QStringLiteral("A01");
        // What the check believes A01 holds. The register compares it with the database and
        // refuses the fix when they differ, so it must come from the check's latest reading of the
        // shelf.
        fix.expected = check->expectedCodes();
        fix.remove = QStringList{"G2", "G3"};
        fix.add = QStringList{"G4", "G5"};
        if (move) {
            fix.move = QStringList{"G4"};
            // Each row to take away is named as shelf|goods. If one of them is gone by the time of
            // the fix, the whole fix is refused.
            fix.moveRows = QStringList{"A02|G4", "B01|G4"};
        }
        return fix;
    }

private slots:
    // The spy in scanned() stores signal arguments by their registered type. This runs before
    // every data row; registering again does no harm.
    void init() { qRegisterMetaType<ScanResult>(); }
    // Runs after each data row, skipped and failed ones included, when the pointers may still be
    // null. The check goes before the register it points to, and the database last.
    void cleanup()
    {
        check.reset();
        shelves.reset();
        db.tearDown();
    }

    void eachScanIsSorted_data()
    {
        QTest::addColumn<Driver>("driver");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("code");
        QTest::addColumn<ScanKind>("kind");
        QTest::addColumn<QString>("words");
        QTest::addColumn<Counts>("after");
        // Includes the scans of "before". Duplicates, misreads and blank input do not add to it:
        // G1 scanned twice counts 1, a misread after G1 also leaves 1.
        QTest::addColumn<int>("scans");
        QTest::addColumn<int>("sent"); // statements the scan and its look-up sent
        struct Row {
            const char *name;
            QStringList before;
            const char *code;
            ScanKind kind;
            const char *words;
            Counts after;
            int scans;
            int sent;
        };
        // The last number shows what the check remembers. "g4" after "G4" costs nothing, as that
        // code was already looked up. "G6" after its bar code costs one statement, because only
        // the catalogue can tell that both name the same goods. A thirteen-digit code with a wrong
        // check digit is looked up before it is called a misread, since 1100000000001 fails the
        // check too and is a real goods code; the same misread again is answered from memory.
        const Row rows[] = {
            {"expected, by goods code", {}, "G1", ScanKind::Checked, "已核对：G1 可乐", {1, 2, 0, 0}, 1, 0},
            {"expected, by bar code", {}, "6901000000028", ScanKind::Checked, "已核对：G2 雪碧", {1, 2, 0, 0}, 1, 0},
            {"blanks around, other case", {}, "  g3 \t", ScanKind::Checked, "已核对：G3 矿泉水", {1, 2, 0, 0}, 1, 0},
            {"duplicate, same code", {"G1"}, "G1", ScanKind::Duplicate, "重复扫描：G1 可乐", {1, 2, 0, 0}, 1, 0},
            {"duplicate, by its bar code", {"G1"}, "6901000000011", ScanKind::Duplicate, "重复扫描：G1 可乐", {1, 2, 0, 0}, 1, 0},
            {"foreign, with its two shelves", {}, "G4", ScanKind::Foreign, "不属于本货架：G4 橙汁（在货架 A02、B01）", {0, 3, 1, 0}, 1, 1},
            {"foreign, on no shelf, by bar code", {}, "6901000000059", ScanKind::Foreign, "不属于本货架：G5 绿茶（未分配货架）", {0, 3, 1, 0}, 1, 1},
            {"foreign again, looked up once", {"G4"}, "g4", ScanKind::Duplicate, "重复扫描：G4 橙汁", {0, 3, 1, 0}, 1, 0},
            {"foreign again by its other code", {"6901000000066"}, "G6", ScanKind::Duplicate, "重复扫描：G6 奶茶", {0, 3, 1, 0}, 1, 1},
            {"unknown", {}, "X99", ScanKind::Unknown, "未知条码：X99", {0, 3, 0, 1}, 1, 1},
            {"unknown, a valid EAN-13", {}, "1234567890128", ScanKind::Unknown, "未知条码：1234567890128", {0, 3, 0, 1}, 1, 1},
            {"unknown again", {"X99"}, "x99", ScanKind::Duplicate, "重复扫描：x99", {0, 3, 0, 1}, 1, 0},
            {"EAN-13 with a wrong check digit", {"G1"}, "6901000000012", ScanKind::Misread, "条码有误，请重新扫描：6901000000012", {1, 2, 0, 0}, 1, 1},
            {"the same misread again", {"6901000000012"}, "6901000000012", ScanKind::Misread, "条码有误，请重新扫描：6901000000012", {0, 3, 0, 0}, 0, 0},
            {"a goods code of thirteen digits", {}, "1100000000001", ScanKind::Foreign, "不属于本货架：1100000000001 酸奶（在货架 B01）", {0, 3, 1, 0}, 1, 1},
            {"an empty Enter", {"G1"}, "   ", ScanKind::Ignored, "", {1, 2, 0, 0}, 1, 0},
        };
        // Each case runs once per driver. The texts are UTF-8 literals, so they go through
        // fromUtf8 to keep the Chinese words intact.
        for (const Row &r : rows)
            for (Driver d : {Driver::Embedded, Driver::SqliteOdbc, Driver::PostgreSql})
                QTest::addRow("%s, %s", r.name, qPrintable(driverName(d)))
                    << d << r.before << QString::fromUtf8(r.code) << r.kind << QString::fromUtf8(r.words) << r.after << r.scans << r.sent;
    }
    void eachScanIsSorted()
    {
        QFETCH(Driver, driver);
        QFETCH(QStringList, before);
        QFETCH(QString, code);
        QFETCH(ScanKind, kind);
        QFETCH(QString, words);
        QFETCH(Counts, after);
        QFETCH(int, scans);
        QFETCH(int, sent);
        if (!open(driver))
            return;
        // Earlier scans go through scanned(), which also settles their look-ups. One left pending
        // would be sent together with the scan under test and spoil its statement count.
        for (const QString &b : before)
            scanned(b);
        const quint64 start = statements();
        const ScanResult result = scanned(code);
        QCOMPARE(result.kind, kind);
        QCOMPARE(result.words(), words);
        QCOMPARE(int(statements() - start), sent);
        const Counts c = counts();
        // Always in the order checked, missing, foreign, unknown, so the index in a failure
        // message tells which group is off.
        QCOMPARE(QList<int>({c.checked, c.missing, c.foreign, c.unknown}),
                 QList<int>({after.checked, after.missing, after.foreign, after.unknown}));
        QCOMPARE(check->scanCount(), scans);
    }

    // Codes not on the shelf wait and are looked up together: a statement per batch, not per scan.
    void codesNotOnTheShelfAreLookedUpInBatches_data() { addDriverRows(); }
    void codesNotOnTheShelfAreLookedUpInBatches()
    {
        QFETCH(Driver, driver);
        if (!open(driver))
            return;
        const quint64 start = statements();
        // Two full batches and 50 codes over. With G4 that leaves 51 waiting, so the counts below
        // hold only while a batch is larger than 51; G1 is on the shelf and never waits.
        const int n = 2 * ShelfCheck::kLookUpBatch + 50;
        for (int i = 0; i < n; ++i)
            check->scan(QStringLiteral("U%1").arg(i));
        check->scan(QStringLiteral("G4"));
        check->scan(QStringLiteral("G1"));
        QCOMPARE(int(statements() - start), 2); // two full batches went by themselves
        QVERIFY(check->hasPending());
        check->lookUpPending();
        QCOMPARE(int(statements() - start), 3);
        QCOMPARE(check->count(CheckGroup::Unknown), n);
        QCOMPARE(check->count(CheckGroup::Foreign), 1);
        QCOMPARE(check->count(CheckGroup::Checked), 1);
        // Unknown codes keep the order of scanning across batches: the last one scanned, settled
        // by the third statement, sits at the last index.
        QCOMPARE(check->unknownAt(n - 1).code, QStringLiteral("U%1").arg(n - 1));
    }

    void fixWritesEverythingInOneGo_data() { addDriverRows(); }
    void fixWritesEverythingInOneGo()
    {
        QFETCH(Driver, driver);
        if (!open(driver))
            return;
        scanTypicalShelf();
        QSignalSpy checked(shelves.get(), &ShelfRegister::shelfChecked);
        const ShelfCheckFixed fixed = shelves->fixShelfCheck(wholeFix(true));
        // moved counts rows, not goods: G4 alone gives 2, because it leaves both A02 and B01.
        QCOMPARE(QList<int>({fixed.removed, fixed.added, fixed.moved}), QList<int>({2, 2, 2}));
        QCOMPARE(held("A01"), (QStringList{"G1", "G4", "G5"}));
        QCOMPARE(held("A02"), QStringList{"G6"});
        QCOMPARE(held("B01"), QStringList{"1100000000001"});
        QCOMPARE(checked.count(), 1);
        goodsListMatchesTheDatabase();
    }

    // The server refuses the last insert after the deletes and the move went through: all of it
    // is undone, nothing stays queued, and the same fix goes through once allowed.
    void fixFailingMidwayLeavesNothingHalfDone_data() { addDriverRows(); }
    void fixFailingMidwayLeavesNothingHalfDone()
    {
        QFETCH(Driver, driver);
        if (!open(driver))
            return;
        scanTypicalShelf();
        // The condition limits the refusal to the row of G5, so the other writes of the fix are
        // accepted and there is something to undo.
        db.refuse(QStringLiteral("shelfspdz"), QStringLiteral("insert"), QStringLiteral("绿茶已停售"), QStringLiteral("new.InCode = 'G5'"));
        QSignalSpy checked(shelves.get(), &ShelfRegister::shelfChecked);
        const QString message = failureOf([this] { shelves->fixShelfCheck(wholeFix(true)); });
        // The first line is the register's own message; the server's words follow below it and
        // differ by driver, so they are only searched for the refusal text.
        QCOMPARE(message.section(QLatin1Char('\n'), 0, 0), QStringLiteral("盘点结果未写入，货架未做任何修改！"));
        QVERIFY2(message.contains(QStringLiteral("绿茶已停售")), qPrintable(message));
        QCOMPARE(held("A01"), (QStringList{"G1", "G2", "G3"}));
        QCOMPARE(held("A02"), (QStringList{"G4", "G6"}));
        QCOMPARE(held("B01"), (QStringList{"1100000000001", "G4"}));
        QCOMPARE(checked.count(), 0);
        goodsListMatchesTheDatabase();

        db.allow(QStringLiteral("shelfspdz"), QStringLiteral("insert"));
        // The same check serves for the second attempt: the rollback put A01 back to G1, G2, G3,
        // which is still what the check expects. Without the move, G4 ends up on three shelves.
        shelves->fixShelfCheck(wholeFix(false));
        QCOMPARE(held("A01"), (QStringList{"G1", "G4", "G5"}));
        QCOMPARE(held("B01"), (QStringList{"1100000000001", "G4"})); // not moved this time
        goodsListMatchesTheDatabase();
    }

    // Another workstation changes what the check compared with: the fix says what changed and
    // writes nothing; read anew, the check sorts its scans against the shelf as it is.
    void changeOfAnotherWorkstationIsReported_data()
    {
        // lead is the first line of the message and detail all that follows it; the detail is
        // empty where there are no goods to name, as for the deleted shelf.
        QTest::addColumn<Driver>("driver");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("lead");
        QTest::addColumn<QString>("detail");
        const struct {
            const char *name, *change, *lead, *detail;
        } rows[] = {
            {"goods put on the shelf", "insert into shelfspdz (ShelfCode, InCode) values ('A01','G6')",
             "盘点期间货架A01上的商品已被其他用户修改，盘点结果未写入！", "新增 G6"},
            {"goods taken off the shelf", "delete from shelfspdz where ShelfCode='A01' and InCode='G2'",
             "盘点期间货架A01上的商品已被其他用户修改，盘点结果未写入！", "移走 G2"},
            {"goods to move moved meanwhile", "delete from shelfspdz where ShelfCode='B01' and InCode='G4'",
             "盘点期间要移走的商品所在的货架已被其他用户修改，盘点结果未写入！", "G4"},
            {"shelf deleted", "delete from shelf where ShelfCode='A01'", "该货架已被其他用户删除！", ""},
        };
        for (const auto &r : rows)
            for (Driver d : {Driver::Embedded, Driver::SqliteOdbc, Driver::PostgreSql})
                QTest::addRow("%s, %s", r.name, qPrintable(driverName(d)))
                    << d << QString::fromUtf8(r.change) << QString::fromUtf8(r.lead) << QString::fromUtf8(r.detail);
    }
    void changeOfAnotherWorkstationIsReported()
    {
        QFETCH(Driver, driver);
        QFETCH(QString, change);
        QFETCH(QString, lead);
        QFETCH(QString, detail);
        if (!open(driver))
            return;
        scanTypicalShelf();
        // Comes after the check has read A01, so the fix built below still carries the old
        // expected codes or move rows.
        db.exec(change);
        // Taken after the change: a refused fix must leave the shelves as the other user left
        // them, not as they were set up.
        const QStringList a01 = held("A01"), a02 = held("A02"), b01 = held("B01");
        const QString message = failureOf([this] { shelves->fixShelfCheck(wholeFix(true)); });
        QCOMPARE(message.section(QLatin1Char('\n'), 0, 0), lead);
        QCOMPARE(message.section(QLatin1Char('\n'), 1), detail);
        QCOMPARE(held("A01"), a01);
        QCOMPARE(held("A02"), a02);
        QCOMPARE(held("B01"), b01);
        // The refusal must also bring the goods list up to date, since the database no longer
        // holds what the list was read from.
        goodsListMatchesTheDatabase();
        if (change.contains(QLatin1String("values ('A01','G6')"))) {
            // Read anew: G6 is expected now and not found yet.
            const ShelfChange changed = check->reload();
            // The scans survive the reload. Missing are G2, G3 and now G6, which makes 3; foreign
            // are still G4 and G5.
            QCOMPARE(changed.added, QStringList{"G6"});
            QCOMPARE(check->count(CheckGroup::Missing), 3);
            QCOMPARE(check->count(CheckGroup::Foreign), 2);
            ShelfCheckFix fix = wholeFix(true);
            fix.expected = check->expectedCodes();
            shelves->fixShelfCheck(fix);
            // G6 counts as missing, yet it stays on the shelf: a fix removes what its remove list
            // names, not everything missing.
            QCOMPARE(held("A01"), (QStringList{"G1", "G4", "G5", "G6"}));
        }
    }

    // Another workstation holds the shelf: the fix waits its lock time, then fails with the
    // server's words below its own and writes nothing.
    void fixMeetingAHeldLockWritesNothing_data() { addDriverRows(); }
    void fixMeetingAHeldLockWritesNothing()
    {
        QFETCH(Driver, driver);
        if (!open(driver))
            return;
        scanTypicalShelf();
        // Reopened with a lock wait of 300 ms, so the blocked fix gives up soon. The check keeps
        // its scans and expected codes meanwhile.
        db.connection.close();
        db.connection.setLockTimeoutMs(300);
        db.connection.open();
        // The other workstation: a session of its own on the same database.
        const QString otherAlias = db.connection.aliasName() + QStringLiteral("B");
        // The second alias is defined from the settings of the first, so both sessions reach the
        // same database.
        plat::aliases::define(otherAlias, *plat::aliases::find(db.connection.aliasName()));
        plat::Connection other;
        ConnectDatabase(other, otherAlias, QString());
        other.beginTransaction();
        plat::Query hold;
        hold.setDatabaseName(other.databaseName());
        // Sets the name to itself: no data changes, but the open transaction holds the write lock
        // until it is rolled back. SQLite locks the whole database this way, PostgreSQL the row of
        // A01.
        hold.setSql(QStringLiteral("update shelf set ShelfName = ShelfName where ShelfCode = 'A01'"));
        hold.execSql();
        const QString message = failureOf([this] { shelves->fixShelfCheck(wholeFix(true)); });
        // Let go before the comparisons, because a failed one leaves the function, and because the
        // second fix below would wait for the same lock.
        other.rollbackTransaction();
        QCOMPARE(message.section(QLatin1Char('\n'), 0, 0), ShelfRegister::kShelfBusyMessage);
        // The server's wording depends on the driver, so it is only required to be there.
        QVERIFY2(!message.section(QLatin1Char('\n'), 1).isEmpty(), qPrintable(message));
        QCOMPARE(held("A01"), (QStringList{"G1", "G2", "G3"}));
        QCOMPARE(held("A02"), (QStringList{"G4", "G6"}));
        goodsListMatchesTheDatabase();
        shelves->fixShelfCheck(wholeFix(true)); // free again
        QCOMPARE(held("A01"), (QStringList{"G1", "G4", "G5"}));
    }

    // A paused check put back: the shelf is read anew, what changed since it began is told,
    // and the scans are sorted again with one look-up for the codes not on the shelf.
    void pausedCheckIsPutBack_data() { addDriverRows(); }
    void pausedCheckIsPutBack()
    {
        QFETCH(Driver, driver);
        if (!open(driver))
            return;
        // G1 and G2 are on the shelf and settled at once; G4 and X99 are left waiting on purpose,
        // to show that a snapshot keeps scans without an answer.
        for (const char *code : {"G1", "G4", "X99", "G2"})
            check->scan(QLatin1String(code));
        const SavedCheck saved = check->snapshot(); // before G4 and X99 were looked up
        QCOMPARE(saved.scans.size(), 4);
        QCOMPARE(saved.expected, (QStringList{"G1", "G2", "G3"}));
        check.reset();

        db.exec(QStringLiteral("delete from shelfspdz where ShelfCode='A01' and InCode='G3'"));
        db.exec(QStringLiteral("insert into shelfspdz (ShelfCode, InCode) values ('A01','G5')"));
        // A fresh check that is never started: resume takes the place of start and reads the shelf
        // itself.
        check = std::make_unique<ShelfCheck>(shelves.get());
        const quint64 start = statements();
        const ShelfChange change = check->resume(saved);
        QCOMPARE(int(statements() - start), 2); // the shelf, and one look-up
        QCOMPARE(change.added, QStringList{"G5"});
        QCOMPARE(change.removed, QStringList{"G3"});
        QCOMPARE(change.inWords(), QStringLiteral("新增 G5；移走 G3"));
        QCOMPARE(check->scanCount(), 4);
        // Only G5 is missing: G2 was scanned before the pause, and G3 is no longer expected.
        QCOMPARE(check->goodsAt(CheckGroup::Missing, 0).inCode, QStringLiteral("G5"));
        const Counts c = counts();
        // Checked G1 and G2, missing G5, foreign G4, unknown X99.
        QCOMPARE(QList<int>({c.checked, c.missing, c.foreign, c.unknown}), QList<int>({2, 1, 1, 1}));
        // The start time comes from the snapshot, so a pause does not make the check look newly
        // begun.
        QCOMPARE(check->started(), saved.started);

        // A shelf deleted since: nothing to go on with.
        db.exec(QStringLiteral("delete from shelfspdz where ShelfCode='A01'"));
        db.exec(QStringLiteral("delete from shelf where ShelfCode='A01'"));
        // The same snapshot resumed a second time, on a check that already holds sorted scans. A
        // deleted shelf is told by a flag in the result, and the groups of the earlier resume are
        // emptied.
        QVERIFY(check->resume(saved).shelfGone);
        QCOMPARE(check->count(CheckGroup::Checked), 0);
    }

    void misreadEan13_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("misread");
        // Digits at even places count three times: for 690100000001 that is 6 + 3 * (9 + 1 + 1) =
        // 39, and 1 is missing to 40. So a last digit of 1 is valid and 2, in the next row, is a
        // misread.
        QTest::newRow("valid") << "6901000000011" << false;
        QTest::newRow("wrong check digit") << "6901000000012" << true;
        QTest::newRow("another valid") << "4006381333931" << false;
        // Any other length, or a letter among the digits, is no EAN-13 at all and therefore not a
        // misread; such a code is treated like any other.
        QTest::newRow("twelve digits") << "690100000001" << false;
        QTest::newRow("letters") << "69010000000A1" << false;
        QTest::newRow("fourteen digits") << "69010000000111" << false;
    }
    void misreadEan13()
    {
        QFETCH(QString, code);
        QFETCH(bool, misread);
        QCOMPARE(isMisreadEan13(code), misread);
    }
};

// The class with Q_OBJECT is declared in this source file rather than a header, so its generated
// moc code has to be included at the end.
QTEST_MAIN(TestShelfCheck)
#include "tst_shelf_check.moc"
