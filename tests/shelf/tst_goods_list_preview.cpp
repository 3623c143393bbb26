// A pasted or imported goods list sorted for a shelf and added, on every driver: found by code
// or bar code (blind to case, as the database compares) with one statement whatever the number
// of lines; the goods the shelf holds, the lines that name none and the repeated ones set
// apart; the add in one transaction through the register's add, which tests the shelf inside
// it and leaves the lists as the database holds them, also when another workstation changed
// the shelf between the preview and the add.

#include "driver_rows.h"
#include "common/text_sheet_reader.h"
#include "platform/data_list.h"
#include "platform/error.h"
#include "shelf/shelf_register.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace testing_support;
using namespace vorbel;

namespace {

QStringList rows()
{
    return {"insert into goods (incode, barcode, fname, specs, snprc) values "
            "('G1','6901234567892','可乐','330ml',2.5), ('G2','6902','雪碧','500ml',3), ('G3','6903','矿泉水','550ml',1), "
            "('AbC','6904','橙汁','1L',8.8), ('G5','7000','绿茶','500ml',4), ('G6','7000','绿茶（箱）','24瓶',96)",
            "insert into shelf (ShelfCode, ShelfName) values ('A01','饮料一号'), ('B01','零食')",
            "insert into shelfspdz (ShelfCode, InCode) values ('A01','G2'), ('B01','G3')"};
}

// Entries as "line:text=code".
QStringList shown(const QVector<GoodsListEntry> &entries)
{
    QStringList out;
    for (const GoodsListEntry &e : entries)
        out << QStringLiteral("%1:%2=%3").arg(e.line).arg(e.text.left(13), e.goods.inCode)
                   + (e.firstLine ? QStringLiteral("@%1").arg(e.firstLine) : QString());
    return out;
}

GoodsList listOf(const QString &text)
{
    return GoodsList(TextSheetReader().parse(text));
}

const QString kList = QStringLiteral("商品编码\r\nG1\r\n6902\r\n  abc \r\ng1\r\nNOPE\r\n7000\r\n") + QString(40000, QLatin1Char('9'))
                      + QStringLiteral("\r\n6901234567892\r\n");

} // namespace

class TestGoodsListPreview : public QObject {
    Q_OBJECT
    DriverDatabase db;
    std::unique_ptr<ShelfRegister> shelves;

    bool open(const QStringList &extra = {})
    {
        QFETCH(Driver, driver);
        QString why;
        if (!driverAvailable(driver, &why)) {
            qInfo("%s", qPrintable(why));
            return false;
        }
        db.setUp(driver, rows() + extra);
        shelves = std::make_unique<ShelfRegister>();
        shelves->reread(); // A01 is current
        return true;
    }
    QStringList listed() const
    {
        QStringList codes;
        plat::DataList *goods = shelves->goods();
        for (int r = 0; r < goods->recordCount(); ++r)
            codes << goods->fieldValue(r, QStringLiteral("InCode")).toString();
        codes.sort();
        return codes;
    }

private slots:
    void cleanup()
    {
        shelves.reset();
        db.tearDown();
    }

    void lookUpStatement()
    {
        QCOMPARE(ShelfRegister::goodsListStatement(QStringLiteral(":vcode0, :vcode1")),
                 QStringLiteral("select g.incode, g.barcode, g.fname, g.specs, g.snprc, h.InCode as vheld from goods g "
                                "left join shelfspdz h on h.ShelfCode = :ShelfCode and h.InCode = g.incode where g.incode in "
                                "(:vcode0, :vcode1) union select g.incode, g.barcode, g.fname, g.specs, g.snprc, h.InCode as "
                                "vheld from goods g left join shelfspdz h on h.ShelfCode = :ShelfCode and h.InCode = "
                                "g.incode where g.barcode in (:vcode0, :vcode1)"));
    }

    void sortsEveryLine_data() { addDriverRows(); }
    void sortsEveryLine()
    {
        if (!open())
            QSKIP("driver not available");
        const quint64 before = db.connection.statementCount();
        const GoodsListPreview preview = shelves->previewGoodsList(QStringLiteral("A01"), listOf(kList));
        QCOMPARE(db.connection.statementCount() - before, quint64(1));
        QCOMPARE(preview.shelfCode, QStringLiteral("A01"));
        QCOMPARE(preview.headerLine, 1);
        // A bar code that two goods carry names both.
        QCOMPARE(shown(preview.toAdd), QStringList({"2:G1=G1", "4:abc=AbC", "7:7000=G5", "7:7000=G6"}));
        QCOMPARE(shown(preview.onShelf), QStringList({"3:6902=G2"}));
        QCOMPARE(shown(preview.notFound), QStringList({"6:NOPE=", "8:9999999999999="}));
        QCOMPARE(preview.notFound.at(1).text.size(), 40000); // the text as read
        QCOMPARE(shown(preview.repeated), QStringList({"5:g1=G1@2", "9:6901234567892=G1@2"}));
        QCOMPARE(preview.toAdd.first().goods.fname.toString(), QStringLiteral("可乐"));
        QCOMPARE(preview.toAdd.first().goods.snprc.toDouble(), 2.5);
        // Nothing was written.
        QCOMPARE(db.count("select count(*) from shelfspdz"), 2);
    }

    void addsWhatItFound_data() { addDriverRows(); }
    void addsWhatItFound()
    {
        if (!open())
            QSKIP("driver not available");
        const GoodsListPreview preview = shelves->previewGoodsList(QStringLiteral("A01"), listOf(kList));
        QSignalSpy added(shelves.get(), &ShelfRegister::goodsAdded);
        const GoodsAdded result = shelves->addGoodsList(preview);
        QCOMPARE(result.added, 4);
        QCOMPARE(result.skipped, 1);
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.first().at(1).toInt(), 4);
        QCOMPARE(added.first().at(2).toInt(), 1);
        QCOMPARE(db.rows("select InCode from shelfspdz where ShelfCode='A01' order by InCode"),
                 QStringList({"AbC", "G1", "G2", "G5", "G6"}));
        // The current shelf's list shows what the database holds, with the looked-up columns.
        QCOMPARE(listed(), QStringList({"AbC", "G1", "G2", "G5", "G6"}));
        plat::DataList *goods = shelves->goods();
        QVERIFY(goods->locate(QStringLiteral("InCode"), QStringLiteral("G6"), false, false));
        QCOMPARE(goods->fieldValue(QStringLiteral("fname")).toString(), QStringLiteral("绿茶（箱）"));
        QVERIFY(!goods->updatesPending());
    }

    // Between the preview and the add another workstation put a goods on the shelf, or took
    // the shelf away.
    void shelfChangedMeanwhile_data() { addDriverRows(); }
    void shelfChangedMeanwhile()
    {
        if (!open())
            QSKIP("driver not available");
        GoodsListPreview preview = shelves->previewGoodsList(QStringLiteral("A01"), listOf(QStringLiteral("G1\nG3\n")));
        QCOMPARE(shown(preview.toAdd), QStringList({"1:G1=G1", "2:G3=G3"}));
        db.exec("insert into shelfspdz (ShelfCode, InCode) values ('A01','G1')");
        const GoodsAdded result = shelves->addGoodsList(preview);
        QCOMPARE(result.added, 1);
        QCOMPARE(result.skipped, 1);
        QCOMPARE(db.rows("select InCode from shelfspdz where ShelfCode='A01' order by InCode"), QStringList({"G1", "G2", "G3"}));

        preview = shelves->previewGoodsList(QStringLiteral("B01"), listOf(QStringLiteral("G1\n")));
        db.exec("delete from shelfspdz where ShelfCode='B01'");
        db.exec("delete from shelf where ShelfCode='B01'");
        QSignalSpy added(shelves.get(), &ShelfRegister::goodsAdded);
        try {
            shelves->addGoodsList(preview);
            QFAIL("no error");
        } catch (const plat::Error &e) {
            QCOMPARE(e.message(), ShelfRegister::kShelfDeletedMessage); // the register listed it
        }
        QVERIFY(!shelves->shelves()->locate(QStringLiteral("ShelfCode"), QStringLiteral("B01"), false, false));
        QCOMPARE(added.count(), 0);
        QCOMPARE(db.count("select count(*) from shelfspdz where ShelfCode='B01'"), 0);
        QVERIFY(!shelves->goods()->updatesPending());
        QCOMPARE(listed(), QStringList({"G1", "G2", "G3"}));
    }

    // Thousands of lines: still one statement; texts that cannot be codes are never sent.
    void manyLinesOneStatement_data() { addDriverRows(); }
    void manyLinesOneStatement()
    {
        QStringList values;
        for (int i = 1; i <= 2000; ++i)
            values << QStringLiteral("('N%1','69%1','商品%1',1)").arg(i, 5, 10, QLatin1Char('0'));
        if (!open({QStringLiteral("insert into goods (incode, barcode, fname, snprc) values ") + values.join(QLatin1Char(','))}))
            QSKIP("driver not available");
        QString text;
        for (int i = 1; i <= 3000; ++i)
            text += (i % 2 ? QStringLiteral("N%1\r\n") : QStringLiteral("69%1\r\n")).arg(i, 5, 10, QLatin1Char('0'));
        const quint64 before = db.connection.statementCount();
        const GoodsListPreview preview = shelves->previewGoodsList(QStringLiteral("A01"), listOf(text));
        QCOMPARE(db.connection.statementCount() - before, quint64(1));
        QCOMPARE(preview.toAdd.size(), 2000);
        QCOMPARE(preview.notFound.size(), 1000);
        QCOMPARE(preview.toAdd.last().line, 2000);
    }
};

QTEST_MAIN(TestGoodsListPreview)
#include "tst_goods_list_preview.moc"
