// Widths summed from characters' advances, as grids use them to fit columns and to skip eliding:
// never narrower than the text laid out, by more than the two pixels the grids leave, in the
// grids' own font and others, and forgotten when the font changes.

#include "platform/text_widths.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>

using plat::TextWidths;

// Compares the width TextWidths sums for a text with the width QFontMetrics gives it, and checks
// that the sum follows the font asked for. The first test takes each text through three fonts with
// one TextWidths object, so it changes fonts as well. The second goes from a small size to a large
// one and back. QTEST_MAIN supplies the QApplication that fonts need.
class TextWidthsTest : public QObject {
    Q_OBJECT

private slots:
    void neverNarrowerThanTheLaidOutText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("digits") << QStringLiteral("1300000000310");
        QTest::newRow("wide latin") << QStringLiteral("WWWWMMMMWWWWMM");
        QTest::newRow("kerning pairs") << QStringLiteral("AVAVAVToTaWAYA Tr.Vo,");
        QTest::newRow("ligature candidates") << QStringLiteral("office fifty ffl");
        QTest::newRow("han") << QStringLiteral("农夫山泉纯净水1.5L");
        QTest::newRow("full-width forms") << QStringLiteral("１２００＊６００＊２０００");
        QTest::newRow("combining mark") << QStringLiteral("Cafe\u0301 creme\u0300");
        QTest::newRow("outside the basic plane") << QStringLiteral("\U0001F6D2 cart");
        QTest::newRow("tab") << QStringLiteral("a\tb");
        QTest::newRow("empty") << QString();
    }

    void neverNarrowerThanTheLaidOutText()
    {
        QFETCH(QString, text);
        TextWidths widths;
        QFont grid;
        grid.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei")});
        grid.setPixelSize(12);
        QFont bold = grid;
        bold.setBold(true);
        bold.setPixelSize(17);
        for (const QFont &font : {grid, bold, QApplication::font()}) {
            const int laidOut = QFontMetrics(font).horizontalAdvance(text);
            const int summed = widths.width(font, text);
            QVERIFY2(laidOut <= summed + 2, qPrintable(QStringLiteral("%1 laid out, %2 summed").arg(laidOut).arg(summed)));
            // The sum may exceed the layout by one pixel for each UTF-16 unit plus two, so the 13
            // digits may come out up to 15 pixels wider, and an empty text up to two.
            QVERIFY2(summed <= laidOut + text.size() + 2, qPrintable(QStringLiteral("%1 laid out, %2 summed").arg(laidOut).arg(summed)));
        }
    }

    void aNewFontIsMeasuredAnew()
    {
        TextWidths widths;
        QFont small = QApplication::font();
        small.setPixelSize(10);
        QFont large = small;
        large.setPixelSize(30);
        const QString text = QStringLiteral("货架A01");
        const int inSmall = widths.width(small, text);
        // Three times the pixel size gives about three times the width; asking for more than
        // double leaves room for rounding and hinting.
        QVERIFY(widths.width(large, text) > 2 * inSmall);
        // Back to the first font: widths kept from the large one would show here.
        QCOMPARE(widths.width(small, text), inSmall);
    }
};

QTEST_MAIN(TextWidthsTest)
#include "test_text_widths.moc"
