// Undo of the register's changes on a connection alone, one test body per driver: each kind of
// change undone back to exactly the rows it found, undo refused after another workstation's
// change, undo failing midway, and the history itself.

#include "driver_rows.h"
#include "register_checks.h"

#include "host_link/library_connection.h"
#include "platform/data_list.h"
#include "platform/error.h"
#include "common/operation_refused.h"
#include "common/text_sheet_reader.h"
#include "shelf/goods_list.h"
#include "shelf/shelf_register.h"
#include "shelf/undo_history.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

using namespace testing_support;
using namespace vorbel;

namespace {
const QStringList kRows = {
    "insert into goods (incode, barcode, fname, specs, snprc) values "
    "('G1','6901','可乐','330ml',2.5), ('G2','6902','雪碧','500ml',3), ('G3','6903','矿泉水','550ml',1), "
    "('G4','6904','橙汁','1L',8.8), ('G5','6905','绿茶','500ml',1234.5)",
    // A01's remark is empty and its type ends in a blank, B01's remark and department are
    // null: each comes back as it was stored.
    "insert into shelf values ('A01','饮料一号','立式 ','4层','01','张伟',''), ('A02','饮料二号','立式','5层','01','李娜','靠窗')",
    "insert into shelf (ShelfCode, ShelfName, ShelfType, ShelfSpecs, FzPep) values ('B01','零食','卧式','3层','张伟')",
    // A quantity that the system never sets, but another program may have.
    "insert into shelfspdz (ShelfCode, InCode, Qty) values ('A01','G1',12.5), ('A01','G2',null), ('A02','G3',null)",
};

// What a change to undo does, on the register.
enum class Change { AddGoods, AddGoodsOneNotInCatalogue, AddGoodsList, AddAllFound, RemoveGoods, RemoveTwoGoods, RemoveAllGoods, DeleteShelf, DeleteEmptyShelf };

GoodsToAdd goodsItem(const QString &code)
{
    return GoodsToAdd{code, QVariant(), QVariant(), QVariant(), 1.0};
}

// Both tables, every column, nulls told apart from empty texts.
const QString kShelfSnapshot = QStringLiteral(
    "select ShelfCode, coalesce(ShelfName,'<null>'), coalesce(ShelfType,'<null>'), coalesce(ShelfSpecs,'<null>'), "
    "coalesce(GrpNo,'<null>'), coalesce(FzPep,'<null>'), coalesce(Remark,'<null>') from shelf order by ShelfCode");
const QString kGoodsSnapshot = QStringLiteral(
    "select ShelfCode, InCode, case when Qty is null then '<null>' else cast(Qty as varchar(40)) end "
    "from shelfspdz order by ShelfCode, InCode");
} // namespace

class TestUndo : public QObject {
    Q_OBJECT
    DriverDatabase db;
    std::unique_ptr<ShelfRegister> shelves;

    bool open(Driver driver, bool writesReturn = true)
    {
        if (QString why; !driverAvailable(driver, &why)) {
            QTest::qSkip(qPrintable(why), __FILE__, __LINE__);
            return false;
        }
        db.setUp(driver, kRows, writesReturn);
        shelves = std::make_unique<ShelfRegister>();
        shelves->reread();
        return true;
    }
    QStringList snapshot() const { return db.rows(kShelfSnapshot) + db.rows(kGoodsSnapshot); }
    bool moveToShelf(const QString &code) const
    {
        return shelves->shelves()->locate(QStringLiteral("ShelfCode"), code, false, false);
    }
    // Runs the change; returns the description its undo entry must have.
    QString make(Change change)
    {
        switch (change) {
        case Change::AddGoods:
            shelves->addGoods(QStringLiteral("A01"), {goodsItem("G3"), goodsItem("g4"), goodsItem("G1")});
            return QStringLiteral("向货架A01增加商品G3等2种");
        case Change::AddGoodsOneNotInCatalogue: // what went in is read back: G5 alone
            shelves->addGoods(QStringLiteral("A01"), {goodsItem("NOPE"), goodsItem("G5")});
            return QStringLiteral("向货架A01增加商品G5");
        case Change::AddGoodsList: // pasted: by code and by bar code, one already on the shelf
            shelves->addGoodsList(shelves->previewGoodsList(
                QStringLiteral("A01"), GoodsList(TextSheetReader().parse(QStringLiteral("G4\n6905\nG1\n")))));
            return QStringLiteral("向货架A01增加商品G4等2种");
        case Change::AddAllFound: {
            plat::DataList found;
            shelves->searchGoods(found, QStringLiteral("A02"), QString());
            shelves->addAllFound(QStringLiteral("A02"), found);
            return QStringLiteral("向货架A02增加商品%1等4种").arg(shelves->undoHistory().newest().goodsCodes.value(0));
        }
        case Change::RemoveGoods:
            shelves->goods()->moveTo(0); // G1, with its quantity
            shelves->removeGoods();
            return QStringLiteral("从货架A01删除商品G1");
        case Change::RemoveTwoGoods:
            shelves->removeGoods(QList<int>{1, 0});
            return QStringLiteral("从货架A01删除商品G2等2种");
        case Change::RemoveAllGoods:
            shelves->removeAllGoods();
            return QStringLiteral("删除货架A01的所有商品");
        case Change::DeleteShelf:
            shelves->deleteShelf();
            return QStringLiteral("删除货架A01");
        case Change::DeleteEmptyShelf:
            moveToShelf(QStringLiteral("B01"));
            shelves->deleteShelf();
            return QStringLiteral("删除货架B01");
        }
        return QString();
    }
    void listsMatchTheDatabase() { testing_support::listsMatchTheDatabase(*shelves, db); }
    std::pair<QString, bool> failureOf(const std::function<void()> &operation) { return refusalOf(operation); }
    static void addRows(const QList<std::pair<const char *, Change>> &changes)
    {
        QTest::addColumn<Driver>("driver");
        QTest::addColumn<int>("change");
        for (Driver d : {Driver::Embedded, Driver::SqliteOdbc, Driver::PostgreSql})
            for (const auto &c : changes)
                QTest::newRow(qPrintable(driverName(d) + QStringLiteral(": ") + QLatin1String(c.first))) << d << int(c.second);
    }

private slots:
    void cleanup()
    {
        shelves.reset();
        db.tearDown();
    }

    // Each kind of change, undone: the tables hold again exactly what they held, every column;
    // the lists show it; the history is empty again. Both where the writes return the rows they
    // wrote or removed and where they read them (a server that cannot, or told not to).
    void undoEachChange_data()
    {
        QTest::addColumn<Driver>("driver");
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("writesReturn");
        const QList<std::pair<const char *, Change>> changes{
            {"add goods", Change::AddGoods},
            {"add goods, one not in the catalogue", Change::AddGoodsOneNotInCatalogue},
            {"add a pasted goods list", Change::AddGoodsList},
            {"add the whole search", Change::AddAllFound},
            {"remove a goods", Change::RemoveGoods},
            {"remove two goods at once", Change::RemoveTwoGoods},
            {"remove all goods", Change::RemoveAllGoods},
            {"delete a shelf with goods", Change::DeleteShelf},
            {"delete a shelf with null columns", Change::DeleteEmptyShelf}};
        for (Driver d : {Driver::Embedded, Driver::SqliteOdbc, Driver::PostgreSql})
            for (const bool returning : {true, false})
                for (const auto &c : changes)
                    QTest::newRow(qPrintable(driverName(d) + (returning ? QStringLiteral(": ") : QStringLiteral(", read back: "))
                                             + QLatin1String(c.first)))
                        << d << int(c.second) << returning;
    }
    void undoEachChange()
    {
        QFETCH(Driver, driver);
        QFETCH(int, change);
        QFETCH(bool, writesReturn);
        if (!open(driver, writesReturn))
            return;
        const QStringList before = snapshot();
        QSignalSpy changed(shelves.get(), &ShelfRegister::undoChanged);
        QSignalSpy undone(shelves.get(), &ShelfRegister::undone);
        const QString description = make(Change(change));
        QVERIFY(snapshot() != before);
        QCOMPARE(shelves->undoHistory().size(), 1); // several rows: one change
        QCOMPARE(shelves->undoHistory().newest().description(), description);
        QCOMPARE(changed.count(), 1);

        shelves->undoLast();
        QCOMPARE(snapshot(), before);
        QVERIFY(shelves->undoHistory().isEmpty());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(undone.count(), 1);
        QCOMPARE(undone.first().first().toString(), description);
        listsMatchTheDatabase();
        BeginTransaction(); // none left open
        RollbackTransaction();
    }

    // Several changes are undone one at a time, newest first.
    void undoNewestFirst_data() { addDriverRows(); }
    void undoNewestFirst()
    {
        QFETCH(Driver, driver);
        if (!open(driver))
            return;
        const QStringList original = snapshot();
        shelves->addGoods(QStringLiteral("A01"), {goodsItem("G5")});
        const QStringList afterAdd = snapshot();
        shelves->removeAllGoods();
        const QStringList afterRemoval = snapshot();
        shelves->deleteShelf();
        QCOMPARE(shelves->undoHistory().at(0).description(), QStringLiteral("删除货架A01"));
        QCOMPARE(shelves->undoHistory().at(1).description(), QStringLiteral("删除货架A01的所有商品"));
        QCOMPARE(shelves->undoHistory().at(2).description(), QStringLiteral("向货架A01增加商品G5"));
        shelves->undoLast();
        QCOMPARE(snapshot(), afterRemoval);
        QCOMPARE(shelves->currentShelfCode(), QStringLiteral("A01")); // the restored shelf is current
        shelves->undoLast();
        QCOMPARE(snapshot(), afterAdd);
        listsMatchTheDatabase();
        QCOMPARE(shelves->goods()->recordCount(), 3);
        shelves->undoLast();
        QCOMPARE(snapshot(), original);
        listsMatchTheDatabase();
    }

    // Another workstation changed the data since: the undo changes nothing, names what
    // changed, and the change leaves the history (it can no longer be undone).
    void undoRefusedAfterAConcurrentChange_data()
    {
        QTest::addColumn<Driver>("driver");
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("concurrent");
        QTest::addColumn<QString>("named");
        const struct {
            const char *name;
            Change change;
            const char *concurrent;
            const char *named;
        } cases[] = {
            {"added goods, one removed", Change::AddGoods, "delete from shelfspdz where ShelfCode='A01' and InCode='G4'",
             "商品g4已不在货架A01上。"}, // named as the change named it
            {"added goods, one given a quantity", Change::AddGoods,
             "update shelfspdz set Qty = 2 where ShelfCode='A01' and InCode='G3'", "货架A01上商品G3的数量已被修改。"},
            {"added goods, shelf deleted", Change::AddGoods, "delete from shelfspdz where ShelfCode='A01'; delete from shelf where ShelfCode='A01'",
             "货架A01已被删除。"},
            {"removed goods, put back", Change::RemoveGoods, "insert into shelfspdz (ShelfCode, InCode) values ('A01','G1')",
             "商品G1已重新放到货架A01上。"},
            {"removed goods, shelf deleted", Change::RemoveTwoGoods, "delete from shelf where ShelfCode='A01'", "货架A01已被删除。"},
            {"all goods removed, one put back", Change::RemoveAllGoods,
             "insert into shelfspdz (ShelfCode, InCode) values ('A01','g2')", "商品g2已重新放到货架A01上。"},
            {"shelf deleted, code taken", Change::DeleteShelf,
             "insert into shelf (ShelfCode, ShelfName) values ('a01','新货架')", "已有编号为A01的货架。"},
            {"shelf deleted, goods under its code", Change::DeleteShelf,
             "insert into shelfspdz (ShelfCode, InCode) values ('A01','G5')", "已有商品G5记在货架编号A01下。"},
        };
        for (Driver d : {Driver::Embedded, Driver::SqliteOdbc, Driver::PostgreSql})
            for (const auto &c : cases)
                QTest::newRow(qPrintable(driverName(d) + QStringLiteral(": ") + QLatin1String(c.name)))
                    << d << int(c.change) << QString::fromUtf8(c.concurrent) << QString::fromUtf8(c.named);
    }
    void undoRefusedAfterAConcurrentChange()
    {
        QFETCH(Driver, driver);
        QFETCH(int, change);
        QFETCH(QString, concurrent);
        QFETCH(QString, named);
        if (!open(driver))
            return;
        shelves->addGoods(QStringLiteral("B01"), {goodsItem("G5")}); // an older change, still undoable
        const QString description = make(Change(change));
        for (const QString &statement : concurrent.split(QStringLiteral("; ")))
            db.exec(statement);
        const QStringList before = snapshot();
        const auto [message, refused] = failureOf([this] { shelves->undoLast(); });
        QVERIFY2(refused, qPrintable(message));
        QCOMPARE(message, QStringLiteral("不能撤销“%1”，此后数据已被修改：%2").arg(description, named));
        QCOMPARE(snapshot(), before);
        QCOMPARE(shelves->undoHistory().size(), 1);
        QCOMPARE(shelves->undoHistory().newest().description(), QStringLiteral("向货架B01增加商品G5"));
        listsMatchTheDatabase();
        shelves->undoLast(); // the older change still goes
        QCOMPARE(db.count("select count(*) from shelfspdz where ShelfCode='B01'"), 0);
    }

    // The undo fails midway (the server refuses the goods rows after the shelf row went in):
    // nothing of it stays, the change stays in the history, and once the server takes the
    // rows the same undo goes through.
    void undoFailingMidwayLeavesNothing_data() { addDriverRows(); }
    void undoFailingMidwayLeavesNothing()
    {
        QFETCH(Driver, driver);
        if (!open(driver))
            return;
        const QStringList original = snapshot();
        shelves->deleteShelf();
        const QStringList deleted = snapshot();
        db.refuse(QStringLiteral("shelfspdz"), QStringLiteral("insert"), QStringLiteral("盘点中，暂停写入"),
                  QStringLiteral("new.InCode = 'G2'"));
        const auto [message, refused] = failureOf([this] { shelves->undoLast(); });
        QVERIFY(!refused);
        QVERIFY2(message.contains(QStringLiteral("盘点中，暂停写入")), qPrintable(message));
        QCOMPARE(snapshot(), deleted); // not even the shelf row
        QCOMPARE(shelves->undoHistory().size(), 1);
        listsMatchTheDatabase();
        db.allow(QStringLiteral("shelfspdz"), QStringLiteral("insert"));
        shelves->undoLast();
        QCOMPARE(snapshot(), original);
        listsMatchTheDatabase();
    }

    // Undoing an add: the delete is refused by the server; nothing is removed.
    void undoOfAnAddFailing_data() { addDriverRows(); }
    void undoOfAnAddFailing()
    {
        QFETCH(Driver, driver);
        if (!open(driver))
            return;
        shelves->addGoods(QStringLiteral("A01"), {goodsItem("G3"), goodsItem("G4")});
        const QStringList added = snapshot();
        db.refuse(QStringLiteral("shelfspdz"), QStringLiteral("delete"), QStringLiteral("货架已锁定"),
                  QStringLiteral("old.InCode = 'G4'"));
        const auto [message, refused] = failureOf([this] { shelves->undoLast(); });
        QVERIFY(!refused);
        QVERIFY2(message.contains(QStringLiteral("货架已锁定")), qPrintable(message));
        QCOMPARE(snapshot(), added);
        QCOMPARE(shelves->undoHistory().size(), 1);
        listsMatchTheDatabase();
    }

    // A goods row that another workstation removed meanwhile: told as gone, nothing else is
    // removed, and the list shows what the database holds.
    void removingAGoodsGoneMeanwhile_data() { addDriverRows(); }
    void removingAGoodsGoneMeanwhile()
    {
        QFETCH(Driver, driver);
        if (!open(driver))
            return;
        db.exec("delete from shelfspdz where ShelfCode='A01' and InCode='G2'");
        const auto [message, refused] = failureOf([this] { shelves->removeGoods(QList<int>{0, 1}); });
        QVERIFY(refused);
        QCOMPARE(message, plat::recordChangedMessage() + QStringLiteral("\n商品G2已不在货架A01上：已被其他用户删除。"));
        QCOMPARE(db.rows("select InCode from shelfspdz where ShelfCode='A01'"), QStringList{"G1"});
        QVERIFY(shelves->undoHistory().isEmpty());
        listsMatchTheDatabase();
    }

    // Nothing to undo where nothing changed.
    void changesThatChangeNothingAreNotRecorded_data() { addDriverRows(); }
    void changesThatChangeNothingAreNotRecorded()
    {
        QFETCH(Driver, driver);
        if (!open(driver))
            return;
        shelves->addGoods(QStringLiteral("A01"), {goodsItem("G1")}); // on the shelf already
        moveToShelf(QStringLiteral("B01"));
        shelves->removeAllGoods(); // holds none
        QVERIFY(shelves->undoHistory().isEmpty());
        shelves->undoLast(); // does nothing
        QVERIFY(shelves->undoHistory().isEmpty());
    }

    // The history keeps the newest changes, at most its depth.
    void historyKeepsTheNewest()
    {
        UndoHistory history(3);
        for (int i = 1; i <= 5; ++i) {
            UndoEntry entry;
            entry.kind = UndoEntry::Kind::DeleteShelf;
            entry.shelfCode = QStringLiteral("S%1").arg(i);
            history.push(entry);
        }
        QCOMPARE(history.size(), 3);
        QCOMPARE(history.at(0).shelfCode, QStringLiteral("S5"));
        QCOMPARE(history.at(2).shelfCode, QStringLiteral("S3"));
        history.dropNewest();
        QCOMPARE(history.newest().shelfCode, QStringLiteral("S4"));
        QCOMPARE(UndoHistory().depth(), 20);
    }

    void descriptions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<bool>("needsAddRight");
        QTest::newRow("one goods removed") << int(UndoEntry::Kind::RemoveGoods) << QStringList{"6901234567890"}
                                           << "撤销：从货架A01删除商品6901234567890" << false;
        QTest::newRow("goods removed") << int(UndoEntry::Kind::RemoveGoods) << QStringList{"G1", "G2", "G3"}
                                       << "撤销：从货架A01删除商品G1等3种" << false;
        QTest::newRow("one goods added") << int(UndoEntry::Kind::AddGoods) << QStringList{"G1"} << "撤销：向货架A01增加商品G1" << true;
        QTest::newRow("goods added") << int(UndoEntry::Kind::AddGoods) << QStringList{"G1", "G2"} << "撤销：向货架A01增加商品G1等2种"
                                     << true;
        QTest::newRow("all goods removed") << int(UndoEntry::Kind::RemoveAllGoods) << QStringList{"G1"}
                                           << "撤销：删除货架A01的所有商品" << false;
        QTest::newRow("shelf deleted") << int(UndoEntry::Kind::DeleteShelf) << QStringList{} << "撤销：删除货架A01" << false;
    }
    void descriptions()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, codes);
        UndoEntry entry;
        entry.kind = UndoEntry::Kind(kind);
        entry.shelfCode = QStringLiteral("A01");
        entry.goodsCodes = codes;
        QTEST(entry.toolTip(), "toolTip");
        QTEST(entry.rights() == QList<UndoEntry::Right>{UndoEntry::Right::Add}, "needsAddRight");
    }
};

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
