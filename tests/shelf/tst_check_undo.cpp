// Undo of a shelf check's fix on a connection alone, one test body per driver: the goods it
// took off the checked shelf and off other shelves written back with every stored column, the
// goods it put on the shelf removed again; refused after another workstation's change, naming
// it; failing midway with nothing half done.

#include "driver_rows.h"
#include "register_checks.h"

#include "common/operation_refused.h"
#include "host_link/library_connection.h"
#include "platform/data_list.h"
#include "platform/error.h"
#include "shelf/shelf_register.h"
#include "shelf/undo_history.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

using namespace testing_support;
using namespace vorbel;

namespace {
// A01 holds G1, G2 (with a quantity) and G3; G4 stands on A02 (with a quantity) and on B01,
// G6 on A02; G5 on no shelf. C01 holds nothing.
const QStringList kRows = {
    "insert into goods (incode, barcode, fname, specs, snprc) values "
    "('G1','6901','可乐','330ml',2.5), ('G2','6902','雪碧','500ml',3), ('G3','6903','矿泉水','550ml',1), "
    "('G4','6904','橙汁','1L',8.8), ('G5','6905','绿茶','500ml',4), ('G6','6906','奶茶','400ml',6)",
    "insert into shelf values ('A01','饮料一号','立式','4层','01','张伟',''), ('A02','饮料二号','立式','5层','01','李娜',''), "
    "('B01','零食','卧式','3层','02','张伟',''), ('C01','杂货','卧式','3层','02','张伟','')",
    "insert into shelfspdz (ShelfCode, InCode, Qty) values ('A01','G1',null), ('A01','G2',2.5), ('A01','G3',null), "
    "('A02','G4',3), ('A02','G6',null), ('B01','G4',null)",
};

// Every goods row, every column, a null told apart from a number.
const QString kGoodsSnapshot = QStringLiteral(
    "select ShelfCode, InCode, case when Qty is null then '<null>' else cast(Qty as varchar(40)) end "
    "from shelfspdz order by ShelfCode, InCode");

// What the fix of A01 does: which of its parts are taken.
enum Part { Remove = 1, Add = 2, Move = 4 };

ShelfCheckFix fixOf(int parts)
{
    ShelfCheckFix fix;
    fix.shelfCode = QStringLiteral("A01");
    fix.expected = QStringList{"G1", "G2", "G3"};
    if (parts & Remove)
        fix.remove = QStringList{"G2", "G3"};
    if (parts & Add)
        fix.add = QStringList{"G5"};
    if (parts & Move) {
        fix.add << QStringLiteral("G4");
        fix.move = QStringList{"G4"};
        fix.moveRows = QStringList{"A02|G4", "B01|G4"};
    }
    return fix;
}
} // namespace

class TestCheckUndo : public QObject {
    Q_OBJECT
    DriverDatabase db;
    std::unique_ptr<ShelfRegister> shelves;

    bool open(Driver driver)
    {
        if (QString why; !driverAvailable(driver, &why)) {
            QTest::qSkip(qPrintable(why), __FILE__, __LINE__);
            return false;
        }
        db.setUp(driver, kRows);
        shelves = std::make_unique<ShelfRegister>();
        shelves->reread(); // A01 is current
        return true;
    }
    QStringList snapshot() const { return db.rows(kGoodsSnapshot); }
    void listsMatchTheDatabase() { testing_support::listsMatchTheDatabase(*shelves, db); }
    std::pair<QString, bool> failureOf(const std::function<void()> &operation) { return refusalOf(operation); }

private slots:
    void cleanup()
    {
        shelves.reset();
        db.tearDown();
    }

    // The fix is one change to undo, needing the rights the fix needed; undone, every goods
    // row is back as it was stored (quantities and nulls), on the shelf it came from.
    void undoTheFix_data()
    {
        QTest::addColumn<Driver>("driver");
        QTest::addColumn<int>("parts");
        QTest::addColumn<bool>("needsAdd");
        QTest::addColumn<bool>("needsDelete");
        const struct {
            const char *name;
            int parts;
            bool add, del;
        } cases[] = {
            {"removals, additions and moves from two shelves", Remove | Add | Move, true, true},
            {"removals only", Remove, false, true},
            {"an addition only", Add, true, false},
            {"a move only", Move, true, false},
        };
        for (Driver d : {Driver::Embedded, Driver::SqliteOdbc, Driver::PostgreSql})
            for (const auto &c : cases)
                QTest::addRow("%s: %s", qPrintable(driverName(d)), c.name) << d << c.parts << c.add << c.del;
    }
    void undoTheFix()
    {
        QFETCH(Driver, driver);
        QFETCH(int, parts);
        if (!open(driver))
            return;
        const QStringList before = snapshot();
        QSignalSpy changed(shelves.get(), &ShelfRegister::undoChanged);
        QSignalSpy undone(shelves.get(), &ShelfRegister::undone);
        shelves->fixShelfCheck(fixOf(parts));
        QVERIFY(snapshot() != before);
        QCOMPARE(shelves->undoHistory().size(), 1);
        const UndoEntry &entry = shelves->undoHistory().newest();
        QCOMPARE(entry.description(), QStringLiteral("按盘点结果修改货架A01"));
        QCOMPARE(entry.toolTip(), QStringLiteral("撤销：按盘点结果修改货架A01"));
        QTEST(entry.rights().contains(UndoEntry::Right::Add), "needsAdd");
        QTEST(entry.rights().contains(UndoEntry::Right::Delete), "needsDelete");
        QCOMPARE(changed.count(), 1);

        shelves->undoLast();
        QCOMPARE(snapshot(), before);
        QVERIFY(shelves->undoHistory().isEmpty());
        QCOMPARE(undone.count(), 1);
        QCOMPARE(undone.first().first().toString(), QStringLiteral("按盘点结果修改货架A01"));
        listsMatchTheDatabase();
        BeginTransaction(); // none left open
        RollbackTransaction();
    }

    // The goods list shows another shelf whose goods the fix moved: after the undo it shows
    // them back.
    void undoShowsAMovedGoodsBackOnTheShelfShown_data() { addDriverRows(); }
    void undoShowsAMovedGoodsBackOnTheShelfShown()
    {
        QFETCH(Driver, driver);
        if (!open(driver))
            return;
        shelves->fixShelfCheck(fixOf(Remove | Add | Move));
        QVERIFY(shelves->shelves()->locate(QStringLiteral("ShelfCode"), QStringLiteral("B01"), false, false));
        QCOMPARE(shelves->goods()->recordCount(), 0);
        shelves->undoLast();
        QCOMPARE(shelves->currentShelfCode(), QStringLiteral("B01"));
        listsMatchTheDatabase();
        QCOMPARE(shelves->goods()->recordCount(), 1);
    }

    // A fix that wrote nothing is no change to undo.
    void fixThatChangedNothingIsNotRecorded_data() { addDriverRows(); }
    void fixThatChangedNothingIsNotRecorded()
    {
        QFETCH(Driver, driver);
        if (!open(driver))
            return;
        shelves->fixShelfCheck(fixOf(0));
        QVERIFY(shelves->undoHistory().isEmpty());
    }

    // Another workstation changed one of the rows since: the undo changes nothing, names what
    // changed, and the fix leaves the history; the change before it can still be undone.
    void undoRefusedAfterAConcurrentChange_data()
    {
        QTest::addColumn<Driver>("driver");
        QTest::addColumn<QString>("concurrent");
        QTest::addColumn<QString>("named");
        const struct {
            const char *name, *concurrent, *named;
        } cases[] = {
            {"a moved goods put back on its old shelf", "insert into shelfspdz (ShelfCode, InCode) values ('A02','g4')",
             "商品G4已重新放到货架A02上。"},
            {"an added goods removed", "delete from shelfspdz where ShelfCode='A01' and InCode='G5'", "商品G5已不在货架A01上。"},
            {"an added goods given a quantity", "update shelfspdz set Qty = 4 where ShelfCode='A01' and InCode='G4'",
             "货架A01上商品G4的数量已被修改。"},
            {"a removed goods put back", "insert into shelfspdz (ShelfCode, InCode) values ('A01','G3')",
             "商品G3已重新放到货架A01上。"},
            {"one of the other shelves deleted", "delete from shelf where ShelfCode='B01'", "货架B01已被删除。"},
            {"the checked shelf deleted", "delete from shelfspdz where ShelfCode='A01'; delete from shelf where ShelfCode='A01'",
             "货架A01已被删除。"},
            {"changes on two shelves",
             "insert into shelfspdz (ShelfCode, InCode) values ('B01','G4'); "
             "insert into shelfspdz (ShelfCode, InCode) values ('A01','G2'); "
             "delete from shelfspdz where ShelfCode='A01' and InCode='G5'",
             "商品G5已不在货架A01上；商品G2已重新放到货架A01上；商品G4已重新放到货架B01上。"},
        };
        for (Driver d : {Driver::Embedded, Driver::SqliteOdbc, Driver::PostgreSql})
            for (const auto &c : cases)
                QTest::addRow("%s: %s", qPrintable(driverName(d)), c.name)
                    << d << QString::fromUtf8(c.concurrent) << QString::fromUtf8(c.named);
    }
    void undoRefusedAfterAConcurrentChange()
    {
        QFETCH(Driver, driver);
        QFETCH(QString, concurrent);
        QFETCH(QString, named);
        if (!open(driver))
            return;
        shelves->addGoods(QStringLiteral("C01"), {GoodsToAdd{QStringLiteral("G6"), {}, {}, {}, {}}}); // an older change
        shelves->fixShelfCheck(fixOf(Remove | Add | Move));
        for (const QString &statement : concurrent.split(QStringLiteral("; ")))
            db.exec(statement);
        const QStringList before = snapshot();
        const auto [message, refused] = failureOf([this] { shelves->undoLast(); });
        QVERIFY2(refused, qPrintable(message));
        QCOMPARE(message, QStringLiteral("不能撤销“按盘点结果修改货架A01”，此后数据已被修改：") + named);
        QCOMPARE(snapshot(), before);
        QCOMPARE(shelves->undoHistory().size(), 1);
        QCOMPARE(shelves->undoHistory().newest().description(), QStringLiteral("向货架C01增加商品G6"));
        listsMatchTheDatabase();
        shelves->undoLast(); // the older change still goes
        QCOMPARE(db.count("select count(*) from shelfspdz where ShelfCode='C01'"), 0);
    }

    // The server refuses a moved row on its way back, after the added rows went: nothing of the
    // undo stays, the fix stays in the history, and once the server takes the row the same undo
    // goes through.
    void undoFailingMidwayLeavesNothing_data() { addDriverRows(); }
    void undoFailingMidwayLeavesNothing()
    {
        QFETCH(Driver, driver);
        if (!open(driver))
            return;
        const QStringList original = snapshot();
        shelves->fixShelfCheck(fixOf(Remove | Add | Move));
        const QStringList fixed = snapshot();
        db.refuse(QStringLiteral("shelfspdz"), QStringLiteral("insert"), QStringLiteral("货架B01盘点中，暂停写入"),
                  QStringLiteral("new.ShelfCode = 'B01'"));
        const auto [message, refused] = failureOf([this] { shelves->undoLast(); });
        QVERIFY(!refused);
        QVERIFY2(message.contains(QStringLiteral("货架B01盘点中，暂停写入")), qPrintable(message));
        QCOMPARE(snapshot(), fixed);
        QCOMPARE(shelves->undoHistory().size(), 1);
        listsMatchTheDatabase();
        db.allow(QStringLiteral("shelfspdz"), QStringLiteral("insert"));
        shelves->undoLast();
        QCOMPARE(snapshot(), original);
        listsMatchTheDatabase();
    }

    // What the undo sends does not grow with the number of goods: the shelves held with one
    // statement, the rows tested with one per shelf group, one delete, the rows written back.
    void undoStatementsDoNotGrowWithTheGoods_data() { addDriverRows(); }
    void undoStatementsDoNotGrowWithTheGoods()
    {
        QFETCH(Driver, driver);
        if (!open(driver))
            return;
        const auto undoStatements = [this] {
            const quint64 start = db.connection.statementCount();
            shelves->undoLast();
            return db.connection.statementCount() - start;
        };
        shelves->fixShelfCheck(fixOf(Remove | Add | Move));
        const quint64 few = undoStatements();
        QStringList more;
        for (int i = 0; i < 40; ++i)
            more << QStringLiteral("('M%1','','','',1)").arg(i, 2, 10, QLatin1Char('0'));
        db.exec(QStringLiteral("insert into goods (incode, barcode, fname, specs, snprc) values ") + more.join(QLatin1Char(',')));
        QStringList onA01, onB01;
        for (int i = 0; i < 20; ++i) {
            onA01 << QStringLiteral("('A01','M%1')").arg(i, 2, 10, QLatin1Char('0'));
            onB01 << QStringLiteral("('B01','M%1')").arg(i + 20, 2, 10, QLatin1Char('0'));
        }
        db.exec(QStringLiteral("insert into shelfspdz (ShelfCode, InCode) values ") + (onA01 + onB01).join(QLatin1Char(',')));
        ShelfCheckFix fix = fixOf(Remove | Add | Move);
        for (int i = 0; i < 20; ++i) {
            fix.expected << QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0'));
            fix.remove << QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0'));
            const QString moved = QStringLiteral("M%1").arg(i + 20, 2, 10, QLatin1Char('0'));
            fix.add << moved;
            fix.move << moved;
            fix.moveRows << QStringLiteral("B01|") + moved;
        }
        shelves->reread();
        shelves->fixShelfCheck(fix);
        QCOMPARE(undoStatements(), few);
    }
};

QTEST_MAIN(TestCheckUndo)
#include "tst_check_undo.moc"
