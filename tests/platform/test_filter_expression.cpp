// The filter syntax of data lists, tested as text against one row of values.

#include "platform/error.h"
#include "platform/filter_expression.h"

#include <QHash>
#include <QTest>

using plat::FilterExpression;
using plat::FilterOperand;

// Checks a filter's life in two separate steps: parsing text into a FilterExpression, then either
// testing it against a row or wording it for the user. Parsing sees no row, so bad syntax fails
// there, while an unknown field fails only once matches() asks for its value. The row reaches the
// filter solely through the static lookup() callback, which answers from a constant table, so the
// tests share no changing state and can run in any order. Each data-driven test takes its cases
// from the _data function of the same name.
class FilterExpressionTest : public QObject {
    Q_OBJECT

private:
    // One shelf row: text fields and a number field, one of them empty.
    static FilterOperand lookup(const QString &field)
    {
        // The keys must be lower case because the name asked for is lowered before the search. The
        // second member is true for number fields; remark and qty hold a null QVariant, giving one
        // empty text field and one empty number field.
        static const QHash<QString, FilterOperand> row = {
            {QStringLiteral("shelfcode"), {QStringLiteral("A01"), false}},
            {QStringLiteral("shelfname"), {QStringLiteral("Apple stand"), false}},
            {QStringLiteral("grpno"), {QStringLiteral("01"), false}},
            {QStringLiteral("remark"), {QVariant(), false}},
            {QStringLiteral("price"), {12.5, true}},
            {QStringLiteral("qty"), {QVariant(), true}},
            {QStringLiteral("shelf type"), {QStringLiteral("wall"), false}},
        };
        const auto it = row.constFind(field.toLower());
        // Throwing, rather than returning an empty operand, keeps a misspelt field from passing as
        // an empty one; unknownFieldRaisesWhenTested relies on it.
        if (it == row.constEnd())
            throw plat::Error(QStringLiteral("Field '%1' not found").arg(field));
        return *it;
    }

private slots:
    void matches_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty shows all") << "" << true;
        QTest::newRow("blank shows all") << "   " << true;
        QTest::newRow("equal, blind to case") << "ShelfCode = 'a01'" << true;
        QTest::newRow("field name blind to case") << "SHELFCODE='A01'" << true;
        QTest::newRow("double quotes") << "ShelfCode = \"A01\"" << true;
        QTest::newRow("not equal") << "ShelfCode <> 'A01'" << false;
        QTest::newRow("begins with") << "ShelfName = 'app*'" << true;
        QTest::newRow("begins with, other start") << "ShelfName = 'stand*'" << false;
        QTest::newRow("not begins with") << "ShelfName <> 'b*'" << true;
        QTest::newRow("star alone: anything") << "ShelfName = '*'" << true;
        QTest::newRow("whole value needed without star") << "ShelfName = 'apple'" << false;
        // Order ignores case too: by character code 'A' sorts before 'a', so a case-sensitive
        // comparison would make 'A01' > 'a00' false.
        QTest::newRow("text order") << "ShelfCode > 'a00' and ShelfCode <= 'A01'" << true;
        QTest::newRow("text order fails") << "ShelfCode < 'A01'" << false;
        QTest::newRow("number equal") << "Price = 12.5" << true;
        // As text, "12.5" would sort after "100" and the row would fail.
        QTest::newRow("number order, not text order") << "Price < 100" << true;
        QTest::newRow("number >=") << "Price >= 12.5" << true;
        // The field's kind decides here: as text, "12.5" and "12.50" differ.
        QTest::newRow("number as text on a number field") << "Price = '12.50'" << true;
        // Here the unquoted literal decides: the stored text "01" equals 1 only when both are
        // compared as numbers.
        QTest::newRow("number on a text field") << "GrpNo = 1" << true;
        // An empty number is not zero, so = gives false and <> in the next row gives true.
        QTest::newRow("empty number unequal") << "Qty = 0" << false;
        QTest::newRow("empty number <>") << "Qty <> 0" << true;
        QTest::newRow("empty text is empty") << "Remark = ''" << true;
        QTest::newRow("negative number") << "Price > -3" << true;
        // Read as (false and false) or true, this is true; grouping the "or" first would give
        // false and (false or true), which is false, as the next row shows with explicit
        // parentheses.
        QTest::newRow("and binds tighter than or") << "ShelfCode = 'X' and GrpNo = 'X' or Price = 12.5" << true;
        QTest::newRow("parentheses") << "ShelfCode = 'X' and (GrpNo = 'X' or Price = 12.5)" << false;
        QTest::newRow("not") << "not ShelfCode = 'X'" << true;
        QTest::newRow("not with parentheses") << "NOT (ShelfCode = 'A01' AND Price = 12.5)" << false;
        QTest::newRow("bracketed name") << "[Shelf Type] = 'WALL'" << true;
        // The doubled quote stands for one quote inside the text; were it to end the text, the
        // rest would be left over as a syntax error.
        QTest::newRow("doubled quote") << "ShelfName <> 'it''s'" << true;
    }

    void matches()
    {
        QFETCH(QString, expression);
        QFETCH(bool, expected);
        const FilterExpression filter = FilterExpression::parse(expression);
        QCOMPARE(filter.matches(&FilterExpressionTest::lookup), expected);
    }

    void malformedRaises_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("no operator") << "ShelfCode 'A'";
        QTest::newRow("no value") << "ShelfCode =";
        QTest::newRow("unterminated text") << "ShelfCode = 'A";
        QTest::newRow("open parenthesis") << "(ShelfCode = 'A'";
        QTest::newRow("trailing word") << "ShelfCode = 'A' GrpNo";
        QTest::newRow("dangling and") << "ShelfCode = 'A' and";
        // The right side must be a literal, so a bare field name there is refused.
        QTest::newRow("field against field") << "ShelfCode = GrpNo";
        QTest::newRow("unknown character") << "ShelfCode ~ 'A'";
        QTest::newRow("bad number") << "Price = 1.2.3";
    }

    void malformedRaises()
    {
        QFETCH(QString, expression);
        try {
            FilterExpression::parse(expression);
            QFAIL("no error raised");
        } catch (const plat::Error &e) {
            // Only the start of the message is fixed, leaving the detail after it free to vary.
            QVERIFY2(e.message().startsWith(QStringLiteral("Malformed filter expression")), qPrintable(e.message()));
        }
    }

    void unknownFieldRaisesWhenTested()
    {
        // The unknown field stands first and the second comparison is false for this row, so no
        // true result can hide the error. fieldNames() keeps the order and the spelling of the
        // expression.
        const FilterExpression filter = FilterExpression::parse(QStringLiteral("Nothing = 'A' or shelfcode = 'x'"));
        QCOMPARE(filter.fieldNames(), (QStringList{QStringLiteral("Nothing"), QStringLiteral("shelfcode")}));
        QVERIFY_THROWS_EXCEPTION(plat::Error, filter.matches(&FilterExpressionTest::lookup));
    }

    void inWords_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("words");
        QTest::newRow("empty") << "  " << "";
        QTest::newRow("number") << "snprc > 10.5" << "零售价 大于 10.5";
        QTest::newRow("text, every operator")
            << "ShelfCode = 'A' and ShelfCode <> 'B' and ShelfCode < 'C' and ShelfCode <= 'D' and ShelfCode >= 'E'"
            << "货架编号 等于 “A” 并且 货架编号 不等于 “B” 并且 货架编号 小于 “C” 并且 货架编号 小于或等于 “D” 并且 货架编号 大于或等于 “E”";
        QTest::newRow("begins with") << "[fname] = 'Cola*' or fname <> 'X*'" << "商品名称 以“Cola”开头 或者 商品名称 不以“X”开头";
        // The "or" sits under an "and", so dropping the brackets would change the meaning; in the
        // next row "and" binds tighter anyway and none are written.
        QTest::newRow("grouping kept") << "(snprc < 1 or snprc > 9) and fname = 'a'"
                                       << "（零售价 小于 1 或者 零售价 大于 9） 并且 商品名称 等于 “a”";
        QTest::newRow("no needless brackets") << "snprc < 1 or snprc > 9 and fname = 'a'"
                                              << "零售价 小于 1 或者 零售价 大于 9 并且 商品名称 等于 “a”";
        QTest::newRow("not") << "not (fname = 'a' and snprc = 2)" << "并非（商品名称 等于 “a” 并且 零售价 等于 2）";
        QTest::newRow("a field without a caption keeps its name") << "Other = ''" << "Other 等于 “”";
    }

    void inWords()
    {
        QFETCH(QString, expression);
        QFETCH(QString, words);
        // A field missing here yields an empty caption, which makes inWords() fall back to the
        // name as written, as with Other.
        const QHash<QString, QString> captions = {{"shelfcode", "货架编号"}, {"snprc", "零售价"}, {"fname", "商品名称"}};
        QCOMPARE(FilterExpression::parse(expression).inWords([&](const QString &f) { return captions.value(f.toLower()); }),
                 words);
    }
};

QTEST_GUILESS_MAIN(FilterExpressionTest)
#include "test_filter_expression.moc"
