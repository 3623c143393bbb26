// The shelf register on a connection alone (no window, no share block): its lists, its
// operations, and what a failed operation leaves behind (nothing), one test body per driver.

#include "driver_rows.h"

#include "host_link/library_connection.h"
#include "platform/code_page_width.h"
#include "platform/data_list.h"
#include "platform/db_controls.h"
#include "platform/error.h"
#include "shelf/shelf_register.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace testing_support;
using namespace vorbel;

namespace {
const QStringList kRows = {
    "insert into goods (incode, barcode, fname, specs, snprc) values "
    "('G1','6901','可乐','330ml',2.5), ('G2','6902','雪碧','500ml',3), ('G3','6903','矿泉水','550ml',1), "
    "('G4','6904','橙汁','1L',8.8), ('G5','6905','绿茶','500ml',1234.5)",
    // B01 has no remark (null) and no department (null): compared null-safely.
    "insert into shelf values ('A01','饮料一号','立式','4层','01','张伟',''), ('A02','饮料二号','立式','5层','01','李娜','')",
    "insert into shelf (ShelfCode, ShelfName, ShelfType, ShelfSpecs, FzPep) values ('B01','零食','卧式','3层','张伟')",
    "insert into shelfspdz (ShelfCode, InCode) values ('A01','G1'), ('A01','G2'), ('A02','G3')",
};

GoodsToAdd goodsItem(const QString &code, const QString &name = QString())
{
    return GoodsToAdd{code, name, QVariant(), QVariant(), 1.0};
}
} // namespace

class TestShelfRegister : public QObject {
    Q_OBJECT
    DriverDatabase db;
    std::unique_ptr<ShelfRegister> shelves;

    void open(Driver driver, const QStringList &extra = {})
    {
        db.setUp(driver, kRows + extra);
        LastShelfValues() = TLastShelfValues();
        shelves = std::make_unique<ShelfRegister>();
        shelves->reread();
    }
    QStringList codes(plat::DataList *list, const char *field) const
    {
        QStringList out;
        for (int r = 0; r < list->recordCount(); ++r)
            out << list->fieldValue(r, QLatin1String(field)).toString();
        return out;
    }
    QStringList goodsCodes() const { return codes(shelves->goods(), "InCode"); }
    // Both lists hold exactly what the database holds, with nothing queued.
    void listsMatchTheDatabase()
    {
        QVERIFY(!shelves->shelves()->updatesPending());
        QVERIFY(!shelves->goods()->updatesPending());
        QStringList listed;
        for (int r = 0; r < shelves->shelves()->recordCount(); ++r)
            listed << shelves->shelves()->fieldValue(r, QStringLiteral("ShelfCode")).toString() + QLatin1Char('|')
                          + shelves->shelves()->fieldValue(r, QStringLiteral("ShelfName")).toString();
        QCOMPARE(listed, db.rows("select ShelfCode, ShelfName from shelf order by ShelfCode"));
        QStringList goods = goodsCodes();
        goods.sort();
        QCOMPARE(goods, db.rows(QStringLiteral("select InCode from shelfspdz where ShelfCode='%1' order by InCode")
                                    .arg(shelves->currentShelfCode())));
    }

private slots:
    void cleanup()
    {
        shelves.reset();
        db.tearDown();
    }

    void listsFollowTheCurrentShelf_data() { addDriverRows(); }
    void listsFollowTheCurrentShelf()
    {
        VORBEL_FETCH_DRIVER(driver);
        open(driver);
        QCOMPARE(codes(shelves->shelves(), "ShelfCode"), (QStringList{"A01", "A02", "B01"}));
        QCOMPARE(goodsCodes(), (QStringList{"G1", "G2"}));
        QCOMPARE(shelves->goods()->fieldValue(1, QStringLiteral("fname")).toString(), QStringLiteral("雪碧"));
        shelves->shelves()->moveTo(1);
        QCOMPARE(goodsCodes(), QStringList{"G3"});
        QCOMPARE(shelves->currentGoodsCode(), QStringLiteral("G3"));
        shelves->shelves()->moveTo(2);
        QCOMPARE(goodsCodes(), QStringList());
        QCOMPARE(shelves->currentGoodsCode(), QString());
        QVERIFY(shelves->shelfExists(QStringLiteral("a02"))); // as the database compares
        QVERIFY(!shelves->shelfExists(QStringLiteral("Z9")));
    }

    // A refused shelf delete: the goods are back, the shelf is back in the list and current,
    // and the next save on the shelves list sends nothing of the failed delete.
    void failedShelfDeleteLeavesNoTrace_data() { addDriverRows(); }
    void failedShelfDeleteLeavesNoTrace()
    {
        VORBEL_FETCH_DRIVER(driver);
        open(driver);
        db.refuse(QStringLiteral("shelf"), QStringLiteral("delete"), QStringLiteral("shelf is locked"));
        QVERIFY(failureOf([this] { shelves->deleteShelf(); }).contains(QStringLiteral("shelf is locked")));
        QCOMPARE(db.count("select count(*) from shelfspdz where ShelfCode='A01'"), 2);
        QCOMPARE(shelves->currentShelfCode(), QStringLiteral("A01"));
        listsMatchTheDatabase();

        db.allow(QStringLiteral("shelf"), QStringLiteral("delete"));
        shelves->shelves()->moveTo(1);
        shelves->beginEditShelf();
        shelves->shelves()->setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("饮料二号（改）"));
        shelves->saveShelf();
        QCOMPARE(db.rows("select ShelfCode, ShelfName from shelf order by ShelfCode"),
                 (QStringList{"A01|饮料一号", "A02|饮料二号（改）", "B01|零食"}));
        QCOMPARE(db.count("select count(*) from shelfspdz where ShelfCode='A01'"), 2);
        listsMatchTheDatabase();

        // And the delete itself, once allowed: the shelf and its goods go together.
        shelves->shelves()->moveTo(0);
        shelves->deleteShelf();
        QCOMPARE(db.count("select count(*) from shelfspdz where ShelfCode='A01'"), 0);
        QCOMPARE(shelves->currentShelfCode(), QStringLiteral("A02"));
        listsMatchTheDatabase();
    }

    // A refused goods removal: the row is back; removing another goods removes that one only.
    void failedGoodsRemovalLeavesNoTrace_data() { addDriverRows(); }
    void failedGoodsRemovalLeavesNoTrace()
    {
        VORBEL_FETCH_DRIVER(driver);
        open(driver);
        db.refuse(QStringLiteral("shelfspdz"), QStringLiteral("delete"), QStringLiteral("盘点中"), QStringLiteral("old.InCode = 'G2'"));
        shelves->goods()->moveTo(1);
        QVERIFY(failureOf([this] { shelves->removeGoods(); }).contains(QStringLiteral("盘点中")));
        QCOMPARE(shelves->currentGoodsCode(), QStringLiteral("G2"));
        listsMatchTheDatabase();
        shelves->goods()->moveTo(0);
        shelves->removeGoods();
        QCOMPARE(db.rows("select InCode from shelfspdz where ShelfCode='A01'"), QStringList{"G2"});
        listsMatchTheDatabase();
    }

    // A refused add writes nothing and queues nothing: a later removal of G2 sends no insert.
    void failedAddLeavesNoTrace_data() { addDriverRows(); }
    void failedAddLeavesNoTrace()
    {
        VORBEL_FETCH_DRIVER(driver);
        open(driver);
        db.refuse(QStringLiteral("shelfspdz"), QStringLiteral("insert"), QStringLiteral("绿茶已停售"), QStringLiteral("new.InCode = 'G5'"));
        QSignalSpy added(shelves.get(), &ShelfRegister::goodsAdded);
        QVERIFY(failureOf([this] { shelves->addGoods(QStringLiteral("A01"), {goodsItem("G4"), goodsItem("G5")}); })
                    .contains(QStringLiteral("绿茶已停售")));
        QCOMPARE(added.count(), 0);
        listsMatchTheDatabase();
        shelves->goods()->moveTo(1);
        shelves->removeGoods();
        QCOMPARE(db.rows("select InCode from shelfspdz where ShelfCode='A01'"), QStringList{"G1"});
        listsMatchTheDatabase();
    }

    // A refused save: the shelf is back in editing as typed, nothing is queued; cancelling
    // drops it, and the next save sends nothing of it.
    void failedSaveLeavesNoTrace_data() { addDriverRows(); }
    void failedSaveLeavesNoTrace()
    {
        VORBEL_FETCH_DRIVER(driver);
        open(driver);
        shelves->beginNewShelf();
        plat::DataList *list = shelves->shelves();
        list->setFieldValue(QStringLiteral("ShelfCode"), QStringLiteral("A01")); // taken
        list->setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("重复"));
        QVERIFY(failureOf([this] { shelves->saveShelf(); }) != QStringLiteral("(no error)"));
        QVERIFY(!list->updatesPending());
        QCOMPARE(list->state(), plat::DataList::State::Insert);
        QCOMPARE(list->fieldValue(QStringLiteral("ShelfName")).toString(), QStringLiteral("重复"));
        shelves->cancelShelf();
        listsMatchTheDatabase();

        list->moveTo(2);
        shelves->beginEditShelf();
        list->setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("零食（改）"));
        shelves->saveShelf();
        QCOMPARE(db.rows("select ShelfCode, ShelfName from shelf order by ShelfCode"),
                 (QStringList{"A01|饮料一号", "A02|饮料二号", "B01|零食（改）"}));
        listsMatchTheDatabase();
    }

    // A commit the server refuses (a deferred key check, which the embedded connection turns
    // on): rolled back, nothing queued, the shelf back in editing; once the key is there the
    // same save goes through.
    void failedCommitLeavesNoTrace_data()
    {
        QTest::addColumn<Driver>("driver");
        QTest::newRow("embedded") << Driver::Embedded;
    }
    void failedCommitLeavesNoTrace()
    {
        VORBEL_FETCH_DRIVER(driver);
        open(driver, {"create table shelf_owner (code text primary key)",
                      "create table shelf_claim (code text references shelf_owner(code) deferrable initially deferred)",
                      "create trigger shelf_claim_new after insert on shelf begin insert into shelf_claim values (new.ShelfCode); end"});
        shelves->beginNewShelf();
        shelves->shelves()->setFieldValue(QStringLiteral("ShelfCode"), QStringLiteral("C07"));
        QVERIFY(failureOf([this] { shelves->saveShelf(); }).contains(QStringLiteral("FOREIGN KEY")));
        QCOMPARE(db.count("select count(*) from shelf where ShelfCode='C07'"), 0);
        QVERIFY(!shelves->shelves()->updatesPending());
        QCOMPARE(shelves->shelves()->state(), plat::DataList::State::Insert);
        db.exec("insert into shelf_owner values ('C07')");
        shelves->saveShelf();
        QCOMPARE(db.count("select count(*) from shelf where ShelfCode='C07'"), 1);
        listsMatchTheDatabase();
        // No transaction is left open.
        BeginTransaction();
        RollbackTransaction();
    }

    // Another workstation changed or removed the shelf since it was read: the save and the
    // delete are refused with "该记录已被其他用户修改或删除！", nothing is overwritten, and the
    // list shows what the database holds.
    void concurrentChangeIsRefused_data()
    {
        addDriverRows();
    }
    void concurrentChangeIsRefused()
    {
        VORBEL_FETCH_DRIVER(driver);
        open(driver);
        plat::DataList *list = shelves->shelves();
        list->moveTo(1);
        shelves->beginEditShelf();
        list->setFieldValue(QStringLiteral("Remark"), QStringLiteral("我的备注"));
        db.exec("update shelf set FzPep = '王芳' where ShelfCode = 'A02'");
        QCOMPARE(failureOf([this] { shelves->saveShelf(); }), plat::recordChangedMessage());
        QCOMPARE(db.rows("select FzPep, Remark from shelf where ShelfCode='A02'"), QStringList{"王芳|"});
        QCOMPARE(list->state(), plat::DataList::State::Edit); // still being edited, as typed
        QCOMPARE(list->fieldValue(QStringLiteral("Remark")).toString(), QStringLiteral("我的备注"));
        QCOMPARE(list->fieldValue(QStringLiteral("FzPep")).toString(), QStringLiteral("王芳")); // read anew
        shelves->cancelShelf();
        listsMatchTheDatabase();

        // A delete of a shelf changed meanwhile: refused, and its goods are kept.
        db.exec("update shelf set ShelfSpecs = '6层' where ShelfCode = 'A01'");
        list->moveTo(0);
        QCOMPARE(failureOf([this] { shelves->deleteShelf(); }), plat::recordChangedMessage());
        QCOMPARE(db.count("select count(*) from shelfspdz where ShelfCode='A01'"), 2);
        listsMatchTheDatabase();

        // A shelf with null columns is found all the same (null-safe comparison).
        list->moveTo(2);
        QCOMPARE(shelves->currentShelfCode(), QStringLiteral("B01"));
        shelves->beginEditShelf();
        list->setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("零食（改）"));
        shelves->saveShelf();
        QCOMPARE(db.count("select count(*) from shelf where ShelfName='零食（改）' and Remark is null and GrpNo is null"), 1);
        shelves->deleteShelf();
        QCOMPARE(db.count("select count(*) from shelf where ShelfCode='B01'"), 0);
        listsMatchTheDatabase();
    }

    // "删除货架商品" reads the goods list again: empty, as the shelf is.
    void removeAllGoodsShowsTheShelfEmpty_data() { addDriverRows(); }
    void removeAllGoodsShowsTheShelfEmpty()
    {
        VORBEL_FETCH_DRIVER(driver);
        open(driver);
        shelves->removeAllGoods();
        QCOMPARE(goodsCodes(), QStringList());
        QCOMPARE(db.count("select count(*) from shelfspdz"), 1);
        listsMatchTheDatabase();
    }

    // Skips what the shelf holds and what the selection names twice; the goods join the list
    // of the current shelf at once, looked up from what was handed in, in one batch.
    void addGoodsSkipsWhatTheShelfHolds_data() { addDriverRows(); }
    void addGoodsSkipsWhatTheShelfHolds()
    {
        VORBEL_FETCH_DRIVER(driver);
        open(driver);
        QSignalSpy added(shelves.get(), &ShelfRegister::goodsAdded);
        QSignalSpy resets(shelves->goods(), &plat::DataList::rowsReset);
        const GoodsAdded result = shelves->addGoods(
            QStringLiteral("A01"), {goodsItem("g1"), goodsItem("G3", "矿泉水"), goodsItem("G3"), goodsItem("G4", "橙汁")});
        QCOMPARE(result.added, 2);
        QCOMPARE(result.skipped, 2);
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.first(), (QList<QVariant>{QStringLiteral("A01"), 2, 2, 0}));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(goodsCodes(), (QStringList{"G1", "G2", "G3", "G4"}));
        QCOMPARE(shelves->goods()->fieldValue(3, QStringLiteral("fname")).toString(), QStringLiteral("橙汁"));
        QCOMPARE(db.count("select count(*) from shelfspdz where ShelfCode='A01' and Qty is null"), 4);
        listsMatchTheDatabase();

        // Onto another shelf: written, and the current shelf's list stays as it is. A code in
        // another case names the same goods, written as the catalogue spells it.
        shelves->addGoods(QStringLiteral("B01"), {goodsItem("g5")});
        QCOMPARE(goodsCodes(), (QStringList{"G1", "G2", "G3", "G4"}));
        QCOMPARE(db.rows("select InCode from shelfspdz where ShelfCode='B01'"), QStringList{"G5"});
        listsMatchTheDatabase();
    }

    // Goods removed from the catalogue since the search are neither written nor taken for goods
    // the shelf holds: the result tells them apart, and the goods list shows what went in.
    void addGoodsTellsWhatTheCatalogueLost_data() { addDriverRows(); }
    void addGoodsTellsWhatTheCatalogueLost()
    {
        VORBEL_FETCH_DRIVER(driver);
        open(driver);
        db.exec("delete from goods where incode = 'G4'");
        QSignalSpy added(shelves.get(), &ShelfRegister::goodsAdded);
        const GoodsAdded result = shelves->addGoods(QStringLiteral("A01"), {goodsItem("G1"), goodsItem("G3"), goodsItem("G4")});
        QCOMPARE(result.added, 1);
        QCOMPARE(result.skipped, 1);
        QCOMPARE(result.missing, 1);
        QCOMPARE(added.first(), (QList<QVariant>{QStringLiteral("A01"), 1, 1, 1}));
        QCOMPARE(db.rows("select InCode from shelfspdz where ShelfCode='A01' order by InCode"), (QStringList{"G1", "G2", "G3"}));
        listsMatchTheDatabase();
    }

    // An add onto the current shelf that names goods it holds, goods gone from the catalogue
    // and goods in another case than the catalogue's: exactly the new rows are written (as the
    // catalogue spells them), recorded for undoing as they were named, and join the goods list
    // as the search found them (its names, not read again), so that the list is the database.
    // Where every code is the catalogue's own, the held goods cost no statement of their own.
    void addGoodsWritesAndRecordsExactlyTheNewRows_data()
    {
        QTest::addColumn<Driver>("driver");
        QTest::addColumn<QStringList>("named");   // the codes added, in order
        QTest::addColumn<QStringList>("gone");    // removed from the catalogue first
        QTest::addColumn<QList<int>>("told");     // added, skipped, missing
        QTest::addColumn<QStringList>("written"); // the new rows, as stored
        QTest::addColumn<QStringList>("recorded");
        QTest::addColumn<bool>("asCheapAsNewOnly");
        const struct {
            const char *name;
            QStringList named, gone;
            QList<int> told;
            QStringList written, recorded;
            bool cheap;
        } cases[] = {
            {"held, gone and new", {"G1", "G3", "G2", "G4", "G5"}, {"G4"}, {2, 2, 1}, {"G3", "G5"}, {"G3", "G5"}, false},
            {"held and new", {"G5", "G1", "G3"}, {}, {2, 1, 0}, {"G5", "G3"}, {"G5", "G3"}, true},
            {"in another case", {"g3", "g1", "G5"}, {}, {2, 1, 0}, {"G3", "G5"}, {"g3", "G5"}, false},
            {"all held", {"G2", "G1"}, {}, {0, 2, 0}, {}, {}, true},
            {"all gone or held", {"G4", "G1"}, {"G4"}, {0, 1, 1}, {}, {}, false},
        };
        for (Driver d : {Driver::Embedded, Driver::SqliteOdbc, Driver::PostgreSql})
            for (const auto &c : cases)
                QTest::newRow(qPrintable(driverName(d) + QStringLiteral(": ") + QLatin1String(c.name)))
                    << d << c.named << c.gone << c.told << c.written << c.recorded << c.cheap;
    }
    void addGoodsWritesAndRecordsExactlyTheNewRows()
    {
        VORBEL_FETCH_DRIVER(driver);
        QFETCH(QStringList, named);
        QFETCH(QStringList, gone);
        QFETCH(QList<int>, told);
        QFETCH(QStringList, written);
        QFETCH(QStringList, recorded);
        QFETCH(bool, asCheapAsNewOnly);
        open(driver);
        // What an add of new goods only costs: onto another shelf, so the current one's list stays.
        quint64 before = db.connection.statementCount();
        shelves->addGoods(QStringLiteral("B01"), {goodsItem("G4")});
        const quint64 newOnly = db.connection.statementCount() - before;
        for (const QString &code : gone)
            db.exec(QStringLiteral("delete from goods where incode = '%1'").arg(code));
        const QStringList held = db.rows("select InCode from shelfspdz where ShelfCode='A01' order by InCode");

        QVector<GoodsToAdd> goods;
        for (const QString &code : named)
            goods << goodsItem(code, QStringLiteral("搜到的") + code.toUpper());
        before = db.connection.statementCount();
        const GoodsAdded result = shelves->addGoods(QStringLiteral("A01"), goods);
        const quint64 cost = db.connection.statementCount() - before;
        QCOMPARE((QList<int>{result.added, result.skipped, result.missing}), told);
        QStringList stored = held + written;
        stored.sort();
        QCOMPARE(db.rows("select InCode from shelfspdz where ShelfCode='A01' order by InCode"), stored);
        listsMatchTheDatabase();
        // The new rows as the search found them, after the rows the list held.
        QCOMPARE(goodsCodes(), held + written);
        for (int i = 0; i < written.size(); ++i)
            QCOMPARE(shelves->goods()->fieldValue(int(held.size()) + i, QStringLiteral("fname")).toString(),
                     QStringLiteral("搜到的") + written.at(i));
        if (asCheapAsNewOnly)
            QCOMPARE(cost, newOnly);

        if (recorded.isEmpty()) {
            // Nothing written: nothing to undo but the add onto B01.
            QCOMPARE(shelves->undoHistory().newest().shelfCode, QStringLiteral("B01"));
            return;
        }
        QCOMPARE(shelves->undoHistory().newest().shelfCode, QStringLiteral("A01"));
        QCOMPARE(shelves->undoHistory().newest().goodsCodes, recorded);
        shelves->undoLast();
        QCOMPARE(db.rows("select InCode from shelfspdz where ShelfCode='A01' order by InCode"), held);
        listsMatchTheDatabase();
    }

    // The shelf is tested inside the transaction: deleted meanwhile, nothing is written. A shelf
    // the register listed was deleted by another user: said so, and the lists are read again.
    void addGoodsToAShelfDeletedMeanwhile_data() { addDriverRows(); }
    void addGoodsToAShelfDeletedMeanwhile()
    {
        VORBEL_FETCH_DRIVER(driver);
        open(driver);
        db.exec("delete from shelf where ShelfCode='B01'");
        QCOMPARE(failureOf([this] { shelves->addGoods(QStringLiteral("B01"), {goodsItem("G1")}); }),
                 ShelfRegister::kShelfDeletedMessage);
        QCOMPARE(db.count("select count(*) from shelfspdz where ShelfCode='B01'"), 0);
        QCOMPARE(codes(shelves->shelves(), "ShelfCode"), (QStringList{"A01", "A02"}));
        listsMatchTheDatabase();
        QCOMPARE(failureOf([this] { shelves->addGoods(QStringLiteral("Z9"), {goodsItem("G1")}); }),
                 QStringLiteral("请输入正确的货架编号！"));
        QCOMPARE(shelves->shelfState(QStringLiteral("A02")), ShelfRegister::ShelfState::Exists);
        QCOMPARE(shelves->shelfState(QStringLiteral("Z9")), ShelfRegister::ShelfState::Unknown);
        db.exec("delete from shelf where ShelfCode='A02'");
        QCOMPARE(shelves->shelfState(QStringLiteral("a02")), ShelfRegister::ShelfState::DeletedElsewhere);
        QCOMPARE(codes(shelves->shelves(), "ShelfCode"), QStringList{"A01"});
    }

    // Adding ten goods and adding a thousand cost the same statements, and so does adding
    // them again (all skipped).
    void addGoodsCostDoesNotGrow_data() { addDriverRows(); }
    void addGoodsCostDoesNotGrow()
    {
        QStringList values;
        for (int i = 1; i <= 1010; ++i)
            values << QStringLiteral("('N%1','商品%1',1.5)").arg(i, 4, 10, QLatin1Char('0'));
        VORBEL_FETCH_DRIVER(driver);
        open(driver, {QStringLiteral("insert into goods (incode, fname, snprc) values ") + values.join(QLatin1Char(','))});
        auto batch = [](int from, int n) {
            QVector<GoodsToAdd> goods;
            for (int i = from; i < from + n; ++i)
                goods << goodsItem(QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')));
            return goods;
        };
        auto cost = [&](const QString &shelf, const QVector<GoodsToAdd> &goods, int expectAdded) {
            const quint64 before = db.connection.statementCount();
            const GoodsAdded result = shelves->addGoods(shelf, goods);
            [&] { QCOMPARE(result.added, expectAdded); }();
            return db.connection.statementCount() - before;
        };
        const quint64 ten = cost(QStringLiteral("A01"), batch(1, 10), 10);
        shelves->shelves()->moveTo(1);
        const quint64 thousand = cost(QStringLiteral("A02"), batch(11, 1000), 1000);
        const quint64 again = cost(QStringLiteral("A02"), batch(11, 1000), 0);
        QCOMPARE(thousand, ten);
        QVERIFY2(again <= ten, qPrintable(QString::number(again)));
        QCOMPARE(db.count("select count(*) from shelfspdz where ShelfCode='A02'"), 1001);
        QCOMPARE(shelves->goods()->recordCount(), 1001);
        listsMatchTheDatabase();
    }

    // The composed condition cannot widen the statement: an "Or" brings back no goods that
    // stand on the shelf.
    void searchConditionIsBracketed_data() { addDriverRows(); }
    void searchConditionIsBracketed()
    {
        VORBEL_FETCH_DRIVER(driver);
        open(driver);
        plat::DataList found;
        shelves->searchGoods(found, QStringLiteral("A01"), QStringLiteral(" and  fname like \"%可%\" Or  snprc >= 0   order by incode desc "));
        QCOMPARE(codes(&found, "incode"), (QStringList{"G5", "G4", "G3"}));
        shelves->searchGoods(found, QStringLiteral("A01"), QString());
        QCOMPARE(found.recordCount(), 3);
    }

    void searchStatementText_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("tail");
        QTest::newRow("no condition") << "" << "";
        QTest::newRow("ordering only") << " order by incode asc " << " order by incode asc ";
        QTest::newRow("worked example")
            << " and  fname like \"%ab%\" And  snprc >= 5   order by fname desc "
            << "and ( fname like \"%ab%\" And  snprc >= 5)   order by fname desc ";
        QTest::newRow("or, no ordering") << " and  fname = \"a\" Or  snprc >= 5  " << "and ( fname = \"a\" Or  snprc >= 5  )";
        QTest::newRow("ordering words inside a value")
            << " and  fname like \"%x order by y asc\"  " << "and ( fname like \"%x order by y asc\"  )";
    }
    void searchStatementText()
    {
        QFETCH(QString, condition);
        QFETCH(QString, tail);
        QCOMPARE(ShelfRegister::goodsSearchStatement(condition), ShelfRegister::kGoodsSelect + tail);
    }

    // Widths count bytes of the code page (GBK): a Chinese character takes two.
    void codePageWidths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("kept");
        QTest::newRow("ASCII fits") << "A01" << 6 << "A01";
        QTest::newRow("ASCII cut") << "ABCDEFG" << 6 << "ABCDEF";
        QTest::newRow("Chinese fits exactly") << "饮料一号" << 8 << "饮料一号";
        QTest::newRow("never half a character") << "饮料一号" << 7 << "饮料一";
        QTest::newRow("mixed") << "A区饮料" << 4 << "A区";
        QTest::newRow("mixed, odd cut") << "1号货架B" << 6 << "1号货";
        QTest::newRow("40 characters into 50 bytes") << QString(40, QChar(0x8D27)) << 50 << QString(25, QChar(0x8D27));
        QTest::newRow("empty") << "" << 6 << "";
    }
    void codePageWidths()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QFETCH(QString, kept);
        QCOMPARE(plat::cutToCodePageBytes(text, bytes), kept);
        QVERIFY(plat::codePageBytes(kept) <= bytes);
    }

    // The shelves list cuts what is set to the column's bytes, the edit box takes no more, and
    // the database gets what the column holds.
    void widthsInTheListAndTheBox_data() { addDriverRows(); }
    void widthsInTheListAndTheBox()
    {
        VORBEL_FETCH_DRIVER(driver);
        open(driver);
        plat::DataList *list = shelves->shelves();
        list->moveTo(2);
        shelves->beginEditShelf();
        list->setFieldValue(QStringLiteral("ShelfName"), QString(40, QChar(0x96F6)));
        QCOMPARE(list->fieldValue(QStringLiteral("ShelfName")).toString(), QString(25, QChar(0x96F6)));
        list->setFieldValue(QStringLiteral("GrpNo"), QStringLiteral("食品部01"));
        QCOMPARE(list->fieldValue(QStringLiteral("GrpNo")).toString(), QStringLiteral("食品部"));
        shelves->saveShelf();
        QCOMPARE(db.scalar("select ShelfName from shelf where ShelfCode='B01'").toString(), QString(25, QChar(0x96F6)));

        plat::DbEdit box;
        box.setDataSource(shelves->shelfSource());
        box.setDataField(QStringLiteral("ShelfName"));
        shelves->beginEditShelf();
        box.setFocus();
        box.selectAll();
        QTest::keyClick(&box, Qt::Key_Delete);
        for (int i = 0; i < 24; ++i)
            QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_unknown, QStringLiteral("货"), Qt::NoModifier);
        QTest::keyClicks(&box, QStringLiteral("abc"));
        QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_unknown, QStringLiteral("货"), Qt::NoModifier);
        QCOMPARE(box.text(), QString(24, QChar(0x8D27)) + QStringLiteral("ab"));
        QCOMPARE(list->fieldValue(QStringLiteral("ShelfName")).toString(), box.text());
        shelves->cancelShelf();
    }

    // The next new shelf starts from the row just posted, also when a filter hides that row
    // once posted and another row becomes current.
    void newShelfStartsFromTheRowJustPosted_data() { addDriverRows(); }
    void newShelfStartsFromTheRowJustPosted()
    {
        VORBEL_FETCH_DRIVER(driver);
        open(driver);
        plat::DataList *list = shelves->shelves();
        list->setFilter(QStringLiteral("ShelfType = '立式'"));
        list->setFiltered(true);
        shelves->beginNewShelf();
        list->setFieldValue(QStringLiteral("ShelfCode"), QStringLiteral("C01"));
        list->setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("冷柜一"));
        list->setFieldValue(QStringLiteral("ShelfType"), QStringLiteral("冷柜"));
        list->setFieldValue(QStringLiteral("ShelfSpecs"), QStringLiteral("2门"));
        list->setFieldValue(QStringLiteral("FzPep"), QStringLiteral("王芳"));
        shelves->saveShelf();
        QCOMPARE(shelves->currentShelfCode(), QStringLiteral("A02")); // C01 is filtered out
        shelves->beginNewShelf();
        QCOMPARE(list->fieldValue(QStringLiteral("ShelfType")).toString(), QStringLiteral("冷柜"));
        QCOMPARE(list->fieldValue(QStringLiteral("ShelfSpecs")).toString(), QStringLiteral("2门"));
        QCOMPARE(list->fieldValue(QStringLiteral("FzPep")).toString(), QStringLiteral("王芳"));
        shelves->cancelShelf();
    }
};

QTEST_MAIN(TestShelfRegister)
#include "tst_shelf_register.moc"
