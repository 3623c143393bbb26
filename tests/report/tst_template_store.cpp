// The report templates in table xtprnreport on every server the product speaks to, one body
// per driver row: a template designed and saved is read back whole (also a long one), saved
// again in place, listed by the print chooser's statement, and the base name's default goes
// before the caller's.

#include "common/report_chooser.h"
#include "driver_rows.h"
#include "tools/quarrin/report_template.h"

#include <QtTest>

using namespace testing_support;
using namespace quarrin;

class TestTemplateStore : public QObject {
    Q_OBJECT
    DriverDatabase db;

    void open(Driver driver)
    {
        db.setUp(driver, {QStringLiteral("insert into xtprnreport (RptName) values ('货架商品对照01')")});
    }
    TemplateStore store() const { return TemplateStore(db.connection.databaseName()); }

    static ReportTemplate wideTemplate(int columns)
    {
        ReportTemplate t;
        t.title = QStringLiteral("货架商品对照");
        t.orientation = QPageLayout::Landscape;
        for (int i = 0; i < columns; ++i)
            t.columns << Column{QStringLiteral("Field%1").arg(i), QStringLiteral("第%1列的标题").arg(i), double(10 + i % 20),
                                i % 2 ? Align::Right : Align::Left};
        return t;
    }

private slots:
    void cleanup() { db.tearDown(); }

    void designedTemplatesRoundTrip_data() { addDriverRows(); }
    void designedTemplatesRoundTrip()
    {
        VORBEL_FETCH_DRIVER(driver);
        open(driver);
        const QString name = QStringLiteral("货架商品对照-2");
        QVERIFY(!store().exists(name));
        // Long enough to need the column's full size (over 8,000 bytes of JSON).
        const ReportTemplate designed = wideTemplate(60);
        store().save(name, designed);
        QCOMPARE(store().load(name).value(), designed);
        QCOMPARE(db.count(QStringLiteral("select count(*) from xtprnreport")), 2);

        // Designed again: the row's template is replaced; a listed name without one is filled.
        store().save(name, wideTemplate(3));
        QCOMPARE(store().load(name)->columns.size(), 3);
        store().save(QStringLiteral("货架商品对照01"), wideTemplate(2));
        QCOMPARE(store().load(QStringLiteral("货架商品对照01"))->columns.size(), 2);
        QCOMPARE(db.count(QStringLiteral("select count(*) from xtprnreport")), 2);

        // The print chooser lists what was designed.
        vorbel::TfrmSelfrRpt chooser;
        chooser.ChooseMode = 1;
        chooser.RptBaseName = QStringLiteral("货架商品对照");
        chooser.show();
        QCOMPARE(chooser.entries(), (QStringList{QStringLiteral("货架商品对照-2"), QStringLiteral("货架商品对照01")}));
    }

    void theBaseNameDefaultGoesFirst_data() { addDriverRows(); }
    void theBaseNameDefaultGoesFirst()
    {
        VORBEL_FETCH_DRIVER(driver);
        open(driver);
        ReportTemplate caller = wideTemplate(1);
        QCOMPARE(store().loadOrDefault(QStringLiteral("货架商品对照01"), nullptr, nullptr, caller), caller);
        ReportTemplate shop = wideTemplate(4);
        store().save(QStringLiteral("货架商品对照"), shop);
        QCOMPARE(store().loadOrDefault(QStringLiteral("货架商品对照01"), nullptr, nullptr, caller), shop);
    }
};

QTEST_MAIN(TestTemplateStore)
#include "tst_template_store.moc"
