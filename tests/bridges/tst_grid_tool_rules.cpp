// The text rules of the grid-tools library: the filter dialog's expressions, which the lists
// must read, and the select tool's statement, whose field list must not change what it does.

#include "platform/error.h"
#include "platform/filter_expression.h"
#include "tools/brenlo/filter_builder.h"
#include "tools/brenlo/select_statement.h"

#include <QTest>

using namespace brenlo;

// QTest stores each cell of a data table as a QVariant, so the list type must be known to the
// meta-type system before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(QList<brenlo::FilterCondition>)

namespace {
// The join says how a row is tied to the rows before it, not to the one after; most cases only
// need the default And.
FilterCondition cond(const QString &field, FilterOperator op, const QString &value, FilterJoin join = FilterJoin::And)
{
    return FilterCondition{field, op, value, join};
}
} // namespace

// Both builders are plain functions from input to text, so each test is a table of inputs and
// exact results. joinsReadTopToBottom goes one step further and evaluates the built text against
// sample rows, because correct-looking text could still be read with another precedence.
class TestGridToolRules : public QObject {
    Q_OBJECT
private slots:
    void filterExpression_data()
    {
        using Op = FilterOperator;
        using J = FilterJoin;
        QTest::addColumn<QList<FilterCondition>>("rows");
        QTest::addColumn<QString>("expression");
        // A row counts as used only when it has a field name; two rows with values but no field
        // give an empty expression, not an error.
        QTest::newRow("no row in use") << QList<FilterCondition>{cond({}, Op::Equal, "x"), cond({}, Op::Less, "1")}
                                       << QString();
        // Values are quoted even when they look like numbers, and six rows with the same join need
        // no parentheses.
        QTest::newRow("every operator")
            << QList<FilterCondition>{cond("A", Op::NotEqual, "1"), cond("B", Op::Greater, "2"),
                                      cond("C", Op::GreaterOrEqual, "3"), cond("D", Op::Less, "4"),
                                      cond("E", Op::LessOrEqual, "5"), cond("F", Op::Equal, "6")}
            << "A <> '1' and B > '2' and C >= '3' and D < '4' and E <= '5' and F = '6'";
        // There is no operator of its own for this: the value gets a trailing star and is compared
        // with an equals sign.
        QTest::newRow("begins with") << QList<FilterCondition>{cond("ShelfName", Op::BeginsWith, "A")}
                                     << "ShelfName = 'A*'";
        // The quote is doubled; left single, it would end the value after the O and the rest would
        // be read as expression text.
        QTest::newRow("quote in the value") << QList<FilterCondition>{cond("ShelfName", Op::Equal, "O'Neil")}
                                            << "ShelfName = 'O''Neil'";
        // An empty value does not make the row unused, since the field is named; it asks for an
        // empty Remark.
        QTest::newRow("empty value") << QList<FilterCondition>{cond("Remark", Op::Equal, "")} << "Remark = ''";
        QTest::newRow("name that needs brackets") << QList<FilterCondition>{cond("Shelf Code", Op::Equal, "A")}
                                                  << "[Shelf Code] = 'A'";
        // Nothing stands before A, so its Or has nothing to tie; only the Or of B appears.
        QTest::newRow("join of the first row is ignored")
            << QList<FilterCondition>{cond("A", Op::Equal, "1", J::Or), cond("B", Op::Equal, "2", J::Or)}
            << "A = '1' or B = '2'";
        // The join goes with its row: the And of the unused row disappears and C is tied to A by
        // its own Or.
        QTest::newRow("unused middle row")
            << QList<FilterCondition>{cond("A", Op::Equal, "1"), cond({}, Op::Equal, "2", J::And),
                                      cond("C", Op::Equal, "3", J::Or)}
            << "A = '1' or C = '3'";
        // Read from top to bottom, whatever binds tighter.
        QTest::newRow("or after and")
            << QList<FilterCondition>{cond("A", Op::Equal, "1"), cond("B", Op::Equal, "2", J::And),
                                      cond("C", Op::Equal, "3", J::Or)}
            << "(A = '1' and B = '2') or C = '3'";
        // Here the parentheses change the meaning: without them "and" would take B and C together
        // first. They close around all that was built so far at the point where the join changes.
        QTest::newRow("and after or")
            << QList<FilterCondition>{cond("A", Op::Equal, "1"), cond("B", Op::Equal, "2", J::Or),
                                      cond("C", Op::Equal, "3", J::And)}
            << "(A = '1' or B = '2') and C = '3'";
    }
    void filterExpression()
    {
        // The comparison ends the test on a mismatch, so the text parsed afterwards is also the
        // text that was built. Only the case without a used row may parse to an empty expression.
        QFETCH(QList<FilterCondition>, rows);
        QFETCH(QString, expression);
        QCOMPARE(BuildFilterExpression(rows), expression);
        // Whatever the dialog builds, the lists can read.
        const plat::FilterExpression parsed = plat::FilterExpression::parse(expression);
        QCOMPARE(parsed.isEmpty(), expression.isEmpty());
    }

    // "(A or B) and C" must not read as "A or (B and C)": a row with A only passes the latter.
    void joinsReadTopToBottom()
    {
        const QString text = BuildFilterExpression({cond("A", FilterOperator::Equal, "1"),
                                                    cond("B", FilterOperator::Equal, "2", FilterJoin::Or),
                                                    cond("C", FilterOperator::Equal, "3", FilterJoin::And)});
        const plat::FilterExpression parsed = plat::FilterExpression::parse(text);
        // The inner lambda copies the three strings, because the temporaries passed to row need
        // not last as long as the function it returns. Any field other than A or B gets the third
        // value.
        const auto row = [](const QString &a, const QString &b, const QString &c) {
            return [=](const QString &field) {
                const QString v = field == QLatin1String("A") ? a : field == QLatin1String("B") ? b : c;
                return plat::FilterOperand{v, false};
            };
        };
        // A holds, B and C do not: (true or false) and false is false, while true or (false and
        // false) would be true. This row therefore tells the two readings apart; the next two must
        // pass through A and through B.
        QVERIFY(!parsed.matches(row("1", "x", "x")));
        QVERIFY(parsed.matches(row("1", "x", "3")));
        QVERIFY(parsed.matches(row("x", "2", "3")));
    }

    // Each case fills either the statement or the error, and the other stays empty.
    void selectStatement_data()
    {
        QTest::addColumn<QString>("tablePart");
        QTest::addColumn<QString>("fieldList");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("error");
        // The bars become commas, and the table part is appended unchanged, down to its trailing
        // blank.
        QTest::newRow("two fields") << "shelf order by ShelfCode " << "ShelfCode|ShelfName"
                                    << "select ShelfCode,ShelfName from shelf order by ShelfCode " << QString();
        // The table part may carry its own where and order by; its double quotes must come through
        // untouched, as only the field list is checked.
        QTest::newRow("table part as given") << "dept where dtype in (\"S\",\"C\") order by code " << "code|describ"
                                             << "select code,describ from dept where dtype in (\"S\",\"C\") order by code "
                                             << QString();
        QTest::newRow("one field") << "dept" << "_code1" << "select _code1 from dept" << QString();
        QTest::newRow("statement in a field") << "dept" << "code from muser;--" << QString()
                                              << QStringLiteral("字段名不正确：code from muser;--");
        // The good first field does not save the list: no statement is made, and the message names
        // only the piece that failed.
        QTest::newRow("expression as a field") << "dept" << "code|count(*)" << QString()
                                               << QStringLiteral("字段名不正确：count(*)");
        // The bar is the only separator, so "code,describ" is one name, and a comma is not allowed
        // in a name.
        QTest::newRow("comma hides a second field") << "dept" << "code,describ" << QString()
                                                    << QStringLiteral("字段名不正确：code,describ");
        QTest::newRow("leading digit") << "dept" << "1code" << QString() << QStringLiteral("字段名不正确：1code");
        // The empty piece between the bars is kept and refused like any other bad name, so the
        // message ends right after its colon. Skipping it would hide a mistake in the caller's
        // list.
        QTest::newRow("empty field between bars") << "dept" << "code||describ" << QString()
                                                  << QStringLiteral("字段名不正确：");
        // An empty list has its own message; it is not reported as one empty name.
        QTest::newRow("no field") << "dept" << "" << QString() << QStringLiteral("没有指定字段！");
        QTest::newRow("non-ASCII letter") << "dept" << QStringLiteral("编码") << QString()
                                          << QStringLiteral("字段名不正确：编码");
    }
    void selectStatement()
    {
        QFETCH(QString, tablePart);
        QFETCH(QString, fieldList);
        QFETCH(QString, statement);
        QFETCH(QString, error);
        // Both parts are compared in every case, so a refused list must also leave the text empty
        // and a good one must leave the error empty.
        const SelectStatement s = BuildSelectStatement(tablePart, fieldList);
        QCOMPARE(s.error, error);
        QCOMPARE(s.text, statement);
    }
};

QTEST_MAIN(TestGridToolRules)
#include "tst_grid_tool_rules.moc"
