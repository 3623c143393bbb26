// The statements of the layers below the shelves, each in its table class, on every driver:
// the query items of a key (querycs) and the stored templates of a report (xtprnreport). Their
// values are bound, so a quote in a key or a base name ends nothing, and they compare as the
// database compares texts: without regard to case.

#include "common/report_template_table.h"
#include "driver_rows.h"
#include "framework/query_item_table.h"
#include "test_database.h"

#include <QTest>

using namespace testing_support;
using namespace vorbel;

// Each test fills a table with rows that are close to one another, calls one read function and
// compares the names it gives with the list in the data row. The data functions cross every case
// with the three drivers, so one expected list has to hold for all of them. The rows are inserted
// anew for each case and the database is torn down after it.
class TestTableReads : public QObject {
    Q_OBJECT
    DriverDatabase db;

    static QStringList names(const QList<QueryItem> &items)
    {
        QStringList out;
        for (const QueryItem &item : items)
            out << item.itemName + QLatin1Char(':') + item.fieldName;
        return out;
    }

private slots:
    void cleanup() { db.tearDown(); }

    void queryItemsOfAKey_data()
    {
        QTest::addColumn<Driver>("driver");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("items");
        // The rows go in with ItemIndex 2 before 1, so this order appears only if the read sorts
        // by ItemIndex.
        const QStringList goods{QStringLiteral("编码:incode"), QStringLiteral("名称:fname")};
        const auto rows = [&](const char *name, const QString &key, const QStringList &items) {
            for (Driver d : {Driver::Embedded, Driver::SqliteOdbc, Driver::PostgreSql})
                QTest::newRow(qPrintable(driverName(d) + QLatin1Char(' ') + QLatin1String(name))) << d << key << items;
        };
        rows("in ItemIndex order", QStringLiteral("goods"), goods);
        rows("other case", QStringLiteral("GOODS"), goods);
        rows("double quote in the key", QStringLiteral("go\"ods"), QStringList{QStringLiteral("引号:q")});
        // Were the key pasted into the statement, '1'='1' would hold for every row and all three
        // items would come back. As a bound value it is just a key that no row has.
        rows("quote and condition in the key", QStringLiteral("x' or '1'='1"), QStringList{});
        rows("unknown key", QStringLiteral("shelf"), QStringList{});
    }
    void queryItemsOfAKey()
    {
        VORBEL_FETCH_DRIVER(driver);
        QFETCH(QString, key);
        db.setUp(driver, {QStringLiteral("insert into querycs (Item, ItemIndex, ItemName, FieldName, Fieldtype, Mark) values "
                                         "('goods', 2, '名称', 'fname', 'C', '1'), ('goods', 1, '编码', 'incode', 'C', '1'), "
                                         "('go\"ods', 1, '引号', 'q', 'C', '1')")});
        plat::Query query;
        QTEST(names(QueryItemTable::read(query, key)), "items");
    }

    void storedTemplatesOfAReport_data()
    {
        QTest::addColumn<Driver>("driver");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("listed");
        const auto rows = [&](const char *name, const QString &base, const QStringList &listed) {
            for (Driver d : {Driver::Embedded, Driver::SqliteOdbc, Driver::PostgreSql})
                QTest::newRow(qPrintable(driverName(d) + QLatin1Char(' ') + QLatin1String(name))) << d << base << listed;
        };
        // RPT-1 and RPTXY have two characters after RPT. RPT-10 has three and RPT none, so neither
        // is listed.
        rows("two characters after the base", QStringLiteral("RPT"), QStringList{QStringLiteral("RPT-1"), QStringLiteral("RPTXY")});
        rows("other case", QStringLiteral("rpt"), QStringList{QStringLiteral("RPT-1"), QStringLiteral("RPTXY")});
        // 报表-1 is stored as well, so a read that lost the quote would list the wrong template.
        rows("quote in the base", QStringLiteral("报'表"), QStringList{QStringLiteral("报'表-1")});
        rows("double quote in the base", QStringLiteral("报\"表"), QStringList{QStringLiteral("报\"表-1")});
    }
    void storedTemplatesOfAReport()
    {
        VORBEL_FETCH_DRIVER(driver);
        // The doubled single quote is SQL's way to write one inside a literal: the stored name is
        // 报'表-1.
        db.setUp(driver, {QStringLiteral("insert into xtprnreport (RptName) values ('RPT-1'), ('RPTXY'), ('RPT-10'), ('RPT'), "
                                         "('报''表-1'), ('报\"表-1'), ('报表-1')")});
        QFETCH(QString, base);
        QTEST(ReportTemplateTable::storedNames(base), "listed");
    }
};

QTEST_MAIN(TestTableReads)
#include "tst_table_reads.moc"
