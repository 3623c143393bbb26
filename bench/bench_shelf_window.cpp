// Measures what a user waits for in the shelf–goods window, each against a baseline of the
// same run:
//  1. re-reading the goods of a shelf with 10,000 goods (out of a 100,000-goods catalogue),
//     looked-up columns included, against a bare SELECT of the same rows;
//  2. the export call until the window is shown with a 5,000-shelf list, against a bare
//     SELECT of the shelves.
// Prints medians of several runs, the ratios, and how many statements one re-read sends.
//
// Usage: bench_shelf_window [goods] [shelves] [goodsOnBigShelf] [runs]

#include "db/demo_database.h"
#include "host_link/host_share_block.h"
#include "host_link/library_connection.h"
#include "host_link/vorbel.h"
#include "platform/application.h"
#include "platform/database.h"
#include "platform/gbk.h"
#include "platform/library_loader.h"
#include "platform/shared_memory.h"
#include "shelf/sp_shelf_assign.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMdiArea>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int bareSelect(const QString &connection, const QString &statement)
{
    QSqlQuery q(QSqlDatabase::database(connection));
    q.setForwardOnly(true);
    q.exec(statement);
    int n = 0;
    while (q.next()) {
        for (int c = 0; c < q.record().count(); ++c)
            (void)q.value(c);
        ++n;
    }
    return n;
}

void noCallback(void *, void *) {}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int goods = argc > 1 ? atoi(argv[1]) : 100000;
    const int shelves = argc > 2 ? atoi(argv[2]) : 5000;
    const int onBigShelf = argc > 3 ? atoi(argv[3]) : 10000;
    const int runs = argc > 4 ? atoi(argv[4]) : 7;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(file);
        db.open();
        vorbel::demo::createSchema(db);
        vorbel::demo::fillBenchData(db, goods, shelves, QStringLiteral("BIG"), onBigShelf);
        QSqlQuery(db).exec(QStringLiteral("insert into Important (PrintRpt, PrtRptMode, Rprecision) values (1, 0, 2)"));
    }
    QSqlDatabase::database(QStringLiteral("fill")).close();
    QSqlDatabase bare = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
    bare.setDatabaseName(file);
    bare.open();

    // The host's side: share block, alias, main window, the library loaded by the loader.
    plat::aliases::define(QStringLiteral("ZELBENCH"), {plat::AliasDefinition::Kind::Sqlite, file});
    plat::SharedMemory block;
    plat::SharedMemory::remove(vorbel::kHostShareBlockName);
    block.create(vorbel::kHostShareBlockName, vorbel::kHostShareBlockSize, plat::SharedMemory::platformId());
    unsigned char *p = block.map(vorbel::kHostShareBlockSize);
    std::memset(p, 0, vorbel::kHostShareBlockSize);
    plat::gbk::writeFixedField(p, vorbel::kDbAliasOffset, vorbel::kDbAliasWidth, QStringLiteral("ZELBENCH"));
    plat::gbk::writeFixedField(p, vorbel::kUserCodeOffset, vorbel::kUserCodeWidth, QStringLiteral("QUILT"));
    QMainWindow main;
    auto *area = new QMdiArea;
    main.setCentralWidget(area);
    main.show();
    auto hostApp = std::make_unique<plat::Application>(QStringLiteral("bench"), area);
    plat::Library vorbel;
    if (!vorbel.load(QStringLiteral("Vorbel.dll"))) {
        std::fprintf(stderr, "load failed: %s\n", vorbel.errorText().toLocal8Bit().constData());
        return 1;
    }
    auto callForm = vorbel.resolveAs<decltype(&CallFormSpShelfAssign)>("CallFormSpShelfAssign");
    TGrantCtrl grant;
    std::memset(&grant, 0, sizeof grant);

    // 2. Export call to window shown.
    const double shelvesBare = medianMs(runs, [&] { bareSelect(QStringLiteral("bare"), QStringLiteral("select * from shelf order by shelfcode ")); });
    const double openWindow = medianMs(runs, [&] {
        auto *w = static_cast<vorbel::TfrmSpShelfAssign *>(callForm(hostApp.get(), &noCallback, grant, 0));
        QCoreApplication::processEvents();
        delete w;
    });

    // 1. Re-reading the goods of the big shelf.
    auto *w = static_cast<vorbel::TfrmSpShelfAssign *>(callForm(hostApp.get(), &noCallback, grant, 0));
    const int bigRow = [&] {
        for (int r = 0; r < w->QueryShelf->recordCount(); ++r)
            if (w->QueryShelf->fieldValue(r, QStringLiteral("ShelfCode")).toString() == QLatin1String("BIG"))
                return r;
        return -1;
    }();
    const int other = bigRow == 0 ? 1 : 0;
    const double goodsBare = medianMs(runs, [&] {
        bareSelect(QStringLiteral("bare"), QStringLiteral("select * from shelfspdz where ShelfCode='BIG'"));
    });
    plat::Connection *c = vorbel::LibraryConnection();
    quint64 statements = 0;
    const double goodsList = medianMs(runs, [&] {
        w->QueryShelf->moveTo(other);
        const quint64 before = c->statementCount();
        w->QueryShelf->moveTo(bigRow); // one re-read of the goods list
        statements = c->statementCount() - before;
    });
    const int rows = w->QueryBody->recordCount();
    // The move to the other shelf re-reads a small list as well: take its share out.
    const double smallList = medianMs(runs, [&] { w->QueryShelf->moveTo(bigRow == 0 ? 2 : 0); w->QueryShelf->moveTo(other); }) / 2;

    std::printf("catalogue %d goods, %d shelves, %d goods on the shelf read (%d rows)\n", goods, shelves, onBigShelf, rows);
    std::printf("goods list re-read:   %8.2f ms  bare SELECT %8.2f ms  ratio %.2f  (%llu statements per re-read)\n",
                goodsList - smallList, goodsBare, (goodsList - smallList) / goodsBare, (unsigned long long)statements);
    std::printf("export call to shown: %8.2f ms  bare SELECT of the shelves %8.2f ms  ratio %.2f\n",
                openWindow, shelvesBare, openWindow / shelvesBare);

    delete w;
    hostApp.reset();
    vorbel.free();
    return 0;
}
