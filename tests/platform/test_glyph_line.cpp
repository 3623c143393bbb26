// Plain texts drawn glyph by glyph: which texts are plain, that they land where drawText puts
// them (left, right and centred, on the same line), and that a cut one fits its room.

#include "platform/glyph_line.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

using plat::GlyphLine;

namespace {

// Families are tried in the order given, so the font drawn depends on what the machine has. The
// tests therefore compare one drawing or width with another and expect no fixed pixel values.
QFont gridFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei")});
    // A size in pixels does not follow the resolution of the device. The width test replaces it
    // with a point size for that reason.
    font.setPixelSize(14);
    return font;
}

// Where the ink of a picture lies.
QRect inkOf(const QImage &image)
{
    // Starts null, and uniting a null rectangle with another gives the other, so the first dark
    // pixel sets the bounds. A picture with no ink returns an empty rectangle. Pixels at grey 128
    // or lighter, such as faint smoothed edges, do not count.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

QImage blank()
{
    // Larger than the room used in the drawing test (x 10 to 229, y 4 to 33), so ink that strays
    // out of the room still shows up in inkOf. A new QImage holds undefined pixels, hence the
    // fill.
    QImage image(240, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

class GlyphLineTest : public QObject {
    Q_OBJECT

private slots:
    void plainTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("plain");
        QTest::newRow("code") << QStringLiteral("1300000000310") << true;
        QTest::newRow("name with a size") << QStringLiteral("农夫山泉纯净水1.5L") << true;
        QTest::newRow("price") << QStringLiteral("1,234.50") << true;
        QTest::newRow("full-width forms") << QStringLiteral("１２００＊６００＊２０００") << true;
        QTest::newRow("units and yen") << QStringLiteral("500㎖ ￥12 ℃") << true;
        QTest::newRow("cut") << QStringLiteral("农夫山泉…") << true;
        QTest::newRow("empty") << QString() << true;
        // The mark joins the letter before it, so five characters of the string make four visible
        // ones and one glyph per character no longer holds.
        QTest::newRow("combining mark") << QStringLiteral("Cafe\u0301") << false;
        // One character here takes two QChars, a surrogate pair, and neither half has a glyph of
        // its own.
        QTest::newRow("outside the basic plane") << QStringLiteral("\U0001F6D2 cart") << false;
        QTest::newRow("tab") << QStringLiteral("a\tb") << false;
        // These letters change shape with their neighbours and run from right to left.
        QTest::newRow("joining script") << QStringLiteral("سلام") << false;
        QTest::newRow("soft hyphen") << QStringLiteral("co\u00ADde") << false;
        QTest::newRow("zero-width joiner") << QStringLiteral("a\u200Db") << false;
    }

    void plainTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, plain);
        GlyphLine line;
        QImage image = blank();
        QCOMPARE(line.isPlain(gridFont(), &image, text), plain);
    }

    void fontsThatChangeTheLineAreNotPlain_data()
    {
        QTest::addColumn<QFont>("font");
        // Each font differs from gridFont() in one property only, so a failing row names the
        // property that was let through.
        QFont spaced = gridFont();
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        QFont underlined = gridFont();
        underlined.setUnderline(true);
        QFont capitals = gridFont();
        capitals.setCapitalization(QFont::AllUppercase);
        QTest::newRow("letter spacing") << spaced;
        QTest::newRow("underline") << underlined;
        QTest::newRow("capitals") << capitals;
    }

    void fontsThatChangeTheLineAreNotPlain()
    {
        QFETCH(QFont, font);
        GlyphLine line;
        QImage image = blank();
        QVERIFY(!line.isPlain(font, &image, QStringLiteral("abc")));
        // Asked of the same line object that has just refused the other font: the refusal must not
        // stick to the line or to the text.
        QVERIFY(line.isPlain(gridFont(), &image, QStringLiteral("abc"))); // another font: looked up anew
    }

    void eachFontAndResolutionKeepsItsOwnWidths()
    {
        // What is looked up is shared by every line; a line in another font, or on a device of
        // another resolution, must not find the widths of the first.
        const QString text = QStringLiteral("农夫山泉纯净水1.5L");
        QFont pointSized = gridFont();
        // Setting a point size drops the pixel size, and the width now follows the device too: 10
        // points are about 13.3 pixels at 96 dots per inch and about 26.7 at 192.
        pointSized.setPointSize(10);
        QFont larger = pointSized;
        larger.setPointSize(20);
        QImage screen = blank();
        QImage fine = blank();
        fine.setDotsPerMeterX(screen.dotsPerMeterX() * 2);
        fine.setDotsPerMeterY(screen.dotsPerMeterY() * 2);
        GlyphLine first, second;
        // width() takes no font or device, so isPlain() has to come first: it tells the line which
        // ones to measure with.
        QVERIFY(first.isPlain(pointSized, &screen, text));
        const qreal width = first.width(text);
        QVERIFY(width > 0);
        QVERIFY(second.isPlain(larger, &screen, text));
        // Twice the point size should give about twice the width. The limit is 1.8 because
        // advances may be rounded to whole pixels at each size.
        QVERIFY2(second.width(text) > width * 1.8, qPrintable(QString::number(second.width(text))));
        // The font of the first line on the finer device: only the resolution differs from the
        // first measurement, so a lookup by font alone would give the old width.
        QVERIFY(second.isPlain(pointSized, &fine, text));
        QVERIFY2(second.width(text) > width * 1.8, qPrintable(QString::number(second.width(text))));
        QVERIFY(first.isPlain(pointSized, &screen, text));
        // Compared exactly, because the same font and device must give the same widths again after
        // others were looked up in between.
        QCOMPARE(first.width(text), width);
        // A line with no earlier font of its own gets its widths from what is shared, which by now
        // holds three combinations.
        GlyphLine fresh;
        QVERIFY(fresh.isPlain(pointSized, &screen, text));
        QCOMPARE(fresh.width(text), width);
    }

    void drawnWhereDrawTextDrawsIt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        const int v = int(Qt::AlignVCenter);
        QTest::newRow("code, left") << QStringLiteral("1300000000310") << (int(Qt::AlignLeft) | v);
        QTest::newRow("price, right") << QStringLiteral("1,234.50") << (int(Qt::AlignRight) | v);
        QTest::newRow("name, left") << QStringLiteral("农夫山泉纯净水1.5L") << (int(Qt::AlignLeft) | v);
        QTest::newRow("name, centred") << QStringLiteral("康师傅绿茶") << (int(Qt::AlignHCenter) | v);
        QTest::newRow("code, top") << QStringLiteral("A01") << int(Qt::AlignLeft | Qt::AlignTop);
        QTest::newRow("code, bottom") << QStringLiteral("A01") << int(Qt::AlignLeft | Qt::AlignBottom);
    }

    void drawnWhereDrawTextDrawsIt()
    {
        QFETCH(QString, text);
        QFETCH(int, alignment);
        // Both drawings get this same rectangle, which is wider and higher than the texts, so each
        // alignment leaves its own gap.
        const QRect room(10, 4, 220, 30);
        QImage laidOut = blank();
        {
            QPainter p(&laidOut);
            p.setFont(gridFont());
            p.setPen(Qt::black);
            p.drawText(room, alignment | Qt::TextSingleLine, text);
        }
        QImage glyphs = blank();
        {
            QPainter p(&glyphs);
            // No font is set on this painter. The line draws with the one handed to isPlain().
            p.setPen(Qt::black);
            GlyphLine line;
            QVERIFY(line.isPlain(gridFont(), &glyphs, text));
            line.draw(&p, room, alignment, text);
        }
        const QRect expected = inkOf(laidOut);
        const QRect drawn = inkOf(glyphs);
        // Two blank pictures would have equal ink rectangles and pass the comparison below, so the
        // reference must hold some ink.
        QVERIFY(!expected.isEmpty());
        // Glyph positions may round differently in the two ways of drawing, so each edge may be
        // off by one pixel.
        const auto near = [](int a, int b) { return qAbs(a - b) <= 1; };
        QVERIFY2(near(drawn.left(), expected.left()) && near(drawn.right(), expected.right())
                     && near(drawn.top(), expected.top()) && near(drawn.bottom(), expected.bottom()),
                 qPrintable(QStringLiteral("drawText's ink %1,%2 %3x%4, the glyphs' %5,%6 %7x%8")
                                .arg(expected.x()).arg(expected.y()).arg(expected.width()).arg(expected.height())
                                .arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height())));
    }

    void aCutTextFitsItsRoom_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("name") << QStringLiteral("康师傅蜂蜜柚子茶1.5L");
        QTest::newRow("code") << QStringLiteral("6910000000365");
    }

    void aCutTextFitsItsRoom()
    {
        QFETCH(QString, text);
        GlyphLine line;
        QImage image = blank();
        QVERIFY(line.isPlain(gridFont(), &image, text));
        const qreal whole = line.width(text);
        // A room of exactly the text's width is enough: nothing is cut.
        QCOMPARE(line.elidedRight(text, whole), text);
        // One pixel short, half the width, and a room of 3 pixels, which may be too narrow even
        // for the ellipsis.
        for (qreal room : {whole - 1, whole / 2, qreal(3)}) {
            const QString cut = line.elidedRight(text, room);
            QVERIFY2(cut.endsWith(QChar(0x2026)), qPrintable(cut));
            // A lone ellipsis is allowed to be wider than its room, since nothing shorter is left
            // to show. Otherwise a cut of n characters keeps n - 1 of the text, so text.left(n)
            // with an ellipsis is the next longer candidate, and that one must not fit.
            QVERIFY(line.width(cut) <= room || cut.size() == 1);
            // The longest start that fits: one character more would not.
            if (cut.size() - 1 < text.size())
                QVERIFY(line.width(text.left(cut.size()) + QChar(0x2026)) > room);
            // Without its ellipsis the cut must be an unchanged start of the text.
            QVERIFY(text.startsWith(cut.chopped(1)));
        }
    }
};

QTEST_MAIN(GlyphLineTest)
#include "test_glyph_line.moc"
