// Measures "增加&A" of the add-goods dialog: 5,000 goods selected in its grid, 1,000 of them
// already on the shelf, added through the dialog's own add path (after its confirmation) onto
// the shelf that the window shows, so the 4,000 new rows also enter the window's goods list.
// The anchor, in the same run and on the same database: a bare prepared insert of the same
// 4,000 rows in one committed transaction. Both on the embedded database and through ODBC
// (the SQLite ODBC driver on the same file), then on a private PostgreSQL server through
// psqlODBC, started with the tests' own script (tests/support/pg_cluster.sh; set
// VORBEL_BENCH_NO_SERVER=1 to leave it out). Prints the best of the runs, the ratio and statement counts.
//
// Usage: bench_add_goods [catalogue goods] [selected] [already on the shelf] [runs]

#include "db/demo_database.h"
#include "private_server.h"
#include "host_link/library_connection.h"
#include "platform/data_list.h"
#include "platform/database.h"
#include "platform/db_grid.h"
#include "shelf/add_shelf_sp.h"
#include "shelf/shelf_register.h"
#include "shelf/sp_shelf_assign.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Timing {
    double ms = 0;
    quint64 statements = 0;
};

// The best of the runs: the machine is shared, and what others do only ever adds time.
double best(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

void mustExec(QSqlQuery &q, const QString &statement)
{
    if (!q.exec(statement)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(statement), qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

// The rows that each run adds are removed again between runs, outside the measurement.
void removeAdded(QSqlDatabase &bare, const QString &shelf, const QString &heldCondition)
{
    QSqlQuery q(bare);
    mustExec(q, QStringLiteral("delete from shelfspdz where ShelfCode='%1' and not (%2)").arg(shelf, heldCondition));
}

struct Run {
    QString name;
    double product = 0;
    double anchor = 0;
    quint64 productStatements = 0;
    int added = 0;
    int skipped = 0;
    int listRows = 0;
};

Run measure(const QString &name, const QString &alias, const QString &bareDriver, const QString &bareTarget,
            int selected, int held, int runs)
{
    Run result;
    result.name = name;
    plat::Connection connection;
    vorbel::ConnectDatabase(connection, alias, QString());
    vorbel::setLibraryConnection(&connection);

    QSqlDatabase bare = bench::openBare(bareDriver, bareTarget, QStringLiteral("bare-") + alias);

    // The window (its register and goods grid) on shelf BIG, and the dialog over it.
    auto *window = new vorbel::TfrmSpShelfAssign;
    vorbel::ShelfRegister *shelves = window->shelfRegister();
    shelves->reread();
    if (!shelves->shelves()->locate(QStringLiteral("ShelfCode"), QStringLiteral("BIG"), false, false)) {
        std::fprintf(stderr, "no shelf BIG\n");
        std::exit(1);
    }
    vorbel::TfrmAddShelfSp dialog(shelves);
    // Searched for the empty shelf: every goods is found, those on BIG among them.
    shelves->searchGoods(*dialog.Query1, QStringLiteral("EMPTY"), QStringLiteral(" order by incode asc "));
    // Both lists are read a page at a time: the user scrolled through them all.
    dialog.Query1->fetchAll();
    shelves->goods()->fetchAll();
    QSet<QString> onBig;
    for (int r = 0; r < shelves->goods()->recordCount(); ++r)
        onBig.insert(shelves->goods()->fieldValue(r, QStringLiteral("InCode")).toString());
    // The selection: the goods on BIG, then others, up to `selected`, in grid order.
    QItemSelectionModel *selection = dialog.DBGridEh1->selectionModel();
    QAbstractItemModel *model = dialog.DBGridEh1->model();
    QItemSelection rows;
    int chosen = 0, chosenHeld = 0;
    QStringList newCodes;
    for (int r = 0; r < dialog.Query1->recordCount() && chosen < selected; ++r) {
        const QString code = dialog.Query1->fieldValue(r, QStringLiteral("incode")).toString();
        const bool isHeld = onBig.contains(code);
        if (!isHeld && chosen - chosenHeld >= selected - held)
            continue;
        rows.select(model->index(r, 0), model->index(r, model->columnCount() - 1));
        ++chosen;
        if (isHeld)
            ++chosenHeld;
        else
            newCodes << code;
    }
    selection->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialog.TargetShelfCode = QStringLiteral("BIG");
    const QString heldCondition = QStringLiteral("InCode in (select InCode from held)");
    {
        QSqlQuery q(bare);
        q.exec(QStringLiteral("drop table if exists held"));
        mustExec(q, QStringLiteral("create table held (InCode char(13) primary key)"));
        mustExec(q, QStringLiteral("insert into held select InCode from shelfspdz where ShelfCode='BIG'"));
    }

    std::vector<double> product, anchor;
    for (int i = 0; i < runs; ++i) {
        // The product: the dialog's add path.
        const quint64 before = connection.statementCount();
        QElapsedTimer t;
        t.start();
        dialog.addSelected(dialog.DBGridEh1->selectedRowsInOrder());
        product.push_back(double(t.nsecsElapsed()) / 1e6);
        result.productStatements = connection.statementCount() - before;
        result.listRows = shelves->goods()->recordCount();
        removeAdded(bare, QStringLiteral("BIG"), heldCondition);
        shelves->rereadGoods();

        // The anchor: a bare prepared insert of the same new rows in one committed transaction.
        t.restart();
        bare.transaction();
        QSqlQuery insert(bare);
        insert.prepare(QStringLiteral("insert into shelfspdz (ShelfCode, InCode, Qty) values (?, ?, ?)"));
        for (const QString &code : std::as_const(newCodes)) {
            insert.bindValue(0, QStringLiteral("BIG"));
            insert.bindValue(1, code);
            insert.bindValue(2, QVariant(QMetaType::fromType<double>()));
            if (!insert.exec()) {
                std::fprintf(stderr, "anchor insert: %s\n", qPrintable(insert.lastError().text()));
                std::exit(1);
            }
        }
        bare.commit();
        anchor.push_back(double(t.nsecsElapsed()) / 1e6);
        insert.finish();
        removeAdded(bare, QStringLiteral("BIG"), heldCondition);
    }
    result.product = best(product);
    result.anchor = best(anchor);
    result.added = int(newCodes.size());
    result.skipped = chosenHeld;

    delete window;
    vorbel::setLibraryConnection(nullptr);
    connection.close();
    bare.close();
    return result;
}

void print(const Run &r)
{
    std::printf("%-13s add %8.2f ms (%llu statements)  bare prepared insert of the %d rows %8.2f ms (%d statements)"
                "  ratio %.2f  [added %d, skipped %d, goods list %d rows]\n",
                qPrintable(r.name), r.product, (unsigned long long)r.productStatements, r.added, r.anchor, r.added + 2,
                r.product / r.anchor, r.added, r.skipped, r.listRows);
    std::fflush(stdout);
}

// The same measurement on a private PostgreSQL server, filled as the embedded file.
void onPostgreSql(int goods, int selected, int held, int runs)
{
    const bench::PrivateServer server;
    if (!server.isRunning()) {
        std::printf("PostgreSQL    not measured: %s\n", qPrintable(server.error()));
        return;
    }
    const QString why = server.createDatabase(QStringLiteral("vorbel_add"), [&](QSqlDatabase &db) {
        vorbel::demo::createSchemaForServer(db);
        vorbel::demo::fillBenchData(db, goods, 20, QStringLiteral("BIG"), held);
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("insert into shelf (ShelfCode, ShelfName) values ('EMPTY', '空货架')")))
            throw vorbel::demo::DemoDatabaseError(q.lastError().text());
    });
    if (!why.isEmpty()) {
        std::printf("PostgreSQL    not measured: %s\n", qPrintable(why));
        return;
    }
    const QString target = server.connectionString(QStringLiteral("vorbel_add"));
    plat::aliases::define(QStringLiteral("ZELADDPG"), {plat::AliasDefinition::Kind::Odbc, target});
    print(measure(QStringLiteral("PostgreSQL"), QStringLiteral("ZELADDPG"), QStringLiteral("QODBC"), target, selected, held,
                  runs));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // Nothing remembered: a run neither reads nor changes the user's window layouts.
    qputenv("VPLATFORM_LAYOUT_FILE", QByteArray());
    QApplication app(argc, argv);
    const int goods = argc > 1 ? atoi(argv[1]) : 20000;
    const int selected = argc > 2 ? atoi(argv[2]) : 5000;
    const int held = argc > 3 ? atoi(argv[3]) : 1000;
    const int runs = argc > 4 ? atoi(argv[4]) : 11;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(file);
        db.open();
        vorbel::demo::createSchema(db);
        vorbel::demo::fillBenchData(db, goods, 20, QStringLiteral("BIG"), held);
        QSqlQuery q(db);
        q.exec(QStringLiteral("insert into shelf (ShelfCode, ShelfName) values ('EMPTY', '空货架')"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));

    plat::aliases::define(QStringLiteral("ZELADDLITE"), {plat::AliasDefinition::Kind::Sqlite, file});
    const QString odbc = QStringLiteral("DRIVER={SQLite3};Database=%1").arg(file);
    plat::aliases::define(QStringLiteral("ZELADDODBC"), {plat::AliasDefinition::Kind::Odbc, odbc});

    std::printf("add goods: %d selected, %d already on the shelf, catalogue %d goods, best of %d runs\n",
                selected, held, goods, runs);
    print(measure(QStringLiteral("embedded"), QStringLiteral("ZELADDLITE"), QStringLiteral("QSQLITE"), file, selected, held,
                  runs));
    print(measure(QStringLiteral("through ODBC"), QStringLiteral("ZELADDODBC"), QStringLiteral("QODBC"), odbc, selected, held,
                  runs));
    if (qEnvironmentVariable("VORBEL_BENCH_NO_SERVER") != QLatin1String("1"))
        onPostgreSql(goods, selected, held, runs);
    return 0;
}
