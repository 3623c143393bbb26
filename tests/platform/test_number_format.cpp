// Number display formats, as number fields show their values: thousands, decimals, rounding
// as a person reads the number, signs.

#include "platform/number_format.h"

#include <QTest>

// Runs plat::formatNumber over a table of formats and values and compares the exact text it
// returns. Qt Test calls formatNumber_data first, then formatNumber once for each row, so a new
// case needs only a new row. The cells of a row must follow the order of the columns: format,
// value, shown.
class NumberFormatTest : public QObject {
    Q_OBJECT

private slots:
    void formatNumber_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0 decimals") << ",0" << 1234.5 << "1,235";
        QTest::newRow("2 decimals") << ",0.00" << 1234.5 << "1,234.50";
        QTest::newRow("3 decimals") << ",0.000" << 1234.5 << "1,234.500";
        QTest::newRow("point, no decimals") << ",0." << 1234.5 << "1,235";
        QTest::newRow("millions") << ",0.00" << 1234567.891 << "1,234,567.89";
        QTest::newRow("below a thousand") << ",0.00" << 999.994 << "999.99";
        QTest::newRow("rounding carries") << ",0" << 999.5 << "1,000";
        // The double nearest to 1.005 lies slightly below it, so rounding the stored value would
        // give 1.00. The row expects 1.01, from the digits as written.
        QTest::newRow("half rounds up as written") << ",0.00" << 1.005 << "1.01";
        QTest::newRow("negative") << ",0.00" << -1234.567 << "-1,234.57";
        // -0.001 becomes zero at two decimals, so the sign depends on the rounded result, not on
        // the value passed in.
        QTest::newRow("negative zero shows no sign") << ",0.00" << -0.001 << "0.00";
        QTest::newRow("zero") << ",0" << 0.0 << "0";
        QTest::newRow("no thousands") << "0.00" << 1234.5 << "1234.50";
        QTest::newRow("optional decimals") << ",0.0#" << 2.5 << "2.5";
        QTest::newRow("plain") << "" << 12.5 << "12.5";
        QTest::newRow("text around the number") << "¥,0.00元" << 1234.5 << "¥1,234.50元";
        QTest::newRow("fewest whole digits") << "000" << 7.0 << "007";
        QTest::newRow("no whole digit asked for") << ".00" << 0.5 << ".50";
        QTest::newRow("carry into a new thousands group") << ",0.00" << 999999.996 << "1,000,000.00";
    }

    void formatNumber()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QCOMPARE(plat::formatNumber(value, format), shown);
    }
};

QTEST_GUILESS_MAIN(NumberFormatTest)
#include "test_number_format.moc"
