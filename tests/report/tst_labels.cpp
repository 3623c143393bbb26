// Labels and price tags of the report library on real shelf and goods lists: every bar code
// drawn on a page is read back by an outside reader (zbar) from a picture of the page, in
// every label size; codes that cannot be drawn are named and nothing is printed; sizes that do
// not fit are told; the label dialog remembers its choice per user; the bridge and the window's
// command reach the library's entry.

#include "report_fixture.h"
#include "tools/quarrin/barcode_symbol.h"
#include "tools/quarrin/label_dialog.h"
#include "tools/quarrin/label_sheet.h"

#include "common/bridges.h"
#include "platform/error.h"
#include "shelf/shelf_labels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <zbar.h>

using namespace quarrin;
using namespace zbar;
using report_testing::ReportFixture;

namespace {

constexpr int kDpi = 300;

struct Decoded {
    QString type;
    QString data;
};

// What an outside reader finds in a picture.
QList<Decoded> readBarcodes(const QImage &picture)
{
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    pixels.reserve(gray.width() * gray.height());
    for (int y = 0; y < gray.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(gray.constScanLine(y)), gray.width());
    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t *image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(gray.width()), unsigned(gray.height()));
    zbar_image_set_data(image, pixels.constData(), unsigned(pixels.size()), nullptr);
    QList<Decoded> found;
    if (zbar_scan_image(scanner, image) > 0)
        for (const zbar_symbol_t *s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s))
            found.append({QString::fromLatin1(zbar_get_symbol_name(zbar_symbol_get_type(s))),
                          QString::fromUtf8(zbar_symbol_get_data(s))});
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return found;
}

// A picture of an A4 page at kDpi.
QImage pagePicture(const LabelSheet &sheet, const LabelSize &size, int page)
{
    QImage picture(qRound(210 / 25.4 * kDpi), qRound(297 / 25.4 * kDpi), QImage::Format_RGB32);
    picture.setDotsPerMeterX(qRound(kDpi / 0.0254));
    picture.setDotsPerMeterY(qRound(kDpi / 0.0254));
    picture.fill(Qt::white);
    QPainter painter(&picture);
    sheet.drawPage(painter, size, page, true);
    painter.end();
    return picture;
}

// Every label of every page, read one by one from its own part of the page's picture.
QStringList readLabels(const LabelSheet &sheet, const LabelSize &size, QStringList *types = nullptr)
{
    QStringList codes;
    const int cols = sheet.columns(size), rows = sheet.rows(size);
    const double dots = kDpi / 25.4;
    const double left = (210 - (cols * size.width + (cols - 1) * size.gapX)) / 2;
    const double top = (297 - (rows * size.height + (rows - 1) * size.gapY)) / 2;
    for (int page = 0; page < sheet.pageCount(size); ++page) {
        const QImage picture = pagePicture(sheet, size, page);
        for (int i = 0; i < cols * rows && page * cols * rows + i < sheet.labelCount(); ++i) {
            const QRect box(qRound((left + (i % cols) * (size.width + size.gapX)) * dots),
                            qRound((top + (i / cols) * (size.height + size.gapY)) * dots), qRound(size.width * dots),
                            qRound(size.height * dots));
            const QList<Decoded> found = readBarcodes(picture.copy(box));
            codes << (found.size() == 1 ? found.first().data : QStringLiteral("(%1 bar codes)").arg(found.size()));
            if (types)
                *types << (found.size() == 1 ? found.first().type : QString());
        }
    }
    return codes;
}

QVector<int> allRows(const plat::DataList &list)
{
    QVector<int> rows;
    for (int r = 0; r < list.recordCount(); ++r)
        rows << r;
    return rows;
}

LabelSize presetNamed(const QString &start)
{
    for (const LabelSize &s : LabelSize::presets())
        if (s.name.startsWith(start))
            return s;
    return {};
}

} // namespace

class TestLabels : public QObject {
    Q_OBJECT

    // Shelves with codes of several lengths; goods whose bar codes are a valid EAN-13, a wrong
    // check digit, a short number and letters.
    void fill(ReportFixture &f)
    {
        f.addShelf(QStringLiteral("A01"), QStringLiteral("饮料一号"));
        f.addShelf(QStringLiteral("B-0002"), QStringLiteral("零食"));
        f.addShelf(QStringLiteral("CX2024001"), QStringLiteral("冷柜"));
        f.db.exec("insert into goods (incode, barcode, fname, specs, snprc) values "
                  "('G1','6901234567892','可口可乐','330ml',2.5), ('G2','6901234567891','雪碧','500ml',3), "
                  "('G3','12345','矿泉水','550ml',1), ('G4','ABC-123','橙汁','1L',1234.5)");
        f.db.exec("insert into shelfspdz values ('A01','G1',1), ('A01','G2',1), ('A01','G3',1), ('A01','G4',1)");
        f.openLists(QStringLiteral("A01"));
    }

private slots:
    void ean13CheckDigit_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        QTest::newRow("valid") << "6901234567892" << true;
        QTest::newRow("check digit 0") << "4006381333931" << true;
        QTest::newRow("wrong check digit") << "6901234567891" << false;
        QTest::newRow("twelve digits") << "690123456789" << false;
        QTest::newRow("a letter") << "690123456789X" << false;
        QTest::newRow("full-width digits") << QString::fromUtf8("６９０１２３４５６７８９２") << false;
    }
    void ean13CheckDigit()
    {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(IsValidEan13(code), valid);
        QCOMPARE(SymbologyFor(QStringLiteral("ean13|code128"), code), valid ? Symbology::Ean13 : Symbology::Code128);
        QCOMPARE(SymbologyFor(QStringLiteral("code128"), code), Symbology::Code128);
    }

    // Every label of every size reads back as its code, in its symbology.
    void everyBarcodeReadsBack_data()
    {
        QTest::addColumn<QString>("size");
        for (const LabelSize &s : LabelSize::presets())
            QTest::newRow(qPrintable(s.name)) << s.name;
    }
    void everyBarcodeReadsBack()
    {
        QFETCH(QString, size);
        ReportFixture f;
        fill(f);
        LabelSize chosen = presetNamed(size);
        if (chosen.custom)
            chosen = LabelSize::customSize(45, 28);

        const LabelSheet tags(LabelTemplate::parse(vorbel::PriceTagTemplate()), f.goods, allRows(f.goods));
        QCOMPARE(tags.unfit(chosen), QString());
        QStringList types;
        QCOMPARE(readLabels(tags, chosen, &types),
                 QStringList({"6901234567892", "6901234567891", "12345", "ABC-123"}));
        QCOMPARE(types, QStringList({"EAN-13", "CODE-128", "CODE-128", "CODE-128"}));

        const LabelSheet shelves(LabelTemplate::parse(vorbel::ShelfLabelTemplate()), f.shelves, allRows(f.shelves));
        QCOMPARE(readLabels(shelves, chosen), QStringList({"A01", "B-0002", "CX2024001"}));
    }

    // More labels than a page holds go on to further pages, in order.
    void labelsFillPagesInOrder()
    {
        ReportFixture f;
        for (int n = 1; n <= 26; ++n)
            f.addShelf(QStringLiteral("S%1").arg(n, 3, 10, QLatin1Char('0')), QStringLiteral("货架%1").arg(n));
        f.openLists(QStringLiteral("S001"));
        const LabelSize size = presetNamed(QStringLiteral("70×37"));
        const LabelSheet sheet(LabelTemplate::parse(vorbel::ShelfLabelTemplate()), f.shelves, allRows(f.shelves));
        QCOMPARE(sheet.columns(size), 3);
        QCOMPARE(sheet.rows(size), 8);
        QCOMPARE(sheet.pageCount(size), 2);
        QStringList expected;
        for (int n = 1; n <= 26; ++n)
            expected << QStringLiteral("S%1").arg(n, 3, 10, QLatin1Char('0'));
        QCOMPARE(readLabels(sheet, size), expected);

        // The same sheet as a PDF file: two pages, the bars as filled shapes, not a picture.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("labels.pdf"));
        {
            QPdfWriter pdf(path);
            pdf.setPageLayout(LabelSheet::pageLayout());
            sheet.render(&pdf, size, false);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") + bytes.count("/Type /Page>"), 2);
        QVERIFY(!bytes.contains("/Subtype /Image"));
    }

    // A code that cannot be drawn names its label, and no sheet is made (nothing is printed).
    void codesThatCannotBeDrawn_data()
    {
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "以下商品的条码无法打印，没有打印任何标签：\n商品G9 坏码：没有条码";
        QTest::newRow("Chinese") << "69一号" << "以下商品的条码无法打印，没有打印任何标签：\n商品G9 坏码：条码“69一号”中的“一”不能用Code 128表示";
        QTest::newRow("control character") << "69\t01" << "以下商品的条码无法打印，没有打印任何标签：\n商品G9 坏码：条码“69\t01”中的“\t”不能用Code 128表示";
    }
    void codesThatCannotBeDrawn()
    {
        QFETCH(QString, barcode);
        QFETCH(QString, message);
        ReportFixture f;
        fill(f);
        plat::Query q;
        q.setDatabaseName(f.connection.databaseName());
        q.setSql(QStringLiteral("insert into goods (incode, barcode, fname) values ('G9', :b, '坏码')"));
        q.setParam(QStringLiteral("b"), barcode.isEmpty() ? QVariant() : QVariant(barcode));
        q.execSql();
        f.db.exec("insert into shelfspdz values ('A01','G9',1)");
        f.openLists(QStringLiteral("A01"));
        try {
            LabelSheet sheet(LabelTemplate::parse(vorbel::PriceTagTemplate()), f.goods, allRows(f.goods));
            QFAIL("the sheet was made");
        } catch (const plat::Error &e) {
            QCOMPARE(e.message(), message);
        }
    }

    // Sizes the labels do not fit are told why, before anything is printed.
    void sizesThatDoNotFit_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("why");
        QTest::newRow("fits") << 50.0 << 30.0 << "";
        QTest::newRow("too low for text and bars") << 60.0 << 20.0 << "20毫米高的标签放不下文字和条码，请选更高的标签";
        QTest::newRow("too narrow for the long code") << 25.0 << 30.0
                                                      << "条码“CX2024001”在25毫米宽的标签上太密，扫描不可靠，请选更宽的标签";
        QTest::newRow("below the smallest") << 20.0 << 30.0 << "标签尺寸应在25×15到200×287毫米之间";
        QTest::newRow("larger than the paper") << 200.0 << 290.0 << "标签尺寸应在25×15到200×287毫米之间";
    }
    void sizesThatDoNotFit()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QString, why);
        ReportFixture f;
        fill(f);
        const LabelSheet sheet(LabelTemplate::parse(vorbel::ShelfLabelTemplate()), f.shelves, allRows(f.shelves));
        QCOMPARE(sheet.unfit(LabelSize::customSize(width, height)), why);
    }

    // The dialog: a custom size is typed, an unfitting one disables the ways out, and the
    // choice comes back for the same user (not for another) when the dialog opens again.
    void dialogRemembersPerUser()
    {
        QTemporaryDir dir;
        qputenv("VPLATFORM_LAYOUT_FILE", dir.filePath(QStringLiteral("layouts.ini")).toUtf8());
        ReportFixture f;
        fill(f);
        const LabelSheet sheet(LabelTemplate::parse(vorbel::ShelfLabelTemplate()), f.shelves, allRows(f.shelves));
        {
            LabelDialog dialog(sheet, QStringLiteral("U01"));
            QCOMPARE(dialog.windowTitle(), QStringLiteral("打印货架标签"));
            QVERIFY(!dialog.spnWidth->isEnabled());
            dialog.cmbSize->setCurrentIndex(dialog.cmbSize->findText(QStringLiteral("自定义")));
            QVERIFY(dialog.spnWidth->isEnabled());
            dialog.spnWidth->setValue(60);
            dialog.spnHeight->setValue(18);
            QVERIFY(!dialog.btnPrint->isEnabled());
            QCOMPARE(dialog.lblFit->text(), QStringLiteral("18毫米高的标签放不下文字和条码，请选更高的标签"));
            dialog.spnHeight->setValue(33);
            QVERIFY(dialog.btnPrint->isEnabled());
            QCOMPARE(dialog.lblFit->text(), QStringLiteral("共3张标签，每页24张（3列×8行），共1页"));
            dialog.chkBorder->setChecked(true);
            QTest::mouseClick(dialog.btnPdf, Qt::LeftButton);
            QCOMPARE(dialog.action(), LabelDialog::Action::Pdf);
            QCOMPARE(dialog.labelSize().width, 60.0);
            QCOMPARE(dialog.labelSize().height, 33.0);
        }
        {
            LabelDialog again(sheet, QStringLiteral("U01"));
            QCOMPARE(again.cmbSize->currentText(), QStringLiteral("自定义"));
            QCOMPARE(again.labelSize().height, 33.0);
            QVERIFY(again.border());
        }
        {
            LabelDialog other(sheet, QStringLiteral("U02"));
            QCOMPARE(other.cmbSize->currentText(), QStringLiteral("60×40 毫米"));
            QVERIFY(!other.border());
        }
        qputenv("VPLATFORM_LAYOUT_FILE", QByteArray());
    }

    // Through the bridge: the library's entry refuses bad codes before any window opens, and
    // the message reaches the caller once the library is freed.
    void bridgeRefusesBadCodesBeforeAnyWindow()
    {
        ReportFixture f;
        fill(f);
        f.db.exec("update shelf set ShelfCode = 'B货架' where ShelfCode = 'B-0002'");
        f.openLists(QStringLiteral("A01"));
        QTimer *watch = report_testing::onNextModal([](QWidget *w) { QMetaObject::invokeMethod(w, "reject"); });
        try {
            vorbel::PrintLabels(vorbel::ShelfLabelTemplate(), &f.shelves, {0, 1, 2}, QStringLiteral("U01"));
            QFAIL("no error");
        } catch (const plat::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("以下货架的条码无法打印，没有打印任何标签：\n货架B货架 零食：条码“B货架”中的“货”不能用Code 128表示"));
        }
        QVERIFY(watch->isActive()); // no dialog came
        delete watch;
        QVERIFY(f.app.boxes.isEmpty());
    }

    // Through the bridge with good codes: the label dialog comes, named by the labels.
    void bridgeShowsTheLabelDialog()
    {
        ReportFixture f;
        fill(f);
        QString caption, fit;
        report_testing::onNextModal([&](QWidget *w) {
            caption = w->windowTitle();
            if (auto *label = w->findChild<QLabel *>(QStringLiteral("lblFit")))
                fit = label->text();
            QMetaObject::invokeMethod(w, "reject");
        });
        vorbel::PrintLabels(vorbel::PriceTagTemplate(), &f.goods, {0, 3}, QStringLiteral("U01"));
        QCOMPARE(caption, QStringLiteral("打印价签"));
        QCOMPARE(fit, QStringLiteral("共2张标签，每页18张（3列×6行），共1页"));
        QVERIFY(f.app.boxes.isEmpty());
    }
};

QTEST_MAIN(TestLabels)
#include "tst_labels.moc"
