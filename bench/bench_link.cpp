// The window's actions over a shop's link to head office: the shelf register on a private
// PostgreSQL server through psqlODBC, once straight (0 ms) and once through a delaying relay
// on 127.0.0.1 that holds every chunk 15 ms each way (30 ms of round trip). For each action it
// prints the statements sent, the best time of the runs at both delays, the round trips they
// imply ((t30 - t0) / 30 ms) and the round trips the relay saw. Catalogue of 100,000 goods,
// 5,000 shelves, shelf BIG with 10,000 goods.
//
// Usage: bench_link [runs] [server-prepare]   (default 5 runs; "server-prepare" sets psqlODBC's
// own default, UseServerSidePrepare=1, to compare)

#include "db/demo_database.h"
#include "delay_relay.h"
#include "private_server.h"
#include "host_link/library_connection.h"
#include "host_link/system_params.h"
#include "platform/data_list.h"
#include "shelf/shelf_register.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace vorbel;

namespace {

const QString kBigShelf = QStringLiteral("BIG");
constexpr int kDelayMs = 15;

struct Measure {
    double ms = 1e30;
    quint64 statements = 0;
    long turns = 0;
};

// One workstation on one link: its connection and register.
struct Workstation {
    plat::Connection connection;
    std::unique_ptr<ShelfRegister> shelves;
    bench::DelayRelay *relay = nullptr;

    void open(const QString &alias)
    {
        ConnectDatabase(connection, alias, QString());
        setLibraryConnection(&connection);
        shelves = std::make_unique<ShelfRegister>();
        shelves->reread();
    }
    void use() { setLibraryConnection(&connection); }
    int rowOf(const QString &code)
    {
        plat::DataList *list = shelves->shelves();
        list->locate(QStringLiteral("ShelfCode"), code, false, false);
        return list->currentRow();
    }
};

// Times `action` (after `setUp`, which is not timed) `runs` times on a workstation.
Measure measure(Workstation &w, int runs, const std::function<void(int)> &setUp, const std::function<void(int)> &action)
{
    Measure m;
    w.use();
    for (int run = 0; run < runs; ++run) {
        if (setUp)
            setUp(run);
        const quint64 statements = w.connection.statementCount();
        const long turns = w.relay ? w.relay->turns() : 0;
        QElapsedTimer t;
        t.start();
        action(run);
        const double ms = t.nsecsElapsed() / 1e6;
        if (ms < m.ms) {
            m.ms = ms;
            m.statements = w.connection.statementCount() - statements;
            m.turns = w.relay ? w.relay->turns() - turns : 0;
        }
    }
    return m;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing remembered: a run neither reads nor changes the user's window layouts.
    qputenv("VPLATFORM_LAYOUT_FILE", QByteArray());
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    bench::PrivateServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "no private PostgreSQL server: %s\n", qPrintable(server.error()));
        return 1;
    }
    const QString why = server.createDatabase(QStringLiteral("vorbel_link"), [](QSqlDatabase &db) {
        vorbel::demo::createSchemaForServer(db);
        vorbel::demo::fillBenchData(db, 100000, 5000, kBigShelf, 10000);
    });
    if (!why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    QString direct = server.connectionString(QStringLiteral("vorbel_link"));
    const int port = QRegularExpression(QStringLiteral("Port=(\\d+)")).match(direct).captured(1).toInt();
    bench::DelayRelay relay(port, kDelayMs);
    QString delayed = direct;
    if (argc > 2 && QLatin1String(argv[2]) == QLatin1String("server-prepare")) {
        direct += QStringLiteral(";UseServerSidePrepare=1");
        delayed += QStringLiteral(";UseServerSidePrepare=1");
    }
    delayed.replace(QRegularExpression(QStringLiteral("Port=\\d+")), QStringLiteral("Port=%1").arg(relay.port()));
    plat::aliases::define(QStringLiteral("LINK0"), {plat::AliasDefinition::Kind::Odbc, direct});
    plat::aliases::define(QStringLiteral("LINK30"), {plat::AliasDefinition::Kind::Odbc, delayed});

    Workstation near, far;
    far.relay = &relay;
    try {
        near.open(QStringLiteral("LINK0"));
        far.open(QStringLiteral("LINK30"));
    } catch (const plat::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    // Goods not yet on the small shelves, five per add, and shelves to delete, each workstation
    // its own.
    QStringList freeGoods;
    {
        plat::Query q;
        q.setDatabaseName(near.connection.databaseName());
        q.setSql(QStringLiteral("select incode from goods where incode not in (select InCode from shelfspdz) order by incode"));
        q.open();
        for (const auto &row : q.rows())
            freeGoods << row.first().toString();
    }
    struct Action {
        const char *name;
        std::function<void(Workstation &, int)> setUp;
        std::function<void(Workstation &, int)> run;
    };
    const auto firstShelfRows = [](Workstation &w, int) { w.shelves->shelves()->moveTo(1); };
    int turnOfAdd = 0, turnOfDelete = 0;
    const std::vector<Action> actions{
        {"open the window",
         nullptr,
         [](Workstation &w, int) {
             w.shelves = std::make_unique<ShelfRegister>();
             LoadSystemParams();
             w.shelves->reread();
         }},
        {"shelf click (first page)", [](Workstation &w, int) { w.shelves->shelves()->moveTo(0); },
         [](Workstation &w, int) { w.shelves->shelves()->moveTo(w.rowOf(kBigShelf)); }},
        {"refresh", nullptr, [](Workstation &w, int) { w.shelves->reread(); }},
        {"search, first rows", nullptr,
         [](Workstation &w, int) {
             plat::DataList found; // read a page at a time, as the add-goods dialog's list
             found.setKeyFields({QStringLiteral("incode")});
             w.shelves->searchGoods(found, QStringLiteral("A01"), QString());
         }},
        {"add 5 goods", firstShelfRows,
         [&](Workstation &w, int) {
             QVector<GoodsToAdd> goods;
             for (int i = 0; i < 5; ++i)
                 goods.append({freeGoods.value(turnOfAdd++), {}, {}, {}, {}});
             w.shelves->addGoods(w.shelves->currentShelfCode(), goods);
         }},
        {"remove one goods", firstShelfRows, [](Workstation &w, int) { w.shelves->removeGoods(); }},
        {"save a shelf edit", [](Workstation &w, int) { w.shelves->reread(); w.shelves->shelves()->moveTo(2); },
         [](Workstation &w, int run) {
             w.shelves->beginEditShelf();
             w.shelves->shelves()->setFieldValue(QStringLiteral("ShelfName"), QStringLiteral("货架%1").arg(run));
             w.shelves->saveShelf();
         }},
        {"delete a shelf", [&](Workstation &w, int) { w.shelves->shelves()->moveTo(10 + turnOfDelete++); },
         [](Workstation &w, int) { w.shelves->deleteShelf(); }},
        {"walk 10,000 goods row by row",
         [](Workstation &w, int) {
             w.shelves->shelves()->moveTo(w.rowOf(kBigShelf));
             w.shelves->rereadGoods(); // its first page only, as a click leaves it
         },
         [](Workstation &w, int) {
             plat::DataList *goods = w.shelves->goods();
             for (goods->first(); !goods->eof(); goods->next()) {
             }
         }},
    };
    std::printf("PostgreSQL through psqlODBC, %d ms each way on the delayed link; best of %d runs\n", kDelayMs, runs);
    std::printf("%-30s %10s %10s %10s %12s %12s\n", "action", "statements", "0 ms", "30 ms", "round trips", "relay saw");
    int exitCode = 0;
    for (const Action &a : actions) {
        try {
            const auto setUp = [&](Workstation &w) {
                return a.setUp ? std::function<void(int)>([&](int run) { a.setUp(w, run); }) : std::function<void(int)>();
            };
            const Measure m0 = measure(near, runs, setUp(near), [&](int run) { a.run(near, run); });
            const Measure m30 = measure(far, runs, setUp(far), [&](int run) { a.run(far, run); });
            std::printf("%-30s %10llu %9.1fms %9.1fms %12.1f %12ld\n", a.name, static_cast<unsigned long long>(m30.statements),
                        m0.ms, m30.ms, (m30.ms - m0.ms) / (2.0 * kDelayMs), m30.turns);
        } catch (const plat::Error &e) {
            std::printf("%-30s failed: %s\n", a.name, qPrintable(e.message()));
            exitCode = 1;
        }
    }
    setLibraryConnection(nullptr);
    return exitCode;
}
