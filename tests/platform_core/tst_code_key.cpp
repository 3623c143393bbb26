// The same code as the database compares it: blind to case, trailing blanks of a fixed-width
// value left out, nothing else.

#include "platform/code_key.h"

#include <QTest>

// Holds plat::sameCode and plat::codeKey to one table of code pairs, each with the answer expected
// of both. The rows marked false fix which differences must still count.
class CodeKeyTest : public QObject {
    Q_OBJECT

private slots:
    void sameCode_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("equal") << "A01" << "A01" << true;
        QTest::newRow("case") << "a01" << "A01" << true;
        QTest::newRow("trailing blanks (a padded value)") << "A01   " << "a01" << true;
        QTest::newRow("leading blank") << " A01" << "A01" << false;
        QTest::newRow("inner blank") << "A 01" << "A01" << false;
        QTest::newRow("other code") << "A01" << "A02" << false;
        QTest::newRow("prefix") << "A0" << "A01" << false;
        QTest::newRow("full-width letters, case") << "ＡＢ" << "ａｂ" << true;
        QTest::newRow("full-width blank is no padding") << "A01　" << "A01" << false;
        QTest::newRow("Chinese") << "货架一" << "货架一 " << true;
        QTest::newRow("empty and blanks") << "" << "   " << true;
        // Capital Σ and final ς both fold to σ, while lower-casing leaves ς as it is and could
        // keep the two words apart.
        QTest::newRow("final sigma: folded, not lower-cased") << "ΟΔΟΣ" << "οδος" << true;
    }
    void sameCode()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(plat::sameCode(a, b), same);
        // Keys must be equal exactly when the codes are the same, so that comparing keys can stand
        // in for sameCode.
        QCOMPARE(plat::codeKey(a) == plat::codeKey(b), same);
    }
};

QTEST_GUILESS_MAIN(CodeKeyTest)
#include "tst_code_key.moc"
