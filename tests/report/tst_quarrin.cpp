// The report library's parts on real shelf and goods lists: templates stored in the template
// table, the default templates, the page layout as data, drawing into a PDF file, codes
// printed whole, and the designer.

#include "report_fixture.h"
#include "tools/quarrin/report_designer.h"
#include "tools/quarrin/report_renderer.h"
#include "tools/quarrin/report_template.h"

#include "platform/error.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace quarrin;
using report_testing::ReportFixture;
using Kind = ReportItem::Kind;

namespace {

// A design name, made of the base name 货架商品对照 and the suffix -1. The store drops the suffix when
// it looks for a shop default, so both parts matter to the lookup test below.
const QString kName = QStringLiteral("货架商品对照-1");
// Fixed, so that the footer's date can be compared as text on whatever day the tests run.
const QDate kPrintDate(2024, 3, 9);

// Flattens the columns to "field=title" in their order, so that a failed comparison prints
// something readable. Width and alignment are left out; a test that cares about them has to
// compare the templates or their JSON as well.
QStringList columnFields(const ReportTemplate &t)
{
    QStringList out;
    for (const Column &c : t.columns)
        out << c.field + QLatin1Char('=') + c.title;
    return out;
}

// Pages of a PDF file as its page objects count them.
int pdfPageCount(const QString &path)
{
    // An unreadable file gives -1, which no expected page count can equal, so it fails the test
    // instead of passing for an empty document.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    // The character after "/Type /Page" is part of each pattern because the page tree's own node
    // is "/Type /Pages"; a plain search for the prefix would count that node as one page too many.
    return int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") + bytes.count("/Type /Page/")
               + bytes.count("/Type /Page>"));
}

// The shelf–goods report's layout as its caller, the window, gives it to the library.
ReportTemplate shelfTemplate()
{
    // Header fields are read from the shelves list and columns from the goods list. Tests rely on
    // the column order: with five columns, cell r * 5 is the InCode of row r and cell 4 is the
    // first row's price. Adding or moving a column means changing those indexes.
    ReportTemplate t;
    t.title = QStringLiteral("货架商品对照");
    t.header = {{QStringLiteral("ShelfCode"), QStringLiteral("货架编号")}, {QStringLiteral("ShelfName"), QStringLiteral("货架名称")},
                {QStringLiteral("ShelfType"), QStringLiteral("货架类型")}, {QStringLiteral("GrpNo"), QStringLiteral("所属部门")},
                {QStringLiteral("FzPep"), QStringLiteral("负责人")}};
    t.columns = {{QStringLiteral("InCode"), QStringLiteral("商品编码"), 30, Align::Left},
                 {QStringLiteral("fname"), QStringLiteral("商品名称"), 55, Align::Left},
                 {QStringLiteral("barcode"), QStringLiteral("商品条码"), 36, Align::Left},
                 {QStringLiteral("specs"), QStringLiteral("规格"), 24, Align::Left},
                 {QStringLiteral("snprc"), QStringLiteral("零售价"), 24, Align::Right}};
    return t;
}

} // namespace

// Drives the template store, the renderer and the designer against a real database. Qt Test calls
// init and cleanup around each test function and each data row, so no test sees rows or edits left
// by another.
class TestQuarrin : public QObject {
    Q_OBJECT
    std::unique_ptr<ReportFixture> data;

    // Shelf A01 with `goods` goods, shelf B02 with none; A01 current.
    void openShelfGoods(int goods)
    {
        // The rows go in before openLists, because the lists take them up when they are opened; a
        // test that adds goods later has to call openLists again. The shelves are sorted by code,
        // so A01 is row 0 and B02 is row 1.
        data->addShelf(QStringLiteral("A01"), QStringLiteral("饮料区"));
        data->addShelf(QStringLiteral("B02"), QStringLiteral("日用品"));
        data->addGoods(QStringLiteral("A01"), goods);
        data->openLists(QStringLiteral("A01"));
    }

    ReportLayout layoutOf(const ReportTemplate &t)
    {
        // The paper comes from the same template as the content, so a change of orientation
        // reaches both. The empty subtitle and the fixed date keep the texts predictable.
        return ReportRenderer(t, &data->shelves, &data->goods, QString(), kPrintDate)
            .layout(ReportRenderer::pageLayout(t));
    }

private slots:
    void init() { data = std::make_unique<ReportFixture>(); }
    // The old fixture must be gone before init builds the next. Its destructor clears the current
    // application and connection and undefines the alias; if init's assignment destroyed it
    // instead, that would happen after the new fixture had set them, and the new one would lose
    // them.
    void cleanup() { data.reset(); }

    // Stands among the slots, but Qt Test runs only slots that return void, so it is not taken for
    // a test. Each call makes a new store on the fixture's database, so a load does not go through
    // the object that did the saving.
    TemplateStore store() const { return TemplateStore(data->connection.databaseName()); }

    void theDefaultComesFromTheBaseNameRowOrTheCaller()
    {
        // The steps build on each other, from the weakest source to the strongest: the caller's
        // default, then the template under the base name, then the one under the full name. Each
        // save must win over what was found before it, so their order cannot be changed.
        openShelfGoods(1);
        // Nothing stored: the caller's default.
        QCOMPARE(store().loadOrDefault(kName, &data->shelves, &data->goods, shelfTemplate()), shelfTemplate());
        // A row without a template changes nothing.
        data->addStoredTemplate(kName);
        QCOMPARE(store().loadOrDefault(kName, &data->shelves, &data->goods, shelfTemplate()), shelfTemplate());
        // The default stored under the base name goes before the caller's.
        ReportTemplate shopDefault = shelfTemplate();
        shopDefault.title = QStringLiteral("本店默认");
        store().save(QStringLiteral("货架商品对照"), shopDefault);
        QCOMPARE(store().loadOrDefault(kName, &data->shelves, &data->goods, shelfTemplate()).title, QStringLiteral("本店默认"));
        // The template designed under the name goes first.
        ReportTemplate designed = shelfTemplate();
        designed.title = QStringLiteral("设计的");
        store().save(kName, designed);
        QCOMPARE(store().loadOrDefault(kName, &data->shelves, &data->goods, shelfTemplate()), designed);
        // Three writes leave two rows: the base name's, and the one for kName, which was added
        // without a template and then filled in by save rather than doubled.
        QCOMPARE(data->db.scalar(QStringLiteral("select count(*) from xtprnreport")).toInt(), 2);
    }

    void theGenericDefaultShowsEveryFieldReadably()
    {
        // A table outside the report schema, so neither a stored template nor a caller's layout
        // can supply titles, widths or alignment.
        data->db.exec(QStringLiteral("create table stock (Item char(5), Amount decimal(10,2))"));
        data->db.exec(QStringLiteral("insert into stock values ('x', 2.5)"));
        plat::DataList stock;
        stock.setDatabaseName(data->connection.databaseName());
        stock.addTextField(QStringLiteral("Item"), 40);
        stock.addNumberField(QStringLiteral("Amount"));
        stock.setSql(QStringLiteral("select * from stock"));
        stock.open();
        // Without a caller's default and a stored one: every field, by its name.
        const ReportTemplate t = store().loadOrDefault(QStringLiteral("库存BX"), nullptr, &stock);
        // The title is the name without its two-letter suffix: 库存BX gives 库存. With no first list
        // there is nothing to build header fields from, so the header stays empty.
        QCOMPARE(t.title, QStringLiteral("库存"));
        QVERIFY(t.header.isEmpty());
        QCOMPARE(columnFields(t), (QStringList{QStringLiteral("Item=Item"), QStringLiteral("Amount=Amount")}));
        QCOMPARE(t.columns.at(0).widthMm, 60.0); // 40 characters, within the paper's reason
        // The alignment follows the kind of field: Amount was added as a number field, so it is
        // set to the right.
        QCOMPARE(t.columns.at(1).align, Align::Right);
    }

    void storedTemplatesRoundTrip()
    {
        // A name with no row is an ordinary result, an empty optional, and not an error; errors
        // are kept for bad names and malformed content.
        QVERIFY(!store().load(kName).has_value());
        QVERIFY(!store().exists(kName));

        // The values are ones that could get lost on the way through JSON and SQL: quotes inside
        // the title, a width with a fraction, a header field without a title, and columns in
        // another order than the list's fields.
        ReportTemplate t;
        t.title = QStringLiteral("货架\"商品\"对照");
        t.orientation = QPageLayout::Landscape;
        t.fontSize = 12;
        t.showFooter = false;
        t.header = {{QStringLiteral("ShelfName"), QStringLiteral("名称")}, {QStringLiteral("FzPep"), QString()}};
        t.columns = {{QStringLiteral("snprc"), QStringLiteral("售价"), 30.5, Align::Center},
                     {QStringLiteral("InCode"), QStringLiteral("编码"), 20, Align::Left}};
        store().save(kName, t);
        QVERIFY(store().exists(kName));
        const auto loaded = store().load(kName);
        QVERIFY(loaded.has_value());
        QCOMPARE(loaded->toJson(), t.toJson());
        QVERIFY(*loaded == t);

        // Saving again replaces the row's template; a row without one is filled in.
        t.title = QStringLiteral("第二版");
        store().save(kName, t);
        QCOMPARE(store().load(kName)->title, QStringLiteral("第二版"));
        data->addStoredTemplate(QStringLiteral("货架商品对照02"));
        store().save(QStringLiteral("货架商品对照02"), t);
        // Three saves, two rows: kName was saved twice into one row, and the row added without a
        // template took the third.
        QCOMPARE(data->db.scalar(QStringLiteral("select count(*) from xtprnreport")).toInt(), 2);
        QVERIFY(store().exists(QStringLiteral("货架商品对照02")));
    }

    void malformedTemplates_data()
    {
        // The detail is a piece the message must contain, so that the user can find the spot: the
        // refused value, such as "upside", or the place in the template, such as "columns[0]".
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("detail");
        QTest::newRow("not JSON") << QByteArray("{ title: ") << QString();
        QTest::newRow("not an object") << QByteArray("[1, 2]") << QStringLiteral("不是 JSON 对象");
        QTest::newRow("orientation") << QByteArray(R"({"orientation": "upside"})") << QStringLiteral("upside");
        QTest::newRow("column without field") << QByteArray(R"({"columns": [{"title": "x"}]})")
                                              << QStringLiteral("columns[0]");
        QTest::newRow("alignment") << QByteArray(R"({"columns": [{"field": "x", "align": "justify"}]})")
                                   << QStringLiteral("justify");
        QTest::newRow("header not a list") << QByteArray(R"({"header": 3})") << QStringLiteral("header");
        QTest::newRow("later format") << QByteArray(R"({"format": 2})") << QStringLiteral("2");
    }

    void malformedTemplates()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, detail);
        // Written straight into the table, because save takes a ReportTemplate and so cannot be
        // handed text that is not a template.
        data->addStoredTemplate(QStringLiteral("坏模板"), QString::fromUtf8(content));
        try {
            store().load(QStringLiteral("坏模板"));
            QFAIL("a malformed template was taken");
        } catch (const plat::Error &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("报表模板格式错误：坏模板")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(detail), qPrintable(e.message()));
        }
    }

    void sizesAreBroughtIntoRange()
    {
        // Numbers out of range are corrected, while a wrong structure is refused. Here 200 falls
        // back to the largest font size and -4 rises to the smallest width, and the column without
        // a title takes its field's name.
        data->addStoredTemplate(QStringLiteral("t"), QStringLiteral(R"({"fontSize": 200, "columns": [{"field": "x", "width": -4}]})"));
        const auto t = store().load(QStringLiteral("t"));
        QCOMPARE(t->fontSize, ReportTemplate::kMaxFontSize);
        QCOMPARE(t->columns.first().widthMm, ReportTemplate::kMinWidthMm);
        QCOMPARE(t->columns.first().title, QStringLiteral("x"));
    }

    void templateNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        // Quotes and a single dot are ordinary characters in a name. Refused are slashes of both
        // kinds, two dots in a row wherever they stand, blank names, control characters and, at 51
        // characters, names that are too long.
        QTest::newRow("design name") << kName << false;
        QTest::newRow("two letters") << QStringLiteral("货架商品对照XY") << false;
        QTest::newRow("dot inside") << QStringLiteral("a.b") << false;
        QTest::newRow("quote") << QStringLiteral("a'b\"c") << false;
        QTest::newRow("slash") << QStringLiteral("货架商品对照/x") << true;
        QTest::newRow("backslash") << QStringLiteral("货架商品对照\\x") << true;
        QTest::newRow("parent") << QStringLiteral("..") << true;
        QTest::newRow("dots inside") << QStringLiteral("a..b") << true;
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << true;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("blank") << QStringLiteral("  ") << true;
        QTest::newRow("control character") << QStringLiteral("a\nb") << true;
        QTest::newRow("longer than the table's names") << QString(51, QLatin1Char('x')) << true;
    }

    void templateNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        const QString message = QStringLiteral("报表模板名称不合法：") + name;
        // Both ways into the store must apply the same rule with the same message. The order
        // matters for accepted names: save runs first, so load finds a row with a template that it
        // can read.
        for (const auto &use : std::initializer_list<std::function<void()>>{
                 [&] { store().save(name, ReportTemplate()); },
                 [&] { store().load(name); }}) {
            try {
                use();
                QVERIFY2(!refused, "the name was taken");
            } catch (const plat::Error &e) {
                // An error is right only for a name marked as refused; for an accepted one its
                // message is shown as the reason of the failure.
                QVERIFY2(refused, qPrintable(e.message()));
                QCOMPARE(e.message(), message);
            }
        }
        // A refused name wrote nothing; a taken one is stored as it is.
        QCOMPARE(data->db.scalar(QStringLiteral("select count(*) from xtprnreport")).toInt(), refused ? 0 : 1);
        if (!refused)
            QVERIFY(store().load(name).has_value());
    }

    void pagination_data()
    {
        // Row counts are given relative to a full page, because how many rows fit is known only
        // once the layout has been made. If 40 fitted, "one page less one" would be 39 goods and
        // "three pages and a half" 140.
        QTest::addColumn<int>("extraRows"); // rows beyond the multiple of a full page
        QTest::addColumn<int>("fullPages");
        QTest::newRow("no goods") << 0 << 0;
        QTest::newRow("one goods") << 1 << 0;
        QTest::newRow("one page less one") << -1 << 1;
        QTest::newRow("exactly one page") << 0 << 1;
        QTest::newRow("one page and one row") << 1 << 1;
        QTest::newRow("three pages and a half") << 20 << 3;
    }

    void pagination()
    {
        QFETCH(int, extraRows);
        QFETCH(int, fullPages);
        data->addShelf(QStringLiteral("A01"), QStringLiteral("饮料区"));
        data->openLists(QStringLiteral("A01"));
        const ReportTemplate t = shelfTemplate();
        // Measured while the shelf has no goods, then used to choose how many to add. This holds
        // only if the number of rows per page does not depend on the data, which is checked again
        // on the filled layout.
        const int perPage = layoutOf(t).rowsPerPage;
        // The largest surplus in the data is 20 rows; with a smaller page it would no longer be a
        // partly filled last page.
        QVERIFY(perPage > 20);
        const int rows = fullPages * perPage + extraRows;
        data->addGoods(QStringLiteral("A01"), rows);
        // The goods list was opened while it was empty, so it has to be opened again to show the
        // new rows.
        data->openLists(QStringLiteral("A01"));
        QCOMPARE(data->goods.recordCount(), rows);

        const ReportLayout laidOut = layoutOf(t);
        QCOMPARE(laidOut.rowsPerPage, perPage);
        // A full last page leaves no room for the footer, which gets a page of its own.
        const bool footerPage = rows > 0 && rows % perPage == 0;
        // The division rounds up, and qMax keeps one page for an empty list. With 40 rows per
        // page, 39 goods give 1 page, 40 give 1 plus the footer's page, and 41 give 2 with the
        // footer on the second.
        const int expectedPages = qMax(1, (rows + perPage - 1) / perPage) + (footerPage ? 1 : 0);
        QCOMPARE(laidOut.pages.size(), expectedPages);

        // Item rectangles are measured from the corner of the printable area, not of the paper,
        // hence the origin at 0, 0.
        const QRectF printable(QPointF(0, 0), laidOut.printable);
        int nextRow = 0;
        for (int p = 0; p < laidOut.pages.size(); ++p) {
            const ReportPage &page = laidOut.pages.at(p);
            // Holds for a page with only the footer too: it has no rows, and its first row is the
            // total count, one past the last index.
            QCOMPARE(page.firstRow, nextRow);
            QCOMPARE(page.texts(Kind::Title), QStringList{QStringLiteral("货架商品对照")});
            QCOMPARE(page.texts(Kind::HeaderField).first(), QStringLiteral("货架编号：A01"));
            QCOMPARE(page.texts(Kind::PageNumber),
                     QStringList{QStringLiteral("第 %1 页 / 共 %2 页").arg(p + 1).arg(expectedPages)});
            // Title, header fields and page number are repeated even on the footer's own page; the
            // column titles are not, as no rows follow them.
            const bool ownFooterPage = footerPage && p == laidOut.pages.size() - 1;
            QCOMPARE(page.texts(Kind::ColumnTitle).size(), ownFooterPage ? 0 : 5);
            QCOMPARE(page.texts(Kind::Cell).size(), page.rowCount * 5);
            QCOMPARE(page.texts(Kind::Footer).size(), p == laidOut.pages.size() - 1 ? 1 : 0);
            QVERIFY(page.rowCount <= perPage);
            // Rows follow each other in order over the pages: the code is the row number.
            const QStringList cells = page.texts(Kind::Cell);
            // Cells come row by row, five to a row, so r * 5 is the InCode. addGoods numbers from
            // 1, so the row with index 0 shows 000001.
            for (int r = 0; r < page.rowCount; ++r)
                QCOMPARE(cells.at(r * 5), QStringLiteral("%1").arg(nextRow + r + 1, 6, 10, QLatin1Char('0')));
            for (const ReportItem &item : page.items)
                QVERIFY2(printable.contains(item.rect), qPrintable(item.text));
            nextRow += page.rowCount;
        }
        QCOMPARE(nextRow, rows);
        QCOMPARE(laidOut.pages.last().texts(Kind::Footer).first(),
                 QStringLiteral("共 %1 条记录    打印日期：2024-03-09").arg(rows));
    }

    void cellsShowTheDisplayFormat()
    {
        // addGoods prices the goods at 1000.5 + n, so the two rows cost 1001.5 and 1002.5; the
        // format ",0.00" adds the thousands separator and the second decimal.
        openShelfGoods(2);
        ReportLayout laidOut = layoutOf(shelfTemplate());
        QCOMPARE(laidOut.pages.first().texts(Kind::Cell),
                 (QStringList{QStringLiteral("000001"), QStringLiteral("商品1"), QStringLiteral("69000001"),
                              QStringLiteral("500g"), QStringLiteral("1,001.50"), QStringLiteral("000002"),
                              QStringLiteral("商品2"), QStringLiteral("69000002"), QStringLiteral("500g"),
                              QStringLiteral("1,002.50")}));
        // The format is read from the list when a layout is made, so it can change without opening
        // the list again, but an existing layout keeps its old texts. Without decimals 1001.5 is
        // shown rounded, as 1,002.
        data->goods.setDisplayFormat(QStringLiteral("snprc"), QStringLiteral(",0."));
        laidOut = layoutOf(shelfTemplate());
        QCOMPARE(laidOut.pages.first().texts(Kind::Cell).at(4), QStringLiteral("1,002"));
    }

    void headerShowsTheCurrentShelf()
    {
        openShelfGoods(1);
        // Moves only the shelves; the goods list still holds those of A01. The header must
        // therefore follow the shelves' current row and not the goods.
        data->shelves.locate(QStringLiteral("ShelfCode"), QStringLiteral("B02"), false, false);
        const ReportLayout laidOut = ReportRenderer(shelfTemplate(),
                                                    &data->shelves, &data->goods, QStringLiteral("三月盘点"), kPrintDate)
                                         .layout(ReportRenderer::pageLayout(ReportTemplate()));
        QCOMPARE(laidOut.pages.first().texts(Kind::Subtitle), QStringList{QStringLiteral("三月盘点")});
        QCOMPARE(laidOut.pages.first().texts(Kind::HeaderField),
                 (QStringList{QStringLiteral("货架编号：B02"), QStringLiteral("货架名称：日用品"),
                              QStringLiteral("货架类型：端架"), QStringLiteral("所属部门：0101"),
                              QStringLiteral("负责人：张明")}));
        QCOMPARE(data->shelves.currentRow(), 1); // read, not moved
    }

    void orientationAndWideColumns()
    {
        openShelfGoods(1);
        ReportTemplate t = shelfTemplate();
        const ReportLayout portrait = layoutOf(t);
        t.orientation = QPageLayout::Landscape;
        const ReportLayout landscape = layoutOf(t);
        QVERIFY(landscape.printable.width() > portrait.printable.width());
        // The same paper turned sideways is wider but lower, so fewer rows fit.
        QVERIFY(landscape.rowsPerPage < portrait.rowsPerPage);

        // Columns wider than the paper are narrowed together to its width.
        for (Column &c : t.columns)
            c.widthMm = 100;
        // Five columns of 100 mm ask for 500 mm on a sheet that is still landscape. The right edge
        // of the last column title then has to meet the edge of the printable area.
        const ReportLayout narrowed = layoutOf(t);
        double right = 0;
        for (const ReportItem &item : narrowed.pages.first().items)
            if (item.kind == Kind::ColumnTitle)
                right = qMax(right, item.rect.right());
        // The scaled widths are added up as floating-point numbers, so the edges are compared with
        // a small tolerance.
        QVERIFY(qAbs(right - narrowed.printable.width()) < 0.01);
    }

    void fieldsMissingFromTheData()
    {
        openShelfGoods(1);
        ReportTemplate t = shelfTemplate();
        t.columns << Column{QStringLiteral("Cost"), QStringLiteral("进价"), 20, Align::Right};
        try {
            // checkFields looks for the fields without laying anything out. The message names the
            // field and the list it was sought in; the goods are the second one.
            ReportRenderer(t, &data->shelves, &data->goods).checkFields();
            QFAIL("a missing field was taken");
        } catch (const plat::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("报表模板的表格列 Cost 在第二个数据集中不存在"));
        }
    }

    void rendersIntoAPdfFile()
    {
        data->addShelf(QStringLiteral("A01"), QStringLiteral("饮料区"));
        data->openLists(QStringLiteral("A01"));
        const ReportTemplate t = shelfTemplate();
        // Two full pages and three rows over: the third page has room for the footer, so no extra
        // page is added.
        data->addGoods(QStringLiteral("A01"), layoutOf(t).rowsPerPage * 2 + 3);
        data->openLists(QStringLiteral("A01"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.pdf"));
        {
            // The inner block ends the writer's life before the pages are counted; until then the
            // PDF on disk may be incomplete.
            QPdfWriter writer(path);
            writer.setPageLayout(ReportRenderer::pageLayout(t));
            ReportRenderer(t, &data->shelves, &data->goods).render(&writer);
        }
        QCOMPARE(pdfPageCount(path), 3);
    }

    void codesPrintWhole_data()
    {
        QTest::addColumn<double>("codeWidth");
        QTest::addColumn<bool>("cut");
        // A code too wide for its column is first drawn smaller, and cut only when that does not
        // suffice. The three widths stand for the three outcomes: 30 mm fits, 24 mm shrinks, 12 mm
        // cuts.
        QTest::newRow("the default layout") << 30.0 << false;
        QTest::newRow("a little narrow: the code is drawn smaller") << 24.0 << false;
        QTest::newRow("far too narrow: cut, and only then") << 12.0 << true;
    }

    void codesPrintWhole()
    {
        QFETCH(double, codeWidth);
        QFETCH(bool, cut);
        data->addShelf(QStringLiteral("A01"), QStringLiteral("饮料区"));
        const QString code = QStringLiteral("1300000000310");
        data->db.exec(QStringLiteral("insert into goods (incode, barcode, fname, specs, snprc) "
                                     "values ('%1','6910280000310','农夫山泉纯净水1.5L','1.5L',2.5)").arg(code));
        data->db.exec(QStringLiteral("insert into shelfspdz values ('A01','%1',1)").arg(code));
        data->openLists(QStringLiteral("A01"));
        ReportTemplate t = shelfTemplate();
        t.columns[0].widthMm = codeWidth;
        QTemporaryDir dir;
        // Declared after the temporary directory, so it is destroyed first and the file is closed
        // before the directory is removed.
        QPdfWriter writer(dir.filePath(QStringLiteral("codes.pdf")));
        writer.setPageLayout(ReportRenderer::pageLayout(t));
        const ReportRenderer renderer(t, &data->shelves, &data->goods);
        // Takes the writer because whether a text fits depends on the font's measures on that
        // device; it is asked before anything is drawn.
        const QStringList cutTexts = renderer.cutTexts(&writer);
        QCOMPARE(cutTexts.contains(code), cut);
        // The bar code has its own 36 mm column and must stay whole even when the InCode column
        // beside it is too narrow.
        QVERIFY(!cutTexts.contains(QStringLiteral("6910280000310")));
        renderer.render(&writer);
    }

    void designerSavesWhatItShows()
    {
        openShelfGoods(3);
        const ReportTemplate initial = shelfTemplate();
        ReportDesigner designer(kName, initial, &data->shelves, &data->goods, QString(), store(), &data->app,
                                FieldHints(initial));
        QCOMPARE(designer.windowTitle(), QStringLiteral("报表设计 - 货架商品对照-1"));
        designer.show();
        // Before any edit the designer must give back exactly what it was handed, or opening and
        // saving would already change a template.
        QCOMPARE(designer.currentTemplate(), initial);
        QCOMPARE(designer.previewPageCount(), 1);

        auto *title = designer.findChild<QLineEdit *>(QStringLiteral("edtTitle"));
        title->setText(QStringLiteral("货架商品清单"));
        designer.findChild<QComboBox *>(QStringLiteral("cbOrientation"))->setCurrentIndex(1);
        designer.findChild<QSpinBox *>(QStringLiteral("spnFontSize"))->setValue(12);

        // Every field of each list is offered: shown ones ticked, first and in order.
        auto *header = designer.findChild<QTableWidget *>(QStringLiteral("tblHeader"));
        QCOMPARE(header->rowCount(), data->shelves.fieldCount());
        // The five header fields of the template fill rows 0 to 4, so row 5 is the first field not
        // shown. Column 0 holds the field name with its tick, column 1 the title.
        QCOMPARE(header->item(5, 0)->text(), QStringLiteral("ShelfSpecs"));
        QCOMPARE(header->item(5, 0)->checkState(), Qt::Unchecked);
        header->item(5, 0)->setCheckState(Qt::Checked);
        header->item(5, 1)->setText(QStringLiteral("规格"));
        header->item(0, 0)->setCheckState(Qt::Unchecked);

        auto *columns = designer.findChild<QTableWidget *>(QStringLiteral("tblColumns"));
        QCOMPARE(columns->rowCount(), data->goods.fieldCount());
        // The rows stand as InCode, fname, barcode, specs, snprc, followed by the fields not
        // shown. Unticking leaves a row in its place, so the indexes after it stay valid.
        columns->item(3, 0)->setCheckState(Qt::Unchecked); // specs
        columns->setCurrentCell(4, 0);                     // snprc, twice up
        // The first click takes snprc from row 4 to 3, past the unticked specs, the second to row
        // 2, past barcode. This needs the current cell to move along with the row; the title is
        // then edited in row 2.
        QTest::mouseClick(designer.findChild<QPushButton *>(QStringLiteral("btnUp")), Qt::LeftButton);
        QTest::mouseClick(designer.findChild<QPushButton *>(QStringLiteral("btnUp")), Qt::LeftButton);
        columns->item(2, 1)->setText(QStringLiteral("售价"));
        // The editors are named after their field and not their row, so they are found wherever
        // the row has been moved.
        designer.findChild<QDoubleSpinBox *>(QStringLiteral("width_snprc"))->setValue(30);
        designer.findChild<QComboBox *>(QStringLiteral("align_fname"))->setCurrentIndex(1);

        ReportTemplate expected = initial;
        expected.title = QStringLiteral("货架商品清单");
        expected.orientation = QPageLayout::Landscape;
        expected.fontSize = 12;
        expected.header.removeFirst();
        expected.header << HeaderField{QStringLiteral("ShelfSpecs"), QStringLiteral("规格")};
        // The indexes are those of the initial template: InCode, fname, snprc, barcode, with specs
        // (3) dropped. In the new order snprc is column 2 and fname column 1, which is where the
        // changes below go.
        expected.columns = {initial.columns.at(0), initial.columns.at(1), initial.columns.at(4), initial.columns.at(2)};
        expected.columns[2].title = QStringLiteral("售价");
        expected.columns[2].widthMm = 30;
        expected.columns[1].align = Align::Center;
        // Compares fields and titles first, as a short list that is easy to read on failure; the
        // JSON after it also covers widths, alignments, header and page settings.
        QCOMPARE(columnFields(designer.currentTemplate()), columnFields(expected));
        QCOMPARE(designer.currentTemplate().toJson(), expected.toJson());

        QTest::mouseClick(designer.findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
        QVERIFY(designer.saved());
        QCOMPARE(designer.result(), int(QDialog::Accepted));
        // Read back from the database by a new store, so it proves what was written and not what
        // the dialog remembers.
        QCOMPARE(store().load(kName)->toJson(), expected.toJson());
        QVERIFY(data->app.boxes.isEmpty());
    }

    void designerKeepsTheEditsWhenSavingFails()
    {
        openShelfGoods(1);
        // Dropped after the fixture is set up and before the designer opens, so that saving runs
        // into a real database error.
        data->db.exec(QStringLiteral("drop table xtprnreport")); // a database without the table
        ReportDesigner designer(kName, shelfTemplate(), &data->shelves, &data->goods, QString(), store(), &data->app);
        designer.show();
        designer.findChild<QLineEdit *>(QStringLiteral("edtTitle"))->setText(QStringLiteral("新标题"));
        QTest::mouseClick(designer.findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
        // A failed save must not end the dialog: it stays open and unsaved, and the error goes to
        // the application object as one message box instead of leaving the click handler as an
        // exception.
        QVERIFY(!designer.saved());
        QVERIFY(designer.isVisible());
        QCOMPARE(data->app.boxes.size(), 1);
        QVERIFY2(data->app.boxes.first().text.startsWith(QStringLiteral("报表模板无法保存：")),
                 qPrintable(data->app.boxes.first().text));
        QCOMPARE(data->app.boxes.first().caption, QStringLiteral("报表设计"));
        QCOMPARE(designer.currentTemplate().title, QStringLiteral("新标题"));
    }
};

// Creates the application object before the tests run; the designer's widgets cannot exist without
// one.
QTEST_MAIN(TestQuarrin)
#include "tst_quarrin.moc"
