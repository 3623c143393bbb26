// Exports of a grid on every driver: the grid's visible columns in the order shown, the rows
// its filter shows (a list read in pages is read to its end), written as a workbook and as a
// .csv file and read back by an outside reader (openpyxl, through Debian's Python) cell by
// cell, types and formats included; a cancelled or failed export leaves no file behind.

#include "common/table_export.h"
#include "common/xlsx_table_writer.h"
#include "driver_rows.h"
#include "platform/data_list.h"
#include "platform/data_source.h"
#include "platform/db_grid.h"
#include "platform/error.h"

#include <QDir>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace testing_support;
using namespace vorbel;

namespace {

// Debian's Python, which has openpyxl (the first python3 on the PATH may not).
const QString kPython = QStringLiteral("/usr/bin/python3");

// Prints the first sheet as JSON: its name, the frozen cell, and per cell its value, its type
// ("s", "n"; null for an empty cell), its number format and whether it is bold; per column its width.
const char *kReadWorkbook = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
rows = [[[c.value, None if c.value is None else c.data_type, c.number_format, bool(c.font.b)] for c in row] for row in ws.iter_rows()]
widths = {k: v.width for k, v in ws.column_dimensions.items()}
print(json.dumps({"sheets": wb.sheetnames, "freeze": ws.freeze_panes, "rows": rows, "widths": widths}, ensure_ascii=False))
)";

// With newline='' the csv module sees line breaks unchanged, including those in quoted cells. The
// utf-8-sig codec drops the byte-order mark, which would otherwise become part of the first title.
const char *kReadCsv = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    print(json.dumps(list(csv.reader(f)), ensure_ascii=False))
)";

// The script is passed as text after -c, which makes the path sys.argv[1]. A failure is only
// logged here; output that is no JSON gives an empty document, and the callers' comparisons fail
// on it.
QJsonDocument runPython(const char *script, const QString &path)
{
    QProcess python;
    python.start(kPython, {QStringLiteral("-c"), QString::fromUtf8(script), path});
    // Also false when the program could not be started or runs for more than a minute.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        qWarning("%s", python.readAllStandardError().constData());
    return QJsonDocument::fromJson(python.readAllStandardOutput());
}

// A cell as "type:value"; "-" for an empty cell.
QString cellOf(const QJsonArray &cell)
{
    if (cell.at(0).isNull())
        return QStringLiteral("-");
    const QJsonValue v = cell.at(0);
    return cell.at(1).toString() + QLatin1Char(':') + (v.isDouble() ? QString::number(v.toDouble()) : v.toString());
}

// One string a row makes a mismatch easy to read: a text, a number and an empty cell give
// "s:G4|n:0|-".
QStringList rowsOf(const QJsonArray &rows)
{
    QStringList out;
    for (const QJsonValue &row : rows) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cellOf(cell.toArray());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Hidden files are included so that a leftover temporary file is seen even if its name starts with
// a dot. Folders are not listed, which failuresLeaveNothing relies on.
QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Each row has its purpose: codes with leading zeros, a name with quotes and a comma, null bar
// code and price, a name with a trailing blank and a price of zero, one row for the filter to
// remove, and a long name for the column width.
QStringList goods()
{
    return {"insert into goods (incode, barcode, fname, specs, snprc) values "
            "('00123', '0690000000001', '可乐', '330ml', 2.5), "
            "('00124', '6901234567892', '大瓶\"可乐\",1.25L', '1.25L', 1234.5), "
            "('G3', null, '无价商品', null, null), "
            "('G4', '123', '雪碧 ', '', 0), "
            "('G5', 'x', '过滤掉的', '', 99), "
            "('G6', '000', '一个名字很长的商品用来看列宽', '', 10.25)"};
}

} // namespace

// Each driver test calls open to fill a database and build list, source and grid, exports that
// grid and inspects the result from outside the library. The last two tests check the naming and
// format rules alone and need no database.
class TestTableExport : public QObject {
    Q_OBJECT
    DriverDatabase db;
    // The source keeps a pointer to the list and the grid one to the source; cleanup therefore
    // releases them in the opposite order.
    std::unique_ptr<plat::DataList> list;
    std::unique_ptr<plat::DataSource> source;
    std::unique_ptr<plat::DbGrid> grid;
    std::unique_ptr<QTemporaryDir> dir; // a fresh folder for each test

    // The goods in a grid as the add-goods dialog shows them, read two rows a page; the price
    // moved to second place, the 规格 column hidden, the goods priced 99 filtered out.
    bool open()
    {
        // The driver comes from the current data row, so open may only be called by tests whose
        // data function adds the driver rows.
        QFETCH(Driver, driver);
        QString why;
        if (!driverAvailable(driver, &why)) {
            qInfo("%s", qPrintable(why));
            return false;
        }
        db.setUp(driver, goods());
        list = std::make_unique<plat::DataList>();
        list->setDatabaseName(db.connection.databaseName());
        list->addTextField(QStringLiteral("incode"), 13);
        list->addTextField(QStringLiteral("barcode"), 30);
        list->addTextField(QStringLiteral("fname"), 30);
        list->addTextField(QStringLiteral("specs"), 12);
        list->addNumberField(QStringLiteral("snprc"));
        list->setDisplayFormat(QStringLiteral("snprc"), QStringLiteral(",0.00"));
        list->setSql(QStringLiteral("select * from goods order by incode"));
        list->setKeyFields({QStringLiteral("incode")});
        // Two rows a page for six goods leave the list only partly read after opening, which is
        // the state the export has to cope with.
        list->setPageSize(2);
        list->open();
        // G5, priced 99, goes; G3, whose price is null, must stay, which leaves five rows.
        list->setFilter(QStringLiteral("snprc <> 99"));
        list->setFiltered(true);
        source = std::make_unique<plat::DataSource>(list.get());
        grid = std::make_unique<plat::DbGrid>();
        grid->setColumns({{QStringLiteral("incode"), QStringLiteral("商品编码"), 69},
                          {QStringLiteral("barcode"), QStringLiteral("商品条码"), 99},
                          {QStringLiteral("fname"), QStringLiteral("商品名称"), 0},
                          {QStringLiteral("specs"), QStringLiteral("规格"), 43},
                          {QStringLiteral("snprc"), QStringLiteral("零售价"), 62}});
        grid->setDataSource(source.get());
        // Moving a section changes only where it is shown: the price, column 4, now stands second,
        // but the columns keep their numbers, so 3 still means specs in the next call.
        grid->horizontalHeader()->moveSection(4, 1);
        grid->setColumnVisible(3, false);
        return list->canFetchMore(); // the export must read the rest itself
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }
    void cleanup()
    {
        // From the grid down to the list, each object goes before the one it points to, and the
        // database is taken down when none of them uses it any more.
        grid.reset();
        source.reset();
        list.reset();
        db.tearDown();
    }

    void workbookReadsBackCellByCell_data() { addDriverRows(); }
    void workbookReadsBackCellByCell()
    {
        if (!open())
            QSKIP("driver not available");
        const QString path = dir->filePath(QStringLiteral("商品.xlsx"));
        // The result counts the goods rows only: five, without the title row.
        QCOMPARE(ExportTable(ExportSource::ofGrid(*grid), path, ExportFormat::Xlsx, QStringLiteral("商品查询结果")), 5);
        const QJsonObject book = runPython(kReadWorkbook, path).object();
        QVERIFY2(!book.isEmpty(), "openpyxl read nothing");
        QCOMPARE(book.value("sheets").toArray().first().toString(), QStringLiteral("商品查询结果"));
        QCOMPARE(book.value("freeze").toString(), QStringLiteral("A2"));
        const QJsonArray rows = book.value("rows").toArray();
        // Codes and bar codes must come back as text, or 00123 would lose its zeros. A null gives
        // an empty cell, while the price 0 of G4 stays a number. The order of the titles shows the
        // moved price, and specs is missing because it is hidden.
        QCOMPARE(rowsOf(rows), QStringList({
                                   "s:商品编码|s:零售价|s:商品条码|s:商品名称",
                                   "s:00123|n:2.5|s:0690000000001|s:可乐",
                                   "s:00124|n:1234.5|s:6901234567892|s:大瓶\"可乐\",1.25L",
                                   "s:G3|-|-|s:无价商品",
                                   "s:G4|n:0|s:123|s:雪碧",
                                   "s:G6|n:10.25|s:000|s:一个名字很长的商品用来看列宽",
                               }));
        for (const QJsonValue &title : rows.at(0).toArray())
            QVERIFY(title.toArray().at(3).toBool()); // bold
        // Starts after the title row. Index 1 is the price, in the order shown, and within a cell
        // 2 is the number format and 3 the bold flag.
        for (int r = 1; r < rows.size(); ++r) {
            const QJsonArray price = rows.at(r).toArray().at(1).toArray();
            // Only cells with a price are checked for the format, so the null price of G3 is
            // passed over.
            if (!price.at(0).isNull())
                QCOMPARE(price.at(2).toString(), QStringLiteral("#,##0.00"));
            QVERIFY(!rows.at(r).toArray().at(0).toArray().at(3).toBool());
        }
        // Each column as wide as its widest value (a Chinese character counts two).
        const QJsonObject widths = book.value("widths").toObject();
        // The minimums come from the data: four Chinese characters in the title of A make 8, the
        // 13 digits of a bar code make 13, and the 14 characters of the long name in D make 28.
        QVERIFY2(widths.value("A").toDouble() >= 8, qPrintable(QString::number(widths.value("A").toDouble())));
        QVERIFY2(widths.value("C").toDouble() >= 13, qPrintable(QString::number(widths.value("C").toDouble())));
        QVERIFY2(widths.value("D").toDouble() >= 28, qPrintable(QString::number(widths.value("D").toDouble())));
        // The temporary file became the target.
        QCOMPARE(folderEntries(dir->path()), QStringList{QStringLiteral("商品.xlsx")});
        // The grid's list now holds the whole result.
        QVERIFY(!list->canFetchMore());
    }

    void csvReadsBack_data() { addDriverRows(); }
    void csvReadsBack()
    {
        if (!open())
            QSKIP("driver not available");
        const QString path = dir->filePath(QStringLiteral("商品.csv"));
        QCOMPARE(ExportTable(ExportSource::ofGrid(*grid), path, ExportFormat::Csv, QString()), 5);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The mark at the start lets spreadsheet programs recognise the file as UTF-8.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // The price is written with the two decimals of its display format. The line break in
        // front shows that the title line ends in the same way.
        QVERIFY(bytes.contains("\r\n00123,2.50,0690000000001,可乐\r\n"));
        // A cell with quotes or commas is quoted as a whole and its inner quotes are doubled;
        // otherwise the comma in the name would start a new cell.
        QVERIFY(bytes.contains("\"大瓶\"\"可乐\"\",1.25L\""));
        const QJsonArray rows = runPython(kReadCsv, path).array();
        QStringList read;
        for (const QJsonValue &row : rows) {
            QStringList cells;
            for (const QJsonValue &cell : row.toArray())
                cells << cell.toString();
            read << cells.join(QLatin1Char('|'));
        }
        // 1234.5 becomes 1234.50 without the thousands separator that the display format asks for.
        // The null bar code and price of G3 are simply empty, while the zero price of G4 is
        // written as 0.00.
        QCOMPARE(read, QStringList({"商品编码|零售价|商品条码|商品名称", "00123|2.50|0690000000001|可乐",
                                    "00124|1234.50|6901234567892|大瓶\"可乐\",1.25L", "G3|||无价商品", "G4|0.00|123|雪碧",
                                    "G6|10.25|000|一个名字很长的商品用来看列宽"}));
    }

    // Cancelled at the first progress report, and at the last: the target stays as it was.
    void cancelledLeavesTheTargetAsItWas_data() { addDriverRows(); }
    // An existing file with known content stands at the target, so both an early overwrite and a
    // deletion would show. The four exports use the same grid; after the first one that reads to
    // the end, the list may already be complete.
    void cancelledLeavesTheTargetAsItWas()
    {
        if (!open())
            QSKIP("driver not available");
        for (const ExportFormat format : {ExportFormat::Xlsx, ExportFormat::Csv}) {
            const QString path = dir->filePath(format == ExportFormat::Xlsx ? QStringLiteral("t.xlsx") : QStringLiteral("t.csv"));
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the file as it was");
            old.close();
            for (const bool atEnd : {false, true}) {
                int calls = 0;
                // Returning false from the progress report cancels. With atEnd false the first
                // report does so; with atEnd true the export goes on while done is below total and
                // is stopped only when all rows are done, just before the target would be
                // replaced.
                const int written = ExportTable(ExportSource::ofGrid(*grid), path, format, QString(),
                                                [&](int done, int total) { ++calls; return atEnd ? done < total : false; });
                QCOMPARE(written, -1);
                QVERIFY(calls > 0);
                QVERIFY(old.open(QIODevice::ReadOnly));
                QCOMPARE(old.readAll(), QByteArray("the file as it was"));
                old.close();
            }
            // Once the old file is removed the folder must be empty; anything still there is a
            // leftover of a cancelled export. It also clears the way for the next format.
            QFile::remove(path);
            QCOMPARE(folderEntries(dir->path()), QStringList());
        }
    }

    // A target that cannot be written: the reason, and nothing left behind.
    void failuresLeaveNothing_data() { addDriverRows(); }
    void failuresLeaveNothing()
    {
        if (!open())
            QSKIP("driver not available");
        // An ordinary file takes the place of a folder, so that nothing can be created in
        // "plain/t.xlsx".
        QFile plain(dir->filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // A folder with the target's own name: a file can be written beside it but cannot take its
        // place, so the failure comes at a later step than in the other case.
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("folder.xlsx")));
        // Only the beginning of each message is given, as the reason after the colon comes from
        // outside this table. The first names the folder, the second the file.
        const struct {
            QString path;
            QString message;
        } cases[] = {{dir->filePath(QStringLiteral("plain/t.xlsx")), QStringLiteral("无法在%1中写入文件：").arg(QDir::toNativeSeparators(dir->filePath(QStringLiteral("plain"))))},
                     {dir->filePath(QStringLiteral("folder.xlsx")), QStringLiteral("无法写入文件%1：").arg(QDir::toNativeSeparators(dir->filePath(QStringLiteral("folder.xlsx"))))}};
        for (const auto &c : cases) {
            try {
                ExportTable(ExportSource::ofGrid(*grid), c.path, ExportFormat::Xlsx, QString());
                QFAIL("no error");
            } catch (const plat::Error &e) {
                QVERIFY2(e.message().startsWith(c.message), qPrintable(e.message()));
            }
        }
        // Only the file made by the test may be left. folder.xlsx is still there too, but
        // folderEntries lists files only.
        QCOMPARE(folderEntries(dir->path()), QStringList{QStringLiteral("plain")});
    }

    void sheetNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("as it is") << "货架A01的商品" << "货架A01的商品";
        // Each refused character is replaced by its own underscore, so the length is kept; the
        // round brackets are allowed and stay.
        QTest::newRow("characters a sheet refuses") << "增加商品(记录数:25)/[1]?*" << "增加商品(记录数_25)__1___";
        // Forty characters are cut to 31, the longest sheet name a workbook may have.
        QTest::newRow("too long") << QString(40, QChar(0x8D27)) << QString(31, QChar(0x8D27));
        QTest::newRow("quotes at the ends") << "'货架'" << "货架";
        // A sheet must have a name, so an empty one is replaced by a default.
        QTest::newRow("empty") << "" << "Sheet1";
    }
    void sheetNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, sheet);
        QCOMPARE(XlsxTableWriter::sheetNameOf(name), sheet);
    }

    // Each display format is checked in two ways: as the format code written into a workbook and
    // as the number of decimals.
    void numberFormats_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("spreadsheet");
        QTest::addColumn<int>("decimals");
        QTest::newRow("two decimals") << ",0.00" << "#,##0.00" << 2;
        QTest::newRow("whole numbers") << ",0" << "#,##0" << 0;
        // A point with no digit after it counts as no decimals and is dropped from the workbook's
        // format.
        QTest::newRow("point without decimals") << ",0." << "#,##0" << 0;
        QTest::newRow("three decimals, no separator") << "0.000" << "0.000" << 3;
        // Text around the number is put in quotes, so that a spreadsheet shows it literally and
        // does not read it as part of the format.
        QTest::newRow("text around") << "¥,0.00元" << "\"¥\"#,##0.00\"元\"" << 2;
        // Without a format the decimals are -1, which keeps "not set" apart from 0, whole numbers.
        QTest::newRow("none") << "" << "" << -1;
    }
    void numberFormats()
    {
        QFETCH(QString, display);
        QFETCH(QString, spreadsheet);
        QFETCH(int, decimals);
        QCOMPARE(SpreadsheetNumberFormat(display), spreadsheet);
        QCOMPARE(FormatDecimals(display), decimals);
    }
};

QTEST_MAIN(TestTableExport)
#include "tst_table_export.moc"
