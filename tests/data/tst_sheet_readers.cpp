// Reading goods lists: what spreadsheets copy and save, and the awkward inputs shop staff
// bring (blank lines, a byte-order mark, a GBK file, codes with blanks, quoted cells with tabs
// and line breaks, a very long line, many lines, binary files, workbooks that are no
// workbook, a zip bomb, a workbook without a sheet); then how the codes' column and a header
// row are recognised. No database: the readers and the list are plain classes.

#include "common/sheet_file.h"
#include "common/text_sheet_reader.h"
#include "common/xlsx_sheet_reader.h"
#include "common/xlsx_table_writer.h"
#include "platform/error.h"
#include "platform/gbk.h"
#include "shelf/goods_list.h"
#include "zip_parts.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace vorbel;
using testing_support::workbookOf;
using testing_support::workbookXml;
using testing_support::zipOf;

namespace {

// The source picks the way in: pasted text goes straight to the text reader, while the other two
// are written to a real file and read by ReadSheetFile from its path, so the name's ending
// matters.
enum class Source { Paste, CsvFile, XlsxFile };

// Rows as "line:cell|cell".
QStringList shown(const SheetRows &rows)
{
    QStringList out;
    for (const SheetRow &r : rows)
        out << QString::number(r.line) + QLatin1Char(':') + r.cells.join(QLatin1Char('|'));
    return out;
}

QByteArray manyLines(int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += "N" + QByteArray::number(i).rightJustified(6, '0') + "\r\n";
    return text;
}

// Only the limit on unpacked bytes is lowered, to 1 MB, so the zip bomb case needs just 2 MB of
// data to pass it.
SheetLimits smallInflation()
{
    SheetLimits limits;
    limits.maxInflatedBytes = 1024 * 1024;
    return limits;
}

} // namespace

// Needed for the data table: QTest keeps the source and the limits of each case in a QVariant.
Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(vorbel::SheetLimits)

class TestSheetReaders : public QObject {
    Q_OBJECT

private slots:
    // Each case expects either rows or an error. The error column holds only the beginning of the
    // message, because what follows it may be detail that the test does not fix.
    void awkwardInputs_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<SheetLimits>("limits");
        QTest::addColumn<QStringList>("rows");  // when read
        QTest::addColumn<QString>("error");     // the message's beginning, when refused
        const SheetLimits normal;

        QTest::newRow("empty clipboard") << Source::Paste << QByteArray() << normal << QStringList() << "";
        QTest::newRow("blank lines") << Source::Paste << QByteArray("\r\n\r\nG1\r\n  \r\n\tG2\r\n\r\n") << normal
                                     << QStringList{"3:G1", "5:G2"} << "";
        QTest::newRow("spreadsheet copy") << Source::Paste << QByteArray("商品编码\t名称\r\nG1\t可乐\r\nG2\t雪碧\r\n")
                                          << normal << QStringList{"1:商品编码|名称", "2:G1|可乐", "3:G2|雪碧"} << "";
        // The mark must not stick to the first cell, or the title there would no longer equal the
        // word that names the codes' column.
        QTest::newRow("byte-order mark") << Source::CsvFile << QByteArray("\xEF\xBB\xBF商品编码\r\nG1\r\n") << normal
                                         << QStringList{"1:商品编码", "2:G1"} << "";
        // The same text in another encoding must give the same kind of rows; nothing but the bytes
        // tells the reader that this is not UTF-8.
        QTest::newRow("GBK file") << Source::CsvFile << plat::gbk::fromUnicode(QStringLiteral("条码,名称\r\n6901,可乐\r\n"))
                                  << normal << QStringList{"1:条码|名称", "2:6901|可乐"} << "";
        // Semicolons separate the cells here and lines end in a bare line feed, so neither the
        // comma nor the carriage return can be taken for granted.
        QTest::newRow("UTF-8 without mark") << Source::CsvFile << QByteArray("条码;名称\n6901;可乐\n") << normal
                                            << QStringList{"1:条码|名称", "2:6901|可乐"} << "";
        {
            // The mark announces little-endian units, and the text is appended as it lies in
            // memory, two bytes a unit, so the two agree on a little-endian machine.
            QByteArray utf16("\xFF\xFE");
            const QString text = QStringLiteral("条码\t名称\r\n6901\t可乐\r\n");
            utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
            QTest::newRow("Unicode text (UTF-16)") << Source::CsvFile << utf16 << normal
                                                   << QStringList{"1:条码|名称", "2:6901|可乐"} << "";
        }
        // Blanks around a code are cut off, the ordinary ones and the full-width U+3000 that
        // surrounds G2 as three UTF-8 bytes.
        QTest::newRow("codes with blanks") << Source::Paste << QByteArray(" G1 \t\xE3\x80\x80G2\xE3\x80\x80\r\n") << normal
                                           << QStringList{"1:G1|G2"} << "";
        QTest::newRow("quoted cells with tabs and line breaks")
            << Source::Paste << QByteArray("\"G1\t\"\t\"可\n乐\"\r\n\"G\"\"2\"\tx\r\n") << normal
            << QStringList{"1:G1|可\n乐", "3:G\"2|x"} << "";
        QTest::newRow("a quote that never ends") << Source::Paste << QByteArray("G0\r\n\"G1\r\nG2\r\n") << normal
                                                 << QStringList() << "第2行的引号没有结束";
        QTest::newRow("40,000-character line") << Source::Paste << QByteArray(40000, 'G') << normal
                                               << QStringList{"1:" + QString(40000, QLatin1Char('G'))} << "";
        // 300 tabs put G1 in the 301st cell, past the 256 allowed; empty cells count towards the
        // limit.
        QTest::newRow("more columns than a list has") << Source::Paste << QByteArray(300, '\t') + "G1" << normal
                                                      << QStringList() << "第1行超过256列，不是一份商品清单";
        // One line more than the limit is enough to refuse the file, and nothing is cut off
        // silently. linesUpToTheLimit checks the other side of the same boundary.
        QTest::newRow("more lines than the limit") << Source::CsvFile << manyLines(100001) << normal << QStringList()
                                                   << "超过100000行，请分批导入";
        // The length is given because the data contains zero bytes, at which a plain literal would
        // end.
        QTest::newRow("binary file named .csv") << Source::CsvFile << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)
                                                << normal << QStringList()
                                                << "内容不是文本（可能是二进制文件），读不出商品编码或条码";
        // No zero byte here: eight control characters against two letters must be enough to show
        // that this is not text.
        QTest::newRow("control characters") << Source::CsvFile << QByteArray("\x01\x02\x03\x04G1\x05\x06\x07\x08") << normal
                                            << QStringList() << "内容不是文本";
        // The name's ending decides which reader is used, so a workbook called .csv goes to the
        // text reader and is refused there, not quietly read as a workbook.
        QTest::newRow("workbook renamed .csv") << Source::CsvFile << workbookOf("<row r=\"1\"><c t=\"inlineStr\"><is><t>G1</t></is></c></row>")
                                               << normal << QStringList() << "内容不是文本";

        // Cells go by their reference, so the missing B1 leaves an empty cell between A1 and C1.
        // Shared text 2 joins its two runs into G1 and leaves out the phonetic part. The exponent
        // form 6.9012345678920E+12 becomes the plain 6901234567892, as a bar code must. In row 4
        // the inline text is trimmed, the boolean reads TRUE, and the formula cell gives its
        // stored value x, not the formula. Row 5 holds only a blank and is dropped.
        QTest::newRow("workbook") << Source::XlsxFile
                                  << workbookOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c></row>"
                                                "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\"><v>42</v></c>"
                                                "<c r=\"C2\"><v>6.9012345678920E+12</v></c></row>"
                                                "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t> G2 </t></is></c>"
                                                "<c r=\"B4\" t=\"b\"><v>1</v></c><c r=\"C4\" t=\"str\"><f>A4</f><v>x</v></c></row>"
                                                "<row r=\"5\"><c r=\"A5\" t=\"s\"><v>3</v></c></row>",
                                                "<si><t>商品编码</t></si><si><t>条码</t></si>"
                                                "<si><r><t>G</t></r><r><t>1</t></r><rPh><t>じー</t></rPh></si><si><t> </t></si>")
                                  << normal << QStringList{"1:商品编码||条码", "2:G1|42|6901234567892", "4:G2|TRUE|x"} << "";
        // A row number is used only if it is above the last one; otherwise the row gets the last
        // number plus one. The numbers 3, 3, 1 and none thus become 3, 4, 5 and 6, so no two rows
        // share a line. Cells without a reference are placed in order.
        QTest::newRow("rows out of order") << Source::XlsxFile
                                           << workbookOf("<row r=\"3\"><c t=\"inlineStr\"><is><t>G1</t></is></c></row>"
                                                         "<row r=\"3\"><c t=\"inlineStr\"><is><t>G2</t></is></c></row>"
                                                         "<row r=\"1\"><c t=\"inlineStr\"><is><t>G3</t></is></c></row>"
                                                         "<row><c t=\"inlineStr\"><is><t>G4</t></is></c></row>")
                                           << normal << QStringList{"3:G1", "4:G2", "5:G3", "6:G4"} << "";
        QTest::newRow("workbook not a zip") << Source::XlsxFile << QByteArray("商品编码,条码\r\n") << normal << QStringList()
                                            << "文件不是有效的Excel工作簿（.xlsx）（只能读取.xlsx格式，旧的.xls请另存为.xlsx或.csv）";
        QTest::newRow("old workbook (.xls)") << Source::XlsxFile << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << normal
                                             << QStringList() << "文件不是有效的Excel工作簿（.xlsx）（只能读取.xlsx格式";
        // The first 60 bytes still begin like a zip but lack the rest. The expected text stops at
        // the colon, leaving the reason after it open.
        QTest::newRow("zip cut short") << Source::XlsxFile << workbookOf("<row r=\"1\"/>").left(60) << normal
                                       << QStringList() << "文件不是有效的Excel工作簿（.xlsx）：";
        // The container itself is sound here, so the message can name the part that is absent.
        QTest::newRow("zip without a workbook")
            << Source::XlsxFile << zipOf({{QStringLiteral("readme.txt"), "G1"}}) << normal << QStringList()
            << "文件不是有效的Excel工作簿（.xlsx）：缺少xl/workbook.xml";
        // Both the workbook part and its relations are there, so the reader gets past the check
        // for missing parts and finds an empty list of sheets.
        QTest::newRow("workbook with no sheet")
            << Source::XlsxFile
            << zipOf({{QStringLiteral("xl/workbook.xml"), workbookXml("")},
                      {QStringLiteral("xl/_rels/workbook.xml.rels"), testing_support::kWorkbookRels}})
            << normal << QStringList() << "工作簿中没有工作表";
        // Two megabytes of blanks pack into very little, so the size of the file gives no warning;
        // the limit has to be applied to the unpacked bytes. The 1MB in the message comes from the
        // limit passed in.
        QTest::newRow("zip bomb") << Source::XlsxFile
                                  << workbookOf("<row r=\"1\"><c t=\"inlineStr\"><is><t>G1</t></is></c></row>"
                                                + QByteArray(2 * 1024 * 1024, ' '))
                                  << smallInflation() << QStringList()
                                  << "工作簿的xl/worksheets/sheet1.xml解压后超过1MB，可能已损坏或被恶意制作，不予读取";
        // The workbook has no shared text 7. An empty cell would lose a code without notice, so
        // the file is refused with the row's number.
        QTest::newRow("shared text that is not there") << Source::XlsxFile << workbookOf("<row r=\"3\"><c t=\"s\"><v>7</v></c></row>")
                                                       << normal << QStringList()
                                                       << "文件不是有效的Excel工作簿（.xlsx）：第3行引用了不存在的共享文本";
        QTest::newRow("malformed sheet") << Source::XlsxFile << workbookOf("<row r=\"1\"><c><v>1</c></row>") << normal
                                         << QStringList() << "工作簿的xl/worksheets/sheet1.xml内容有误";
        // XFD is column 16384. The row has a single cell, so the limit must be checked against the
        // position in the reference, not the number of cells.
        QTest::newRow("cell beyond the columns") << Source::XlsxFile << workbookOf("<row r=\"2\"><c r=\"XFD2\"><v>1</v></c></row>")
                                                 << normal << QStringList() << "工作表第2行超过256列，不是一份商品清单";
    }
    void awkwardInputs()
    {
        QFETCH(Source, source);
        QFETCH(QByteArray, input);
        QFETCH(SheetLimits, limits);
        QFETCH(QStringList, rows);
        QFETCH(QString, error);
        QTemporaryDir dir;
        SheetRows read;
        try {
            if (source == Source::Paste) {
                read = TextSheetReader(limits).parse(QString::fromUtf8(input));
            } else {
                const QString path = dir.filePath(source == Source::CsvFile ? QStringLiteral("清单.csv") : QStringLiteral("清单.xlsx"));
                QFile file(path);
                // The file has to be closed before it is read, as the bytes written may still be
                // in its buffer.
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(input);
                file.close();
                read = ReadSheetFile(path, limits);
            }
        } catch (const plat::Error &e) {
            // An error in a case that expects rows fails here and shows the message. When the
            // error was expected, the test returns, since there are no rows to compare.
            QVERIFY2(!error.isEmpty(), qPrintable(e.message()));
            QVERIFY2(e.message().startsWith(error), qPrintable(e.message()));
            return;
        }
        // Reached only if nothing was thrown, so a case that expects an error fails at this point.
        QVERIFY2(error.isEmpty(), "read without an error");
        QCOMPARE(shown(read), rows);
    }

    // As many lines as the limit allows are all read, each with its line number.
    void linesUpToTheLimit()
    {
        // Here the reader is given raw bytes through read and has to find the encoding itself; the
        // pasted cases above go through parse with text already decoded.
        const SheetRows rows = TextSheetReader().read(manyLines(100000));
        QCOMPARE(rows.size(), 100000);
        QCOMPARE(rows.last().line, 100000);
        QCOMPARE(rows.last().cells, QStringList{QStringLiteral("N100000")});
    }

    // A workbook this library writes (inline texts, numbers in a number format) reads back.
    void workbookWrittenHereReadsBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("输出.xlsx"));
        XlsxTableWriter writer;
        // Each column is given as title, whether it holds numbers, and display format.
        writer.begin(path, QStringLiteral("货架"), {{QStringLiteral("商品编码"), false, QString()}, {QStringLiteral("零售价"), true, QStringLiteral(",0.00")}});
        // The code is passed as text, which keeps its leading zeros; as a number it would read
        // back as 123.
        writer.writeRow({QStringLiteral("00123"), 1234.5});
        // A null price leaves no cell behind, so the row reads back as the code alone, without a
        // trailing bar.
        writer.writeRow({QStringLiteral("6901234567892"), QVariant()});
        writer.finish();
        QCOMPARE(shown(ReadSheetFile(path)), QStringList({"1:商品编码|零售价", "2:00123|1234.5", "3:6901234567892"}));
    }

    // Which column holds the codes and whether the first row is a header.
    void codesColumnAndHeader_data()
    {
        QTest::addColumn<QList<QStringList>>("cells");
        QTest::addColumn<QStringList>("found"); // the texts that name goods
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("headerLine");
        // A header line of 0 means that there is no header; line numbers themselves start at 1.
        QTest::newRow("one column") << QList<QStringList>{{"G1"}, {"G2"}} << QStringList{"G1"} << QStringList{"1:G1", "2:G2"} << 0;
        // The title picks the second column although nothing is found by look-up. The last row has
        // no code and is left out.
        QTest::newRow("header names the code") << QList<QStringList>{{"名称", "商品编码"}, {"可乐", "G1"}, {"雪碧", ""}}
                                               << QStringList{} << QStringList{"2:G1"} << 1;
        QTest::newRow("code, else bar code")
            << QList<QStringList>{{"商品编码", "商品条码"}, {"G1", "6901"}, {"", "6902"}} << QStringList{} << QStringList{"2:G1", "3:6902"} << 1;
        QTest::newRow("header in English") << QList<QStringList>{{"Barcode"}, {"6901"}} << QStringList{} << QStringList{"2:6901"} << 1;
        // No title helps here, so the look-up decides: both texts of the second column are found,
        // none of the first.
        QTest::newRow("codes in the second column")
            << QList<QStringList>{{"可乐", "G1"}, {"雪碧", "G2"}} << QStringList{"G1", "G2"} << QStringList{"1:G1", "2:G2"} << 0;
        QTest::newRow("quantities before codes")
            << QList<QStringList>{{"1", "G1"}, {"2", "G2"}, {"1", "G3"}} << QStringList{"G1", "G2", "G3", "1"}
            << QStringList{"1:G1", "2:G2", "3:G3"} << 0;
        // These titles are not recognised as naming a code. The second column wins by its two
        // hits, and its first cell, which is not found, is then taken for a header.
        QTest::newRow("header of other words")
            << QList<QStringList>{{"名称", "货品"}, {"可乐", "G1"}, {"雪碧", "G2"}} << QStringList{"G1", "G2"}
            << QStringList{"2:G1", "3:G2"} << 1;
        // With no hit at all the first column is used and every line kept, so that unknown codes
        // can still be reported. An unknown first line alone does not make a header.
        QTest::newRow("nothing found") << QList<QStringList>{{"X1", "Y"}, {"X2"}} << QStringList{} << QStringList{"1:X1", "2:X2"} << 0;
        QTest::newRow("a lone word is no header") << QList<QStringList>{{"ABC"}} << QStringList{} << QStringList{"1:ABC"} << 0;
    }
    // The list works in two steps: lookupTexts gives the texts to ask the database about, then
    // decide takes the answers and settles the column and the header. Lines and headerLine are
    // read only after that.
    void codesColumnAndHeader()
    {
        QFETCH(QList<QStringList>, cells);
        QFETCH(QStringList, found);
        QFETCH(QStringList, lines);
        QFETCH(int, headerLine);
        SheetRows rows;
        for (int i = 0; i < cells.size(); ++i)
            rows.append({i + 1, cells.at(i)});
        GoodsList list(rows);
        const QSet<QString> names(found.begin(), found.end());
        // The look-up is asked only for texts that could be codes, each once.
        const QStringList asked = list.lookupTexts(30, [](const QString &t) { return t.toCaseFolded(); });
        // A set drops duplicates, so equal sizes prove that no text is asked for twice.
        QCOMPARE(QSet<QString>(asked.begin(), asked.end()).size(), asked.size());
        // A text that names goods must be among those asked for, or decide could not know it; when
        // a title already names the column, this is not required.
        for (const QString &f : found)
            QVERIFY2(asked.contains(f) || list.hasNamedColumn(), qPrintable(f));
        list.decide([&](const QString &t) { return names.contains(t); });
        QStringList got;
        for (const GoodsListLine &l : list.lines())
            got << QString::number(l.line) + QLatin1Char(':') + l.text;
        QCOMPARE(got, lines);
        QCOMPARE(list.headerLine(), headerLine);
    }
};

QTEST_MAIN(TestSheetReaders)
#include "tst_sheet_readers.moc"
