#pragma once
// A real SQLite back-office database for the report tests: the library's connection on it, a
// recording application object as the current one, and the shelf and goods lists read from it
// as the shelf-goods window reads them (field names, fixed-width texts, the price format).

#include "host_link/current_application.h"
#include "host_link/library_connection.h"
#include "modal_steps.h"
#include "platform/data_list.h"
#include "platform/database.h"
#include "recording_application.h"
#include "test_database.h"
#include "test_schema.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace report_testing {

class ReportFixture {
public:
    explicit ReportFixture(const QString &alias = QStringLiteral("REPORTDB"))
        : m_alias(alias), db(testing_support::shelfSchema())
    {
        db.defineAlias(alias);
        vorbel::ConnectDatabase(connection, alias, QString());
        vorbel::setLibraryConnection(&connection);
        vorbel::setCurrentApplication(&app);

        shelves.setDatabaseName(connection.databaseName());
        shelves.addTextField(QStringLiteral("ShelfCode"), 50);
        shelves.addTextField(QStringLiteral("ShelfName"), 50);
        shelves.addTextField(QStringLiteral("ShelfType"), 50);
        shelves.addTextField(QStringLiteral("ShelfSpecs"), 50);
        shelves.addTextField(QStringLiteral("GrpNo"), 6);
        shelves.addTextField(QStringLiteral("FzPep"), 12);
        shelves.addTextField(QStringLiteral("Remark"), 100);
        shelves.setSql(QStringLiteral("select * from shelf order by shelfcode "));

        goods.setDatabaseName(connection.databaseName());
        goods.addTextField(QStringLiteral("ShelfCode"), 50);
        goods.addTextField(QStringLiteral("InCode"), 13);
        goods.addNumberField(QStringLiteral("Qty"));
        goods.addTextField(QStringLiteral("fname"), 30);
        goods.addTextField(QStringLiteral("barcode"), 30);
        goods.addTextField(QStringLiteral("specs"), 12);
        goods.addNumberField(QStringLiteral("snprc"));
        goods.setSql(QStringLiteral("select b.ShelfCode, b.InCode, b.Qty, g.fname, g.barcode, g.specs, g.snprc "
                                    "from shelfspdz b left join goods g on g.incode = b.InCode "
                                    "where b.ShelfCode=:ShelfCode order by b.InCode "));
        goods.setDisplayFormat(QStringLiteral("snprc"), QStringLiteral(",0.00"));
    }

    ~ReportFixture()
    {
        goods.close();
        shelves.close();
        vorbel::setCurrentApplication(nullptr);
        vorbel::setLibraryConnection(nullptr);
        connection.close();
        plat::aliases::undefine(m_alias);
    }

    void addShelf(const QString &code, const QString &name)
    {
        db.exec(QStringLiteral("insert into shelf values ('%1','%2','端架','1.2米','0101','张明','')").arg(code, name));
    }

    // `count` goods numbered from 1 on the shelf, priced 1000.5 + n.
    void addGoods(const QString &shelf, int count)
    {
        for (int n = 1; n <= count; ++n) {
            const QString code = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
            db.exec(QStringLiteral("insert into goods (incode, barcode, fname, specs, snprc) "
                                   "values ('%1','69%1','商品%2','500g',%3)")
                        .arg(code)
                        .arg(n)
                        .arg(1000.5 + n));
            db.exec(QStringLiteral("insert into shelfspdz values ('%1','%2',1)").arg(shelf, code));
        }
    }

    // A row of the template table: the name, and a designed template when one is given.
    void addStoredTemplate(const QString &name, const QString &json = QString())
    {
        plat::Query q;
        q.setDatabaseName(connection.databaseName());
        q.setSql(QStringLiteral("insert into xtprnreport (RptName, RptTemplate) values (:name, :json)"));
        q.setParam(QStringLiteral("name"), name);
        q.setParam(QStringLiteral("json"), json.isEmpty() ? QVariant() : QVariant(json));
        q.execSql();
    }

    // Opens the shelves and the goods of `shelf`, which becomes the shelves' current row.
    void openLists(const QString &shelf)
    {
        shelves.open();
        shelves.locate(QStringLiteral("ShelfCode"), shelf, false, false);
        goods.close();
        goods.setParam(QStringLiteral("ShelfCode"), shelf);
        goods.open();
    }

private:
    QString m_alias;

public:
    testing_support::TempSqlite db;
    plat::Connection connection;
    testing_support::RecordingApplication app{QStringLiteral("报表测试")};
    plat::DataList shelves;
    plat::DataList goods;
};

using testing_support::onNextModal;

} // namespace report_testing
