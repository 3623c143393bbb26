// The texts that read a result one page at a time: what can be paged, the first page and the
// "rows after the last one read" on each server kind.

#include "platform/page_statement.h"

#include <QTest>

using plat::sql::PageStatement;
using plat::ServerKind;

// Checks by text comparison alone, with no database, how PageStatement splits a statement into a
// body and an order and joins them again as page texts. pageable() looks at the split: the body,
// the columns a page continues after, and whether paging is possible. The other tests look at the
// SQL made from it for the first page, the next page and the count. nextPage() takes one flag per
// continuing column, in the order of afterColumns(), telling whether that column was null in the
// last row read. The declaration here lets ServerKind be a column of test data.
Q_DECLARE_METATYPE(plat::ServerKind)

class TestPageStatement : public QObject {
    Q_OBJECT
private slots:
    // The "after" list is the statement's own order columns followed by the keys not yet among
    // them. The keys break ties: with fname alone, two goods of the same name could not be told
    // apart at a page border.
    void pageable_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("pageable");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("after");
        const QStringList incode{QStringLiteral("incode")};
        QTest::newRow("no order") << "select * from goods where 1=1 " << incode << true << "select * from goods where 1=1 " << QStringList{"incode"};
        // The key is given as ShelfCode and the statement says shelfcode: names are matched
        // without regard to case, so the key is not added a second time, and the statement's
        // spelling stays.
        QTest::newRow("order by the key") << "select * from shelf order by shelfcode " << QStringList{"ShelfCode"} << true
                                          << "select * from shelf " << QStringList{"shelfcode"};
        QTest::newRow("order by another column") << "select * from goods where a=1 order by fname desc " << incode << true
                                                 << "select * from goods where a=1 " << QStringList{"fname", "incode"};
        // The qualifier and the brackets go, because the body becomes a derived table and the
        // alias g does not exist outside it.
        QTest::newRow("qualified and bracketed") << "select * from goods g order by g.fname asc, [specs]" << incode << true
                                                 << "select * from goods g " << QStringList{"fname", "specs", "incode"};
        // An order inside parentheses belongs to the subquery. The body stays whole and the order
        // is the key alone.
        QTest::newRow("order inside a subquery only") << "select * from goods where incode in (select incode from x order by 1)" << incode
                                                      << true << "select * from goods where incode in (select incode from x order by 1)"
                                                      << QStringList{"incode"};
        // The words stand inside a quoted value, so the text must not be cut there.
        QTest::newRow("order by in a value") << "select * from goods where fname = \"order by x\"" << incode << true
                                             << "select * from goods where fname = \"order by x\"" << QStringList{"incode"};
        // An order by an expression gives no column to compare with the last row, so the statement
        // is refused for paging, although its body is still cut before the order.
        QTest::newRow("expression") << "select * from goods order by upper(fname)" << incode << false << "select * from goods " << QStringList{"incode"};
        QTest::newRow("own limit") << "select * from goods limit 5" << incode << false << "select * from goods limit 5" << QStringList{"incode"};
        // A statement that limits itself is not paged and its body is left as it was.
        QTest::newRow("own top") << "select top 5 * from goods" << incode << false << "select top 5 * from goods" << QStringList{"incode"};
        // Without a key nothing makes the order unique, so there is no sure place to continue
        // from.
        QTest::newRow("no key") << "select * from goods" << QStringList() << false << "select * from goods" << QStringList();
    }
    void pageable()
    {
        QFETCH(QString, statement);
        QFETCH(QStringList, keys);
        const PageStatement p(statement, keys, ServerKind::Embedded);
        QTEST(p.isPageable(), "pageable");
        QTEST(p.body(), "body");
        QTEST(p.afterColumns(), "after");
    }

    void texts_data()
    {
        // The number in :vpage_0 and :vpage_1 is the column's place in the order: 0 is fname, 1 is
        // incode.
        QTest::addColumn<ServerKind>("server");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("nextAfterNull");
        // The blank before the closing parenthesis is what remained in front of the removed "order
        // by". The statement's own :x stays in the body, so it has to be bound for each page as
        // well.
        const QString body = QStringLiteral("(select * from goods where x=:x ) vpage");
        // With fname descending, SQLite puts nulls last. After the row ('b', 7) there follow
        // smaller names, the null names, and 'b' with an incode above 7. After a null name just
        // null names with a greater incode are left, and :vpage_0 is no longer in the text.
        QTest::newRow("SQLite") << ServerKind::Embedded
                                << "select * from " + body + " order by fname desc, incode asc limit 3"
                                << "select * from " + body + " where ((fname < :vpage_0 or fname is null) or (fname = :vpage_0 and incode > :vpage_1)) order by fname desc, incode asc limit 3"
                                << "select * from " + body + " where (fname is null and incode > :vpage_1) order by fname desc, incode asc limit 3";
        // The row limit is "top 3" after the select instead of "limit 3" at the end; the condition
        // is the same as for SQLite.
        QTest::newRow("SQL Server") << ServerKind::SqlServer
                                    << "select top 3 * from " + body + " order by fname desc, incode asc"
                                    << "select top 3 * from " + body + " where ((fname < :vpage_0 or fname is null) or (fname = :vpage_0 and incode > :vpage_1)) order by fname desc, incode asc"
                                    << "select top 3 * from " + body + " where (fname is null and incode > :vpage_1) order by fname desc, incode asc";
        // PostgreSQL by itself sorts nulls first in a descending order. "nulls last" brings the
        // rows into the order the condition assumes; without it the null names would come on the
        // first page and again later.
        QTest::newRow("PostgreSQL") << ServerKind::PostgreSql
                                    << "select * from " + body + " order by fname desc nulls last, incode asc limit 3"
                                    << "select * from " + body + " where ((fname < :vpage_0 or fname is null) or (fname = :vpage_0 and incode > :vpage_1)) order by fname desc nulls last, incode asc limit 3"
                                    << "select * from " + body + " where (fname is null and incode > :vpage_1) order by fname desc nulls last, incode asc limit 3";
    }
    void texts()
    {
        QFETCH(ServerKind, server);
        const PageStatement p(QStringLiteral("select * from goods where x=:x order by fname desc"), {QStringLiteral("incode")}, server);
        QVERIFY(p.isPageable());
        QTEST(p.firstPage(3), "first");
        QTEST(p.nextPage(3, {false, false}), "next");
        QTEST(p.nextPage(3, {true, false}), "nextAfterNull");
    }

    void ascendingAfterNullAndCompositeKeys()
    {
        // SQLite sorts nulls first when ascending, so after a null Qty the rows with a Qty are all
        // still to come, besides the null ones with greater keys. After (null, 'S1', 5) come
        // (null, 'S1', 6), (null, 'S2', 1) and then the rest. The parameters keep the numbers 1
        // and 2 although 0 is not used.
        const PageStatement p(QStringLiteral("select * from b order by Qty"), {QStringLiteral("ShelfCode"), QStringLiteral("InCode")},
                              ServerKind::Embedded);
        QCOMPARE(p.nextPage(2, {true, false, false}),
                 QStringLiteral("select * from (select * from b ) vpage where (Qty is not null or (Qty is null and "
                                "(ShelfCode > :vpage_1 or (ShelfCode = :vpage_1 and InCode > :vpage_2)))) "
                                "order by Qty asc, ShelfCode asc, InCode asc limit 2"));
        // The count wraps the body without its order, which would not change the number.
        QCOMPARE(p.countStatement(), QStringLiteral("select count(*) from (select * from b ) vcount"));
    }

    // Keys alone, ascending: a row value where the server seeks it, the expanded form elsewhere.
    void keysAscendingAsRowValue()
    {
        const QStringList keys{QStringLiteral("ShelfCode"), QStringLiteral("InCode")};
        // With no order in the statement the keys are the whole order. The pair is compared left
        // to right: after ('A1', 5) both ('A1', 6) and ('A2', 1) qualify.
        QCOMPARE(PageStatement(QStringLiteral("select * from b"), keys, ServerKind::Embedded).nextPage(2, {false, false}),
                 QStringLiteral("select * from (select * from b) vpage where (ShelfCode, InCode) > (:vpage_0, :vpage_1) "
                                "order by ShelfCode asc, InCode asc limit 2"));
        // SQL Server has no comparison of row values, so the same condition is spelled out column
        // by column.
        QCOMPARE(PageStatement(QStringLiteral("select * from b"), keys, ServerKind::SqlServer).nextPage(2, {false, false}),
                 QStringLiteral("select top 2 * from (select * from b) vpage where (ShelfCode > :vpage_0 or "
                                "(ShelfCode = :vpage_0 and InCode > :vpage_1)) order by ShelfCode asc, InCode asc"));
    }
};

// No window is needed, so the test runs on a core application. The class is declared in this
// source file, hence the moc output included after it.
QTEST_GUILESS_MAIN(TestPageStatement)
#include "tst_page_statement.moc"
