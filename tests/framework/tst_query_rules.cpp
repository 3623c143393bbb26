// The query-condition rules as text: display and SQL texts, value tests, the result text.

#include "framework/query_rules.h"

#include <QtTest>

using namespace vorbel;

// Test data tables store their cells as meta types, and this registration is what lets the sql
// column of conditionTexts and the list column of buildResultText hold an optional. An empty
// optional stands for "no SQL at all", which the tests keep apart from an empty string.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A condition as the dialog composes it: item chosen, operator chosen, value accepted (when
// one is given), connector chosen.
Condition composed(const QString &item, const QString &fieldName, const QString &fieldType,
                   const QString &mark, const QString &op)
{
    // A fresh condition has no value and no connector. Tests that need them call AcceptValue and
    // addConnector afterwards, so a caller can also check the text of a half-composed condition.
    Condition c;
    c.shownItem = item;
    c.fieldName = fieldName;
    // Only the first character is stored here, while FieldTypeKind below receives the whole field
    // type. A type such as "CX" would therefore give the letter C but the kind Other.
    c.typeLetter = fieldType.left(1);
    c.mark = mark.left(1);
    c.itemPosition = 0;
    // The three expressions are filled in whatever the mark is, so the rows with mark 1 also prove
    // that E1, E2 and E3 stay out of a plain condition.
    c.expr1 = QStringLiteral("E1");
    c.expr2 = QStringLiteral("E2");
    c.expr3 = QStringLiteral("E3");
    c.shownOperator = op;
    c.sqlOperator = OperatorToSql(op);
    // Runs after both operators are set, so nothing it stores in the condition is overwritten by
    // the assignments above. For the kinds T, F and A the value is complete from here on, without
    // AcceptValue.
    ApplyFixedValue(c, FieldTypeKind(fieldType));
    return c;
}

// Sets both forms of the connector. 结束 ends the list and leaves both empty; 并且 and 或者 are shown as
// chosen and become And and Or in the SQL.
void addConnector(Condition &c, const QString &connector)
{
    c.sqlConnector = ConnectorToSql(connector);
    c.shownConnector = connector == QStringLiteral("结束") ? QString() : connector;
}

} // namespace

// QtTest runs the private slots as test functions. A slot ending in _data is not a test itself: it
// fills the table for the slot of the same name, which then runs once per row. Conditions are
// mostly built with composed, changed through AcceptValue, and then compared as exact text, spaces
// included.
class TestQueryRules : public QObject {
    Q_OBJECT
private slots:
    void conditionTexts_data();
    void conditionTexts();
    void emptyConditionHasNoSql();
    void fixedValueKinds_data();
    void fixedValueKinds();
    void acceptValue_data();
    void acceptValue();
    void patternFollowsChosenOperatorOnEveryAcceptance();
    void fieldTypeKind_data();
    void fieldTypeKind();
    void listedTextsToSql_data();
    void listedTextsToSql();
    void buildResultText_data();
    void buildResultText();
    void valueChoices_data();
    void valueChoices();
    void groupedConditionText_data();
    void groupedConditionText();
};

void TestQueryRules::conditionTexts_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("fieldType");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("connector");
    QTest::addColumn<QString>("display");
    QTest::addColumn<std::optional<QString>>("sql");

    // Cells are matched to columns by position and type, so a row has to follow the order of the
    // addColumn calls above. That is also why the SQL cells spell out std::optional<QString>: a
    // bare string literal would be stored as a QString and not fit the column.
    const QString A = QStringLiteral("A"), fname = QStringLiteral("fname"), C = QStringLiteral("C");
    const QString ab = QStringLiteral("ab"), end = QStringLiteral("结束"), one = QStringLiteral("1");
    // The SQL text is field, operator, value and connector, each followed by one space. With 结束
    // the connector is empty, so its space joins the one after the value and the text ends in two:
    // fname = "ab" plus two spaces.
    QTest::newRow("=") << A << fname << C << one << "=" << ab << end
                       << "(A = \"ab\") " << std::optional<QString>("fname = \"ab\"  ");
    QTest::newRow("含有") << A << fname << C << one << "含有" << ab << end
                        << "(A 含有 \"ab\") " << std::optional<QString>("fname like \"%ab%\"  ");
    // "Left contains" puts the % after the value, giving "ab%", and the SQL shows a plain like
    // although the operator table maps this choice to Llike. The next row is the mirror case with
    // "%ab". The display keeps the chosen operator and the value without %.
    QTest::newRow("左边含有") << A << fname << C << one << "左边含有" << ab << end
                          << "(A 左边含有 \"ab\") " << std::optional<QString>("fname like \"ab%\"  ");
    QTest::newRow("右边含有") << A << fname << C << one << "右边含有" << ab << end
                          << "(A 右边含有 \"ab\") " << std::optional<QString>("fname like \"%ab\"  ");
    QTest::newRow("不含有") << A << fname << C << one << "不含有" << ab << end
                         << "(A 不含有 \"ab\") " << std::optional<QString>("fname not like \"%ab%\"  ");
    QTest::newRow("<> character") << A << fname << C << one << "<>" << ab << end
                                  << "(A <> \"ab\") " << std::optional<QString>("fname <> \"ab\"  ");
    // Numbers go into both texts without quotes, unlike character and date values.
    QTest::newRow(">= number") << "B" << "snprc" << "N" << one << ">=" << "5" << end
                               << "(B >= 5) " << std::optional<QString>("snprc >= 5  ");
    QTest::newRow("number as typed") << "B" << "snprc" << "n" << one << "<" << "-3.25" << end
                                     << "(B < -3.25) " << std::optional<QString>("snprc < -3.25  ");
    // Mark 2 wraps the condition in the first two expressions: E1, condition, E2. The third
    // expression is not used.
    QTest::newRow("mark 2") << A << fname << C << "2" << "含有" << ab << end
                            << "(A 含有 \"ab\") " << std::optional<QString>("E1 fname like \"%ab%\" E2  ");
    // Mark 3 writes the same condition twice, as E1 condition E2 condition E3. The display text
    // does not change with the mark.
    QTest::newRow("mark 3") << A << fname << C << "3" << "含有" << ab << end
                            << "(A 含有 \"ab\") "
                            << std::optional<QString>("E1 fname like \"%ab%\" E2 fname like \"%ab%\" E3  ");
    // The connector comes after the closing expression E2, so it joins the whole wrapped condition
    // to the next one. Its single trailing space replaces the two seen with 结束.
    QTest::newRow("mark 2 with and") << A << fname << C << "2" << "含有" << ab << "并且"
                                     << "(A 含有 \"ab\") 并且" << std::optional<QString>("E1 fname like \"%ab%\" E2 And ");
    QTest::newRow("or") << A << fname << C << one << "=" << ab << "或者"
                        << "(A = \"ab\") 或者" << std::optional<QString>("fname = \"ab\" Or ");
    // composed cuts "1x" down to "1", so this condition is written like any other with mark 1.
    QTest::newRow("mark by first character") << A << fname << C << "1x" << "=" << ab << end
                                             << "(A = \"ab\") " << std::optional<QString>("fname = \"ab\"  ");
    // The display keeps the date as typed, while the SQL pads month and day to two digits:
    // 2004-2-18 becomes 2004-02-18.
    QTest::newRow("date") << "D" << "indate" << "D" << one << "=" << "2004-2-18" << end
                          << "(D = \"2004-2-18\") " << std::optional<QString>("indate = \"2004-02-18\"  ");
    // A quote inside the value is doubled in the SQL, so that it does not close the literal. The
    // display shows it once, as typed.
    QTest::newRow("quote doubled") << A << fname << C << one << "=" << "a\"b" << end
                                   << "(A = \"a\"b\") " << std::optional<QString>("fname = \"a\"\"b\"  ");
    QTest::newRow("quotes cannot end the literal") << A << fname << C << one << "含有" << "x\" or \"1\"=\"1" << end
                                                   << "(A 含有 \"x\" or \"1\"=\"1\") "
                                                   << std::optional<QString>("fname like \"%x\"\" or \"\"1\"\"=\"\"1%\"  ");
    // The typed % and _ are passed on as they are; the only character added is the % in front that
    // belongs to 右边含有.
    QTest::newRow("percent and underscore unchanged") << A << fname << C << one << "右边含有" << "5%_x" << end
                                                      << "(A 右边含有 \"5%_x\") "
                                                      << std::optional<QString>("fname like \"%5%_x\"  ");
    // For a mark without a SQL form the optional is empty, yet the display text is still built.
    // The caller has to test the optional before using it.
    QTest::newRow("mark 4 has no sql") << A << fname << C << "4" << "=" << ab << end
                                       << "(A = \"ab\") " << std::optional<QString>();
}

void TestQueryRules::conditionTexts()
{
    QFETCH(QString, item);
    QFETCH(QString, fieldName);
    QFETCH(QString, fieldType);
    QFETCH(QString, mark);
    QFETCH(QString, op);
    QFETCH(QString, value);
    QFETCH(QString, connector);
    QFETCH(QString, display);
    QFETCH(std::optional<QString>, sql);

    Condition c = composed(item, fieldName, fieldType, mark, op);
    // The value is accepted before the connector is added, the same order as in the dialog.
    // QCOMPARE leaves the test function on a mismatch, so the text checks below run only for an
    // accepted value.
    QCOMPARE(AcceptValue(c, value).outcome, ValueCheck::Outcome::Accepted);
    addConnector(c, connector);
    QCOMPARE(ConditionDisplayText(c), display);
    QCOMPARE(ConditionSqlText(c), sql);
}

void TestQueryRules::emptyConditionHasNoSql()
{
    // A default condition still displays its brackets and the two spaces between its three empty
    // parts. It has no mark, and so no SQL text.
    const Condition empty;
    QCOMPARE(ConditionDisplayText(empty), QStringLiteral("(  ) "));
    QCOMPARE(ConditionSqlText(empty), std::optional<QString>());

    // An item chosen and ended at once: the incomplete text goes to the caller as it is.
    Condition bare = composed(QStringLiteral("A"), QStringLiteral("fname"), QStringLiteral("C"), QStringLiteral("1"), QString());
    QCOMPARE(ConditionDisplayText(bare), QStringLiteral("(A  ) "));
    // Mark 1 is enough to get a SQL text, even with operator, value and connector all empty. The
    // four spaces after fname are one after each of the four parts.
    QCOMPARE(ConditionSqlText(bare), std::optional<QString>(QStringLiteral("fname    ")));
}

void TestQueryRules::fixedValueKinds_data()
{
    QTest::addColumn<QString>("fieldType");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("sql");

    // These rows never call AcceptValue: the values come from ApplyFixedValue inside composed. The
    // shown value is a word, the SQL value a quoted "1" or "0". The lower-case f in the next row
    // shows that case does not matter.
    QTest::newRow("posted") << "T" << "(P = 已入帐) " << "posted = \"1\"  ";
    QTest::newRow("unposted") << "f" << "(P = 未入帐) " << "posted = \"0\"  ";
    // The chosen operator is =, and the display keeps it, but the SQL has like so that "%" matches
    // as a pattern. The doubled spaces around like are part of the expected text.
    QTest::newRow("all") << "A" << "(P = 全部) " << "posted  like  \"%\"  ";
    // A character field gets no fixed value. Its empty value leaves three spaces after the = sign:
    // one after the operator, one after the value, one after the connector.
    QTest::newRow("character untouched") << "C" << "(P = ) " << "posted =   ";
}

void TestQueryRules::fixedValueKinds()
{
    QFETCH(QString, fieldType);
    QFETCH(QString, display);
    QFETCH(QString, sql);

    Condition c = composed(QStringLiteral("P"), QStringLiteral("posted"), fieldType, QStringLiteral("1"), QStringLiteral("="));
    QCOMPARE(ConditionDisplayText(c), display);
    QCOMPARE(ConditionSqlText(c), std::optional<QString>(sql));
}

void TestQueryRules::acceptValue_data()
{
    QTest::addColumn<QString>("typeLetter");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<ValueCheck::Outcome>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<ValueCheck::Box>("box");
    QTest::addColumn<QString>("sqlValue");
    QTest::addColumn<QString>("shownValue");

    using O = ValueCheck::Outcome;
    using B = ValueCheck::Box;
    const QString noData = QStringLiteral("请输入数据!");
    const QString badDate = QStringLiteral("日期格式输入错误!");
    const QString badNumber = QStringLiteral("数据输入错误!");

    // An empty character value has its own message and a Warning box. An empty date or number
    // below is treated like any other badly formed one, with the Error box.
    QTest::newRow("character empty") << "C" << "=" << "" << O::Refused << noData << B::Warning << "" << "";
    QTest::newRow("character") << "c" << "=" << "ab" << O::Accepted << "" << B::None << "\"ab\"" << "\"ab\"";

    QTest::newRow("date picker form") << "D" << "=" << "2004-02-18" << O::Accepted << "" << B::None
                                      << "\"2004-02-18\"" << "\"2004-02-18\"";
    // The two value columns differ here: the SQL value is padded to 2004-02-08, the shown value
    // stays 2004-2-8.
    QTest::newRow("date single digits") << "d" << ">" << "2004-2-8" << O::Accepted << "" << B::None
                                        << "\"2004-02-08\"" << "\"2004-2-8\"";
    QTest::newRow("date slashes") << "D" << "=" << "2004/2/18" << O::Accepted << "" << B::None
                                  << "\"2004-02-18\"" << "\"2004/2/18\"";
    QTest::newRow("date empty") << "D" << "=" << "" << O::Refused << badDate << B::Error << "" << "";
    // A date has to exist in the calendar, not merely have the right shape.
    QTest::newRow("date no such day") << "D" << "=" << "2004-2-30" << O::Refused << badDate << B::Error << "" << "";
    QTest::newRow("date month 13") << "D" << "=" << "2004-13-01" << O::Refused << badDate << B::Error << "" << "";
    QTest::newRow("date two-digit year") << "D" << "=" << "04-2-18" << O::Refused << badDate << B::Error << "" << "";
    // Dashes and slashes are both accepted, but not together in one date.
    QTest::newRow("date mixed separators") << "D" << "=" << "2004-2/18" << O::Refused << badDate << B::Error << "" << "";
    QTest::newRow("date before server range") << "D" << "=" << "1752-12-31" << O::Refused << badDate << B::Error << "" << "";
    QTest::newRow("date with text") << "D" << "=" << "2004-2-18\" or \"1" << O::Refused << badDate << B::Error << "" << "";

    QTest::newRow("number") << "N" << ">=" << "5" << O::Accepted << "" << B::None << "5" << "5";
    QTest::newRow("number signed decimal") << "n" << "=" << "-3.25" << O::Accepted << "" << B::None << "-3.25" << "-3.25";
    // A sign and a missing digit on one side of the point are allowed, and the number is kept
    // exactly as typed: +.5 is not rewritten as 0.5.
    QTest::newRow("number leading point") << "N" << "=" << "+.5" << O::Accepted << "" << B::None << "+.5" << "+.5";
    QTest::newRow("number trailing point") << "N" << "=" << "5." << O::Accepted << "" << B::None << "5." << "5.";
    // This row and the next fix the length limit from both sides: 38 digits pass, 39 are refused.
    // So many digits exceed any built-in integer or double, so the check has to work on the text.
    QTest::newRow("number 38 digits") << "N" << "=" << QString(38, QLatin1Char('9')) << O::Accepted << "" << B::None
                                      << QString(38, QLatin1Char('9')) << QString(38, QLatin1Char('9'));
    QTest::newRow("number 39 digits") << "N" << "=" << QString(39, QLatin1Char('9')) << O::Refused << badNumber << B::Error << "" << "";
    QTest::newRow("number empty") << "N" << "=" << "" << O::Refused << badNumber << B::Error << "" << "";
    QTest::newRow("number exponent") << "N" << "=" << "1e5" << O::Refused << badNumber << B::Error << "" << "";
    QTest::newRow("number point alone") << "N" << "=" << "." << O::Refused << badNumber << B::Error << "" << "";
    QTest::newRow("number two signs") << "N" << "=" << "--5" << O::Refused << badNumber << B::Error << "" << "";
    QTest::newRow("number thousands") << "N" << "=" << "1,000" << O::Refused << badNumber << B::Error << "" << "";
    QTest::newRow("number two points") << "N" << "=" << "1.2.3" << O::Refused << badNumber << B::Error << "" << "";
    // The character here is a Unicode digit, which QChar::isDigit would accept. The number check
    // therefore has to compare with 0 to 9 itself.
    QTest::newRow("number full-width digits") << "N" << "=" << "５" << O::Refused << badNumber << B::Error << "" << "";
    QTest::newRow("number with sql") << "N" << "=" << "5 or 1=1" << O::Refused << badNumber << B::Error << "" << "";

    // PassedOver means that the typed x is ignored without a message. The expected values are
    // those that composed had already fixed for the type letter.
    QTest::newRow("posted passed over") << "T" << "=" << "x" << O::PassedOver << "" << B::None << "\"1\"" << "已入帐";
    QTest::newRow("unposted passed over") << "F" << "=" << "x" << O::PassedOver << "" << B::None << "\"0\"" << "未入帐";
    QTest::newRow("all passed over") << "A" << "=" << "x" << O::PassedOver << "" << B::None << "\"%\"" << "全部";
    QTest::newRow("other never takes a value") << "Z" << "=" << "x" << O::PassedOver << "" << B::None << "" << "";
    // Without a type letter the condition takes no value, and this too is passed over rather than
    // refused.
    QTest::newRow("ended: no type letter") << "" << "=" << "x" << O::PassedOver << "" << B::None << "" << "";
}

void TestQueryRules::acceptValue()
{
    QFETCH(QString, typeLetter);
    QFETCH(QString, op);
    QFETCH(QString, text);
    QFETCH(ValueCheck::Outcome, outcome);
    QFETCH(QString, message);
    QFETCH(ValueCheck::Box, box);
    QFETCH(QString, sqlValue);
    QFETCH(QString, shownValue);

    Condition c = composed(QStringLiteral("X"), QStringLiteral("col"), typeLetter, QStringLiteral("1"), op);
    // Kept to compare the whole condition later: a value that is refused or passed over must not
    // change any field that operator== looks at, not just the two value fields.
    const Condition before = c;
    const ValueCheck check = AcceptValue(c, text);
    QCOMPARE(check.outcome, outcome);
    QCOMPARE(check.message, message);
    QCOMPARE(check.box, box);
    QCOMPARE(c.sqlValue, sqlValue);
    QCOMPARE(c.shownValue, shownValue);
    if (outcome != ValueCheck::Outcome::Accepted)
        QVERIFY(c == before);
}

void TestQueryRules::patternFollowsChosenOperatorOnEveryAcceptance()
{
    // After acceptance sqlOperator holds a plain like, so it no longer tells on which side the %
    // belongs. A second acceptance that relied on it would treat the choice as 含有 and give "%abc%"
    // instead of "abc%".
    Condition c = composed(QStringLiteral("A"), QStringLiteral("fname"), QStringLiteral("C"), QStringLiteral("1"),
                           QStringLiteral("左边含有"));
    QCOMPARE(c.sqlOperator, QStringLiteral("Llike"));
    QCOMPARE(AcceptValue(c, QStringLiteral("ab")).outcome, ValueCheck::Outcome::Accepted);
    QCOMPARE(AcceptValue(c, QStringLiteral("abc")).outcome, ValueCheck::Outcome::Accepted);
    QCOMPARE(c.sqlOperator, QStringLiteral("like"));
    QCOMPARE(c.sqlValue, QStringLiteral("\"abc%\""));

    // A refused second value keeps the first one.
    QCOMPARE(AcceptValue(c, QString()).outcome, ValueCheck::Outcome::Refused);
    QCOMPARE(c.sqlValue, QStringLiteral("\"abc%\""));
    // The shown value has the quotes but not the %, which belongs to the SQL value alone.
    QCOMPARE(c.shownValue, QStringLiteral("\"abc\""));
}

// The whole text has to be a single known letter in either case. Nothing is trimmed or cut, so
// "CX" and "C " are Other although both begin with C.
void TestQueryRules::fieldTypeKind_data()
{
    QTest::addColumn<QString>("fieldType");
    QTest::addColumn<ValueKind>("kind");
    QTest::newRow("C") << "C" << ValueKind::Character;
    QTest::newRow("c") << "c" << ValueKind::Character;
    QTest::newRow("D") << "D" << ValueKind::Date;
    QTest::newRow("d") << "d" << ValueKind::Date;
    QTest::newRow("N") << "N" << ValueKind::Number;
    QTest::newRow("n") << "n" << ValueKind::Number;
    QTest::newRow("T") << "T" << ValueKind::Posted;
    QTest::newRow("t") << "t" << ValueKind::Posted;
    QTest::newRow("F") << "F" << ValueKind::Unposted;
    QTest::newRow("f") << "f" << ValueKind::Unposted;
    QTest::newRow("A") << "A" << ValueKind::All;
    QTest::newRow("a") << "a" << ValueKind::All;
    QTest::newRow("empty") << "" << ValueKind::Other;
    QTest::newRow("longer") << "CX" << ValueKind::Other;
    QTest::newRow("padded") << "C " << ValueKind::Other;
    QTest::newRow("unknown") << "X" << ValueKind::Other;
}

void TestQueryRules::fieldTypeKind()
{
    QFETCH(QString, fieldType);
    QFETCH(ValueKind, kind);
    QCOMPARE(FieldTypeKind(fieldType), kind);
}

void TestQueryRules::listedTextsToSql_data()
{
    QTest::addColumn<bool>("isConnector");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("sql");
    const QStringList ops = QueryOperators();
    // Paired by position with QueryOperators(), so this table also fixes the order of that list. A
    // new operator needs its SQL form here at the same index, as the loop runs over the length of
    // ops.
    const QStringList sqlOps{"=", ">", ">=", "<", "<=", "<>", "like", "Llike", "Rlike", "not like"};
    for (int i = 0; i < ops.size(); ++i)
        QTest::addRow("operator %s", qPrintable(ops.at(i))) << false << ops.at(i) << sqlOps.at(i);
    // An unknown operator comes back unchanged, whereas an unknown connector, in the last row,
    // becomes empty.
    QTest::newRow("operator unknown") << false << "~" << "~";
    QTest::newRow("结束") << true << "结束" << "";
    QTest::newRow("并且") << true << "并且" << "And";
    QTest::newRow("或者") << true << "或者" << "Or";
    QTest::newRow("connector unknown") << true << "and" << "";
}

void TestQueryRules::listedTextsToSql()
{
    QFETCH(bool, isConnector);
    QFETCH(QString, listed);
    QFETCH(QString, sql);
    // One table serves both functions; isConnector picks which one the row is about.
    QCOMPARE(isConnector ? ConnectorToSql(listed) : OperatorToSql(listed), sql);
}

void TestQueryRules::buildResultText_data()
{
    QTest::addColumn<QList<std::optional<QString>>>("sqlTexts");
    QTest::addColumn<QString>("sortItem");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QString>("result");

    using Sql = QList<std::optional<QString>>;
    const std::optional<QString> none;
    // The two texts have the form ConditionSqlText produces: the first ends in its connector, the
    // second was ended with 结束 and so has two trailing spaces.
    const Sql worked{QStringLiteral("fname like \"%ab%\" And "), QStringLiteral("snprc >= 5  ")};

    // The result starts with " and ", then each SQL text follows with a space in front, then the
    // sort part. This gives two spaces after the leading and, and three before order by: two from
    // the ended condition and one from the sort part. The item name A is looked up in the
    // catalogue to get the column fname.
    QTest::newRow("worked sequence") << worked << "A" << true
                                     << " and  fname like \"%ab%\" And  snprc >= 5   order by fname desc ";
    QTest::newRow("ascending") << Sql{QStringLiteral("snprc >= 5  ")} << "B" << false
                               << " and  snprc >= 5   order by snprc asc ";
    QTest::newRow("entries without sql") << Sql{none, none} << "A" << false << " order by fname asc ";
    // Texts made of spaces count as absent, just like empty optionals, so the leading " and " is
    // left out instead of standing with no condition after it.
    QTest::newRow("blank sql texts") << Sql{QStringLiteral("  "), none, QStringLiteral(" ")} << "" << false << "";
    QTest::newRow("blank sql texts, sorted") << Sql{QStringLiteral("   ")} << "B" << true << " order by snprc desc ";
    QTest::newRow("nothing at all") << Sql{} << "" << false << "";
    // An item with mark 2 cannot be sorted by: the conditions stay and the order by part is
    // dropped. The next row shows that mark 3 does not prevent sorting.
    QTest::newRow("sort item mark 2") << worked.mid(1) << "M2" << false << " and  snprc >= 5  ";
    QTest::newRow("sort item mark 3") << Sql{} << "M3" << false << " order by f3 asc ";
    QTest::newRow("same name: first decides") << Sql{} << "Dup" << false << " order by dupfirst asc ";
    // The first item with the name decides, even when its mark rules out sorting. The search does
    // not go on to the second DupM2, which has mark 1 and would give order by y.
    QTest::newRow("same name: first has mark 2") << Sql{} << "DupM2" << false << "";
    // The catalogue does hold an item named with two spaces and mark 1, so the empty result comes
    // from the blank name itself and not from a failed lookup.
    QTest::newRow("blank sort name") << Sql{} << "  " << false << "";
    QTest::newRow("unknown sort name") << Sql{} << "Q" << false << "";
}

void TestQueryRules::buildResultText()
{
    QFETCH(QList<std::optional<QString>>, sqlTexts);
    QFETCH(QString, sortItem);
    QFETCH(bool, descending);
    QFETCH(QString, result);

    auto item = [](const char *name, const char *field, const char *mark) {
        QueryItem i;
        i.itemName = QString::fromUtf8(name);
        i.fieldName = QString::fromUtf8(field);
        i.mark = QString::fromUtf8(mark);
        return i;
    };
    // The order matters: the rows on repeated names depend on dupfirst standing before dupsecond,
    // and on the mark 2 entry of DupM2 standing before the mark 1 entry.
    const QList<QueryItem> catalogue{
        item("A", "fname", "1"), item("B", "snprc", "1"), item("M2", "f2", "2"), item("M3", "f3", "3"),
        item("Dup", "dupfirst", "1"), item("Dup", "dupsecond", "1"),
        item("DupM2", "x", "2"), item("DupM2", "y", "1"), item("  ", "blank", "1"),
    };
    // Every entry gets the same display text "line". It appears in no expected result, so a result
    // built from display texts would fail.
    QList<ConditionEntry> entries;
    for (const auto &sql : sqlTexts)
        entries.append(ConditionEntry{QStringLiteral("line"), sql});
    QCOMPARE(BuildResultText(entries, sortItem, descending, catalogue), result);
}

void TestQueryRules::valueChoices_data()
{
    QTest::addColumn<QString>("defValue");
    QTest::addColumn<QStringList>("choices");
    // A bar ends a choice rather than separating two. Text after the last bar is dropped, so
    // "ab|cd" gives just ab, and "ab||" gives ab and an empty choice.
    QTest::newRow("final bar") << "ab|cd|" << QStringList{"ab", "cd"};
    QTest::newRow("no final bar") << "ab|cd" << QStringList{"ab"};
    QTest::newRow("no bar") << "ab" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("empty choice") << "ab||" << QStringList{"ab", ""};
}

void TestQueryRules::valueChoices()
{
    QFETCH(QString, defValue);
    QFETCH(QStringList, choices);
    QCOMPARE(ValueChoices(defValue), choices);
}

// A condition list written as "item op value connector; ...", each value typed for a text.
void TestQueryRules::groupedConditionText_data()
{
    QTest::addColumn<QString>("conditions");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << "" << "";
    QTest::newRow("one") << "名称 含有 农夫 结束" << "名称 含有 农夫";
    // Brackets appear only where both connectors occur in one list. With a single kind the reading
    // order makes no difference, so the text stays plain.
    QTest::newRow("并且 alone needs no brackets") << "名称 含有 农夫 并且; 零售价 > 5 结束" << "名称 含有 农夫 并且 零售价 > 5";
    QTest::newRow("或者 alone needs no brackets") << "名称 含有 农夫 或者; 名称 含有 娃哈哈 结束" << "名称 含有 农夫 或者 名称 含有 娃哈哈";
    QTest::newRow("并且 binds before 或者")
        << "名称 含有 农夫 或者; 名称 含有 娃哈哈 并且; 零售价 > 5 结束" << "名称 含有 农夫 或者 (名称 含有 娃哈哈 并且 零售价 > 5)";
    // With both connectors present, each run joined by 并且 gets its own brackets, and 或者 stands
    // between them. A condition that is alone on its side of 或者, as in the row above, gets none.
    QTest::newRow("both sides grouped")
        << "名称 含有 a 并且; 零售价 > 1 或者; 名称 含有 b 并且; 零售价 < 9 结束" << "(名称 含有 a 并且 零售价 > 1) 或者 (名称 含有 b 并且 零售价 < 9)";
    // The last connector is shown although no condition follows it yet, so the text can be built
    // while the list is still being composed.
    QTest::newRow("a connector waiting for its condition") << "名称 含有 农夫 或者" << "名称 含有 农夫 或者";
    QTest::newRow("parts not chosen yet") << "名称 并且; 零售价 >" << "名称 并且 零售价 >";
}

void TestQueryRules::groupedConditionText()
{
    QFETCH(QString, conditions);
    QList<Condition> list;
    // Skipping empty parts turns the empty text of the first row into an empty list. Without it,
    // split would give one empty part and so one condition with no item.
    for (const QString &written : conditions.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
        QStringList words = written.split(QLatin1Char(' '));
        const QString last = words.last();
        const bool connector = last == QStringLiteral("并且") || last == QStringLiteral("或者") || last == QStringLiteral("结束");
        if (connector)
            words.removeLast();
        // value() gives an empty string for a missing word, which is how "名称 并且" becomes a
        // condition without an operator. All fields are composed as type C, so 5 is accepted as
        // text here.
        Condition c = composed(words.value(0), QStringLiteral("f"), QStringLiteral("C"), QStringLiteral("1"), words.value(1));
        if (connector)
            addConnector(c, last);
        if (words.size() > 2)
            QCOMPARE(AcceptValue(c, words.at(2)).outcome, ValueCheck::Outcome::Accepted);
        // AcceptValue stored the shown value with quotes, such as "农夫", yet the expected texts
        // have none. The grouped text therefore differs from ConditionDisplayText, which keeps
        // them.
        list << c;
    }
    // QTEST compares with the shown column of the current row directly, so that column needs no
    // QFETCH.
    QTEST(GroupedConditionText(list), "shown");
}

// Runs the tests without creating an application object, since they work on plain values and need
// no event loop. The moc file is included below because the Q_OBJECT class is declared in a source
// file, not in a header.
QTEST_APPLESS_MAIN(TestQueryRules)
#include "tst_query_rules.moc"
