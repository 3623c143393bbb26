// Every grid-tool bridge when the grid-tools library cannot serve: its program stands in a
// folder of its own where either no "Brenlo.dll" is found (BRENLO_MISSING) or the file found
// first has none of the tool entries. Each bridge shows the one message, changes nothing and
// leaves nothing loaded.

#include "common/bridges.h"
#include "host_link/current_application.h"
#include "modal_driver.h"
#include "platform/data_list.h"
#include "platform/data_source.h"
#include "platform/database.h"
#include "platform/db_grid.h"
#include "platform/library_loader.h"
#include "recording_application.h"
#include "test_database.h"
#include "test_schema.h"

#include <QFileInfo>
#include <QTest>
#include <memory>

using namespace testing_support;
using namespace vorbel;

// One database, list and grid are built once in initTestCase and shared by every data row, which
// works because a failing bridge must leave them as they were. Each row calls one bridge twice,
// reads the message boxes from the recording application and then checks the cursor, the filter
// and the columns.
class TestGridBridgesFailures : public QObject {
    Q_OBJECT
    std::unique_ptr<TempSqlite> db;
    // Declared in order of dependence: the source is built on the list and the grid is given the
    // source, both as raw pointers, so the earlier ones must live longer.
    std::unique_ptr<plat::Connection> connection;
    std::unique_ptr<plat::DataList> list;
    std::unique_ptr<plat::DataSource> source;
    std::unique_ptr<plat::DbGrid> grid;
    RecordingApplication app;

#ifdef BRENLO_MISSING
    // The text is fixed when the program is built, so one source serves two programs, each with
    // its own failure.
    const QString expected = QStringLiteral("DLL文件打开失败，请查找！");
#else
    const QString expected = QStringLiteral("函数连接错误！");
#endif

private slots:
    void initTestCase()
    {
        // Checked before anything else, because the file beside the program decides which failure
        // occurs; with the wrong set-up the expected text would belong to the other case.
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/libBrenlo.so");
#ifdef BRENLO_MISSING
        QVERIFY2(!QFileInfo::exists(beside), "the program's folder must hold no grid-tools library");
#else
        QVERIFY2(QFileInfo::exists(beside), "the program's folder must hold the library without entries");
#endif
        db = std::make_unique<TempSqlite>(shelfSchema());
        db->exec("insert into shelf (ShelfCode, ShelfName) values ('S01','Bolt'), ('S02','apple')");
        db->defineAlias(QStringLiteral("FAILDB"));
        connection = std::make_unique<plat::Connection>();
        connection->setAliasName(QStringLiteral("FAILDB"));
        connection->setDatabaseName(QStringLiteral("FAILDB"));
        connection->open();
        list = std::make_unique<plat::DataList>();
        list->setDatabaseName(QStringLiteral("FAILDB"));
        list->setSql(QStringLiteral("select ShelfCode, ShelfName from shelf order by ShelfCode"));
        source = std::make_unique<plat::DataSource>(list.get());
        grid = std::make_unique<plat::DbGrid>();
        grid->setDataSource(source.get());
        list->open();
        // The cursor is put on S02, the second row, so that a bridge that goes back to the first
        // row is noticed in the final check.
        list->last();
        setCurrentApplication(&app);
    }
    void cleanupTestCase()
    {
        // Taken down against the order of building, so that no object is left pointing at one
        // already gone; the database goes last.
        grid.reset();
        source.reset();
        list.reset();
        connection.reset();
        db.reset();
    }

    void bridgeShowsTheMessage_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("GridLocate") << "GridLocate";
        QTest::newRow("GridFilter") << "GridFilter";
        QTest::newRow("SelectGridRow") << "SelectGridRow";
        QTest::newRow("GridColumns") << "GridColumns";
    }
    void bridgeShowsTheMessage()
    {
        QFETCH(QString, operation);
        app.clear();
        const auto watch = onNextModal();
        for (int call = 1; call <= 2; ++call) { // every call tries afresh
            // A row name without its own branch ends in GridColumns, so a new operation needs a
            // branch as well as a data row.
            if (operation == QLatin1String("GridLocate"))
                QVERIFY(!GridLocate(grid.get()));
            else if (operation == QLatin1String("GridFilter"))
                GridFilter(grid.get());
            else if (operation == QLatin1String("SelectGridRow"))
                QCOMPARE(SelectGridRow(QStringLiteral("shelf"), QStringLiteral("ShelfCode"), QStringLiteral("货架编码")),
                         QString());
            else
                GridColumns(grid.get());
            // Checked inside the loop, so a library left loaded by the first call is found before
            // the second.
            QCOMPARE(plat::Library::loadCount(QStringLiteral("Brenlo.dll")), 0);
        }
        settle();
        QVERIFY(!watch->shown);
        // Two calls must give exactly two boxes; a message shown only once, or twice for one call,
        // changes the list.
        QCOMPARE(app.texts(), (QStringList{expected, expected}));
        QCOMPARE(app.boxes.first().caption, QStringLiteral("管理系统"));
        QCOMPARE(app.boxes.first().style, (unsigned short)plat::MB_ICONERROR);
        QCOMPARE(list->fieldValue(QStringLiteral("ShelfCode")).toString(), QStringLiteral("S02"));
        QVERIFY(!list->isFiltered());
        QVERIFY(grid->isColumnVisible(0) && grid->isColumnVisible(1));
    }
};

QTEST_MAIN(TestGridBridgesFailures)
#include "tst_grid_bridges_failures.moc"
