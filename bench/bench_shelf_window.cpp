// Measures what a user waits for in the shelf–goods window, each against a baseline of the
// same run:
//  1. re-reading the goods of a shelf with 10,000 goods (out of a 100,000-goods catalogue),
//     looked-up columns included, against a bare SELECT of the same rows;
//  2. the export call until the window is shown with a 5,000-shelf list, against a bare
//     SELECT of the shelves.
// Prints medians of several runs, the ratios, and how many statements one re-read sends.
//
// Each is measured on two paths: the embedded SQLite file, and PostgreSQL through psqlODBC,
// where every statement is a round trip to a server. For the second the benchmark starts a
// private PostgreSQL server of its own (tests/support/pg_cluster.sh), measures in a child
// process (the library is loaded once per process, with the alias of its share block) and
// stops the server at the end. VORBEL_BENCH_NO_SERVER=1 leaves the server path out.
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
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QMainWindow>
#include <QMdiArea>
#include <QSqlDatabase>
#include <QSqlError>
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

struct Figures {
    int rows = 0;
    double goodsList = 0, goodsBare = 0, openWindow = 0, shelvesBare = 0;
    unsigned long long statements = 0;
};

// The host's side (share block, alias, main window, the library loaded by the loader) over
// the alias ZELBENCH, and the measurements; `bare` is a plain connection to the same data.
bool measure(const plat::AliasDefinition &where, const QString &bare, int runs, Figures &f)
{
    plat::aliases::define(QStringLiteral("ZELBENCH"), where);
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
        return false;
    }
    auto callForm = vorbel.resolveAs<decltype(&CallFormSpShelfAssign)>("CallFormSpShelfAssign");
    TGrantCtrl grant;
    std::memset(&grant, 0, sizeof grant);

    // 2. Export call to window shown.
    f.shelvesBare = medianMs(runs, [&] { bareSelect(bare, QStringLiteral("select * from shelf order by shelfcode ")); });
    f.openWindow = medianMs(runs, [&] {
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
    f.goodsBare = medianMs(runs, [&] {
        bareSelect(bare, QStringLiteral("select * from shelfspdz where ShelfCode='BIG'"));
    });
    plat::Connection *c = vorbel::LibraryConnection();
    quint64 statements = 0;
    const double goodsList = medianMs(runs, [&] {
        w->QueryShelf->moveTo(other);
        const quint64 before = c->statementCount();
        w->QueryShelf->moveTo(bigRow); // one re-read of the goods list
        statements = c->statementCount() - before;
    });
    f.rows = w->QueryBody->recordCount();
    // The move to the other shelf re-reads a small list as well: take its share out.
    const double smallList = medianMs(runs, [&] { w->QueryShelf->moveTo(bigRow == 0 ? 2 : 0); w->QueryShelf->moveTo(other); }) / 2;
    f.goodsList = goodsList - smallList;
    f.statements = statements;

    delete w;
    hostApp.reset();
    vorbel.free();
    return true;
}

QString figureLine(const Figures &f)
{
    return QStringLiteral("FIGURES %1 %2 %3 %4 %5 %6")
        .arg(f.rows).arg(f.goodsList).arg(f.goodsBare).arg(f.openWindow).arg(f.shelvesBare).arg(f.statements);
}

bool parseFigures(const QString &line, Figures &f)
{
    const QStringList v = line.split(QLatin1Char(' '));
    if (v.size() != 7 || v.at(0) != QLatin1String("FIGURES"))
        return false;
    f.rows = v.at(1).toInt();
    f.goodsList = v.at(2).toDouble();
    f.goodsBare = v.at(3).toDouble();
    f.openWindow = v.at(4).toDouble();
    f.shelvesBare = v.at(5).toDouble();
    f.statements = v.at(6).toULongLong();
    return true;
}

const QString kPgScript = QStringLiteral(VORBEL_SOURCE_DIR "/tests/support/pg_cluster.sh");

// The PostgreSQL path: a private server, a database filled as the embedded one, and the
// measurements in a child process. Returns false with the reason when it cannot be measured.
bool measureOnPostgreSql(const QString &self, int goods, int shelves, int onBigShelf, int runs, Figures &f, QString &why)
{
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("pg.env"));
    QProcess start;
    start.start(QStringLiteral("bash"), {kPgScript, QStringLiteral("start"), state});
    if (!start.waitForFinished(120000) || start.exitCode() != 0) {
        why = QString::fromLocal8Bit(start.readAllStandardError()).trimmed();
        return false;
    }
    const int port = QString::fromLatin1(start.readAllStandardOutput()).trimmed().toInt();
    const auto server = [port](const QString &database) {
        return QStringLiteral("DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=%2;Uid=vorbel;Protocol=7.4-1")
            .arg(port).arg(database);
    };
    bool ok = false;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("pgadmin"));
        admin.setDatabaseName(server(QStringLiteral("postgres")));
        if (admin.open() && QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE vorbel_bench TEMPLATE vorbel_template"))) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("pgfill"));
            db.setDatabaseName(server(QStringLiteral("vorbel_bench")));
            try {
                if (!db.open())
                    throw vorbel::demo::DemoDatabaseError(db.lastError().text());
                vorbel::demo::createSchemaForServer(db);
                vorbel::demo::fillBenchData(db, goods, shelves, QStringLiteral("BIG"), onBigShelf);
                QSqlQuery(db).exec(QStringLiteral("insert into Important (PrintRpt, PrtRptMode, Rprecision) values (1, 0, 2)"));
                QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
                ok = true;
            } catch (const vorbel::demo::DemoDatabaseError &e) {
                why = e.message();
            }
            db.close();
        } else {
            why = admin.lastError().text();
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pgfill"));
    QSqlDatabase::removeDatabase(QStringLiteral("pgadmin"));
    if (ok) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(self, {QStringLiteral("--measure-odbc"), server(QStringLiteral("vorbel_bench")), QString::number(runs)});
        child.waitForFinished(-1);
        ok = false;
        for (const QString &line : QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n')))
            ok = ok || parseFigures(line.trimmed(), f);
        if (!ok)
            why = QStringLiteral("the measuring process gave no figures (exit code %1)").arg(child.exitCode());
    }
    QProcess stop;
    stop.start(QStringLiteral("bash"), {kPgScript, QStringLiteral("stop"), state});
    stop.waitForFinished(60000);
    return ok;
}

void print(const char *path, const Figures &f)
{
    std::printf("%s\n", path);
    std::printf("  goods list re-read:   %8.2f ms  bare SELECT %8.2f ms  ratio %.2f  (%llu statements per re-read, %d rows)\n",
                f.goodsList, f.goodsBare, f.goodsList / f.goodsBare, f.statements, f.rows);
    std::printf("  export call to shown: %8.2f ms  bare SELECT of the shelves %8.2f ms  ratio %.2f\n",
                f.openWindow, f.shelvesBare, f.openWindow / f.shelvesBare);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);

    if (argc == 4 && QByteArray(argv[1]) == "--measure-odbc") {
        // The child of the PostgreSQL path: measures on the server and prints the figures.
        const QString target = QString::fromLocal8Bit(argv[2]);
        QSqlDatabase bare = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("bare"));
        bare.setDatabaseName(target);
        if (!bare.open()) {
            std::fprintf(stderr, "%s\n", bare.lastError().text().toLocal8Bit().constData());
            return 1;
        }
        Figures f;
        if (!measure({plat::AliasDefinition::Kind::Odbc, target, plat::kDefaultLockTimeoutMs}, QStringLiteral("bare"), atoi(argv[3]), f))
            return 1;
        std::printf("%s\n", qPrintable(figureLine(f)));
        return 0;
    }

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

    Figures embedded;
    if (!measure({plat::AliasDefinition::Kind::Sqlite, file, plat::kDefaultLockTimeoutMs}, QStringLiteral("bare"), runs, embedded))
        return 1;
    std::printf("catalogue %d goods, %d shelves, %d goods on the shelf read\n", goods, shelves, onBigShelf);
    print("embedded SQLite", embedded);
    std::fflush(stdout);

    if (qEnvironmentVariable("VORBEL_BENCH_NO_SERVER") == QLatin1String("1"))
        return 0;
    Figures server;
    QString why;
    if (!measureOnPostgreSql(QCoreApplication::applicationFilePath(), goods, shelves, onBigShelf, runs, server, why)) {
        std::printf("PostgreSQL through psqlODBC: not measured: %s\n", qPrintable(why));
        return 1;
    }
    print("PostgreSQL through psqlODBC (private server on 127.0.0.1)", server);
    return 0;
}
