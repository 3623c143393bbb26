// Measures what a user waits for in the shelf–goods window, each against the anchor of the same
// run that does the same work with Qt's own classes and nothing of ours:
//  1. clicking a shelf that holds 10,000 goods (100,000-goods catalogue): the goods list read
//     with its looked-up columns, against a bare prepared LEFT JOIN of the same columns reading
//     as many rows as the list read; and walking the whole list against the bare JOIN of every
//     row;
//  2. the export call until the window is painted, 5,000 shelves, against a QTableView over a
//     QSqlQueryModel of the shelves statement, painted;
//  3. sorting the big shelf's goods by a title click, and removing 10, 1,000 and all of its
//     goods at once, against bare prepared statements of the same work, with the statements
//     each sends (they must not grow with the number of goods);
//  4. the add-goods search over 1,000,000 goods, as "执行&E" with no condition and the first
//     sort item runs it: statement opened until the first rows are painted, against the raw
//     statement's first 256 rows; with the dialog's resident memory before and after.
// Prints the best of several runs, the ratios, and the statements each action sends.
//
// The databases are made by vorbel_bench_db (db/) beside this program and kept in
// VORBEL_BENCH_DIR (default: a folder in the temporary folder), so later runs start at once.
// Each part runs in a process of its own, so that one part's memory does not hide another's.
//
// The parts run on the embedded SQLite file and again on PostgreSQL through psqlODBC, where
// every statement is a round trip to a server: the benchmark starts a private server of its
// own (tests/support/pg_cluster.sh), fills it with the 100,000-goods catalogue (the search
// there runs over it) and stops it at the end. VORBEL_BENCH_NO_SERVER=1 leaves that path out.
//
// Usage: bench_shelf_window [runs, default 15]
//        bench_shelf_window --part window|search <database file | odbc:connection string> [runs]

#include "db/demo_database.h"
#include "private_server.h"
#include "host_link/host_share_block.h"
#include "host_link/library_connection.h"
#include "host_link/vorbel.h"
#include "platform/application.h"
#include "platform/data_list.h"
#include "platform/database.h"
#include "platform/db_grid.h"
#include "platform/gbk.h"
#include "platform/library_loader.h"
#include "platform/shared_memory.h"
#include "shelf/add_shelf_sp.h"
#include "shelf/shelf_register.h"
#include "shelf/sp_shelf_assign.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMainWindow>
#include <QMdiArea>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QString kBigShelf = QStringLiteral("BIG");
// What "查询全部" and "执行&E" return with the demo's query items: no condition, the first
// sort item (商品编码) ascending.
const QString kSearchCondition = QStringLiteral(" order by incode asc ");

double bestMs(int runs, const std::function<void()> &work, const std::function<void()> &between = {})
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        if (between)
            between();
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

// The best of several runs of two pieces of work, run in turns, so that a change in the
// machine's load meets both alike.
std::pair<double, double> bestOfBoth(int runs, const std::function<void()> &ours, const std::function<void()> &anchor,
                                     const std::function<void()> &between = {})
{
    double a = 1e300, b = 1e300;
    for (int i = 0; i < runs; ++i) {
        a = std::min(a, bestMs(1, ours, between));
        b = std::min(b, bestMs(1, anchor, between));
    }
    return {a, b};
}

// Reads `limit` rows (all when negative) of a prepared statement with one bound value, touching
// every value, as a program that uses Qt's classes alone would.
int barePrepared(const QString &connection, const QString &statement, const QVariant &value, int limit = -1)
{
    QSqlQuery q(QSqlDatabase::database(connection));
    q.setForwardOnly(true);
    q.prepare(statement);
    if (value.isValid())
        q.addBindValue(value);
    q.exec();
    int n = 0;
    const int columns = q.record().count();
    while ((limit < 0 || n < limit) && q.next()) {
        for (int c = 0; c < columns; ++c)
            (void)q.value(c);
        ++n;
    }
    q.finish();
    return n;
}

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Until the widget has been painted: the events that show it are processed, and when they
// brought no paint (nothing was exposed), it is painted at once.
void paint(QWidget *w)
{
    struct PaintSeen : QObject {
        bool seen = false;
        bool eventFilter(QObject *, QEvent *e) override
        {
            seen = seen || e->type() == QEvent::Paint;
            return false;
        }
    } watch;
    w->installEventFilter(&watch);
    QCoreApplication::processEvents();
    w->removeEventFilter(&watch);
    if (!watch.seen)
        w->repaint();
}

void noCallback(void *, void *) {}

// The host's side: share block, alias, main window, the library loaded by the loader.
struct Host {
    plat::SharedMemory block;
    QMainWindow main;
    QMdiArea *area = nullptr;
    std::unique_ptr<plat::Application> app;
    plat::Library vorbel;
    decltype(&CallFormSpShelfAssign) callForm = nullptr;
    TGrantCtrl grant;

    bool start(const QString &where)
    {
        plat::AliasDefinition alias;
        if (where.startsWith(QLatin1String("odbc:")))
            alias = {plat::AliasDefinition::Kind::Odbc, where.mid(5)};
        else
            alias = {plat::AliasDefinition::Kind::Sqlite, where};
        plat::aliases::define(QStringLiteral("ZELBENCH"), alias);
        plat::SharedMemory::remove(vorbel::kHostShareBlockName);
        block.create(vorbel::kHostShareBlockName, vorbel::kHostShareBlockSize, plat::SharedMemory::platformId());
        unsigned char *p = block.map(vorbel::kHostShareBlockSize);
        std::memset(p, 0, vorbel::kHostShareBlockSize);
        plat::gbk::writeFixedField(p, vorbel::kDbAliasOffset, vorbel::kDbAliasWidth, QStringLiteral("ZELBENCH"));
        plat::gbk::writeFixedField(p, vorbel::kUserCodeOffset, vorbel::kUserCodeWidth, QStringLiteral("QUILT"));
        area = new QMdiArea;
        main.setCentralWidget(area);
        main.resize(1000, 700);
        main.show();
        app = std::make_unique<plat::Application>(QStringLiteral("bench"), area);
        if (!vorbel.load(QStringLiteral("Vorbel.dll"))) {
            std::fprintf(stderr, "load failed: %s\n", vorbel.errorText().toLocal8Bit().constData());
            return false;
        }
        callForm = vorbel.resolveAs<decltype(&CallFormSpShelfAssign)>("CallFormSpShelfAssign");
        std::memset(&grant, 0, sizeof grant);
        return true;
    }
    vorbel::TfrmSpShelfAssign *openWindow()
    {
        return static_cast<vorbel::TfrmSpShelfAssign *>(callForm(app.get(), &noCallback, grant, 0));
    }
    ~Host()
    {
        app.reset();
        vorbel.free();
    }
};

quint64 statements() { return vorbel::LibraryConnection()->statementCount(); }

// The plain Qt connection "bare" to the same data as the library's.
bool openBare(const QString &where)
{
    const bool odbc = where.startsWith(QLatin1String("odbc:"));
    QSqlDatabase bare = QSqlDatabase::addDatabase(odbc ? QStringLiteral("QODBC") : QStringLiteral("QSQLITE"), QStringLiteral("bare"));
    bare.setDatabaseName(odbc ? where.mid(5) : where);
    if (!bare.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(bare.lastError().text()));
        return false;
    }
    return true;
}

// Sorting the big shelf's goods by a click on the name's title, and removing goods from it
// at once (10, 1,000, all 10,000), each with the statements it sends; the goods removed are put
// back after each run, outside the clock. Returns the lines to print.
QString sortAndRemove(vorbel::TfrmSpShelfAssign *w, int bigRow, int runs)
{
    QString lines;
    w->QueryShelf->moveTo(bigRow);
    plat::DbGrid *grid = w->DBGrid2;
    const int nameColumn = 2; // 商品名称
    bool descending = false;
    quint64 sortStatements = 0;
    const QString sortedJoin = QStringLiteral(
        "select b.ShelfCode, b.InCode, b.Qty, g.fname, g.barcode, g.specs, g.snprc "
        "from shelfspdz b left join goods g on g.incode = b.InCode where b.ShelfCode = ? order by g.fname, b.InCode");
    const auto [sorted, bareSorted] = bestOfBoth(
        runs,
        [&] {
            descending = !descending;
            const quint64 before = statements();
            grid->sortByColumn(nameColumn, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
            sortStatements = statements() - before;
        },
        [&] { barePrepared(QStringLiteral("bare"), sortedJoin, kBigShelf, 256); });
    grid->resetLayout(); // the list's own order again
    lines += QString::asprintf("sorting the 10,000 goods by name (a title click, first page read): %7.2f ms (%d rows, %llu statements)"
                               "  bare prepared sorted LEFT JOIN, first 256 rows %7.2f ms  ratio %.2f\n",
                               sorted, w->QueryBody->recordCount(), (unsigned long long)sortStatements, bareSorted,
                               sorted / bareSorted);

    QSqlDatabase bare = QSqlDatabase::database(QStringLiteral("bare"));
    for (int n : {10, 1000, 10000}) {
        QSqlQuery q(bare);
        q.prepare(QStringLiteral("select b.InCode, g.fname, g.barcode, g.specs, g.snprc from shelfspdz b "
                                 "left join goods g on g.incode = b.InCode where b.ShelfCode = ? order by b.InCode"));
        q.addBindValue(kBigShelf);
        q.exec();
        QStringList codes;
        QVector<vorbel::GoodsToAdd> back;
        while (codes.size() < n && q.next()) {
            codes << q.value(0).toString();
            back.append({codes.last(), q.value(1), q.value(2), q.value(3), q.value(4)});
        }
        q.finish();
        quint64 removeStatements = 0;
        bool gone = false;
        // Back on the shelf, and the list read again as a user would find it, down to the
        // goods to remove (the user scrolled to them, Ctrl+A reads them all).
        QList<int> rows;
        for (int r = 0; r < codes.size(); ++r)
            rows << r;
        const auto putBack = [&] {
            if (gone) {
                w->shelfRegister()->addGoods(kBigShelf, back);
                w->shelfRegister()->rereadGoods();
            }
            gone = false;
            while (w->QueryBody->recordCount() < rows.size() && w->QueryBody->canFetchMore())
                w->QueryBody->fetchMore();
        };
        putBack();
        const auto [removed, bareRemoved] = bestOfBoth(
            runs,
            [&] {
                const quint64 before = statements();
                w->shelfRegister()->removeGoods(rows);
                removeStatements = statements() - before;
                gone = true;
            },
            [&] {
                // The same goods one statement each, in one committed transaction.
                bare.transaction();
                QSqlQuery d(bare);
                d.prepare(QStringLiteral("delete from shelfspdz where ShelfCode = ? and InCode = ?"));
                for (const QString &code : std::as_const(codes)) {
                    d.bindValue(0, kBigShelf);
                    d.bindValue(1, code);
                    d.exec();
                }
                bare.commit();
                gone = true;
            },
            putBack);
        putBack();
        lines += QString::asprintf("removing %5d goods from the shelf at once: %8.2f ms (%llu statements)"
                                   "  bare prepared delete, one a goods, in one transaction %8.2f ms (%d statements)  ratio %.2f\n",
                                   n, removed, (unsigned long long)removeStatements, bareRemoved, n + 2, removed / bareRemoved);
    }
    return lines;
}

int windowPart(const QString &file, int runs)
{
    Host host;
    if (!host.start(file))
        return 1;
    if (!openBare(file))
        return 1;
    QSqlDatabase bare = QSqlDatabase::database(QStringLiteral("bare"));

    // 2. Export call to window painted, against a lazily fetched view of the same statement.
    const QString shelfSelect = vorbel::ShelfRegister::kShelfSelect;
    quint64 openStatements = 0;
    // What is shown is put away after the clock has stopped, on both sides: the user waits for
    // the painted window, not for the closing of the last one.
    std::vector<std::unique_ptr<QObject>> shown;
    const auto putAway = [&] { shown.clear(); };
    const auto [windowPainted, viewPainted] = bestOfBoth(
        runs,
        [&] {
            const quint64 before = statements();
            auto *w = host.openWindow();
            paint(w);
            openStatements = statements() - before;
            shown.emplace_back(w);
        },
        [&] {
            auto *model = new QSqlQueryModel;
            model->setQuery(shelfSelect, bare);
            auto *view = new QTableView;
            view->setModel(model);
            view->resize(756, 461);
            view->show();
            paint(view);
            shown.emplace_back(view);
            shown.emplace_back(model);
        },
        putAway);
    putAway();

    // 1. Clicking the big shelf.
    auto *w = host.openWindow();
    paint(w);
    int bigRow = -1, other = 0;
    w->QueryShelf->first();
    while (!w->QueryShelf->eof()) {
        if (w->QueryShelf->fieldValue(QStringLiteral("ShelfCode")).toString() == kBigShelf) {
            bigRow = w->QueryShelf->currentRow();
            break;
        }
        w->QueryShelf->next();
    }
    if (bigRow < 0) {
        std::fprintf(stderr, "no shelf %s\n", qPrintable(kBigShelf));
        return 1;
    }
    other = bigRow == 0 ? 1 : 0;
    quint64 clickStatements = 0;
    // The same columns as the goods grid shows, joined as the window joins them.
    const QString join = QStringLiteral(
        "select b.ShelfCode, b.InCode, b.Qty, g.fname, g.barcode, g.specs, g.snprc "
        "from shelfspdz b left join goods g on g.incode = b.InCode where b.ShelfCode = ?");
    w->QueryShelf->moveTo(bigRow);
    const int rowsRead = w->QueryBody->recordCount();
    const auto [click, joinSame] = bestOfBoth(
        runs,
        [&] {
            const quint64 before = statements();
            w->QueryShelf->moveTo(bigRow); // one re-read of the goods list
            clickStatements = statements() - before;
        },
        [&] { barePrepared(QStringLiteral("bare"), join, kBigShelf, rowsRead); },
        [&] { w->QueryShelf->moveTo(other); });
    const double joinAll = bestMs(runs, [&] { barePrepared(QStringLiteral("bare"), join, kBigShelf); });
    quint64 walkStatements = 0;
    int walked = 0;
    const double walk = bestMs(
        runs,
        [&] {
            const quint64 before = statements();
            w->QueryShelf->moveTo(bigRow);
            walked = 0;
            for (w->QueryBody->first(); !w->QueryBody->eof(); w->QueryBody->next())
                ++walked;
            walkStatements = statements() - before;
        },
        [&] { w->QueryShelf->moveTo(other); });
    quint64 allStatements = 0;
    const double readAll = bestMs(
        runs,
        [&] {
            const quint64 before = statements();
            w->QueryShelf->moveTo(bigRow);
            w->QueryBody->fetchAll(); // as the report does
            allStatements = statements() - before;
        },
        [&] { w->QueryShelf->moveTo(other); });
    const QString sortAndRemoveLines = sortAndRemove(w, bigRow, runs);
    delete w;

    std::printf("shelf click, 10,000 goods on the shelf: list read %7.2f ms (%d rows, %llu statements)"
                "  bare prepared LEFT JOIN, same rows %7.2f ms  ratio %.2f  (goal <= 1.25)\n",
                click, rowsRead, (unsigned long long)clickStatements, joinSame, click / joinSame);
    std::printf("  walking it row by row, the grid following: %7.2f ms (%d rows, %llu statements)"
                "  bare prepared LEFT JOIN, all rows  %7.2f ms  ratio %.2f\n",
                walk, walked, (unsigned long long)walkStatements, joinAll, walk / joinAll);
    std::printf("  reading it to its end (as the report does): %7.2f ms (%d rows, %llu statements)  ratio %.2f\n",
                readAll, walked, (unsigned long long)allStatements, readAll / joinAll);
    std::printf("export call to window painted:      %7.2f ms (%llu statements)"
                "  QTableView over QSqlQueryModel %7.2f ms  ratio %.2f  (goal <= 1.5)\n",
                windowPainted, (unsigned long long)openStatements, viewPainted, windowPainted / viewPainted);
    std::printf("%s", qPrintable(sortAndRemoveLines));
    return 0;
}

int searchPart(const QString &file, int runs)
{
    Host host;
    if (!host.start(file))
        return 1;
    if (!openBare(file))
        return 1;
    QSqlDatabase bare = QSqlDatabase::database(QStringLiteral("bare"));

    auto *w = host.openWindow();
    paint(w);
    vorbel::TfrmAddShelfSp dialog(w->shelfRegister());
    dialog.TargetShelfCode = kBigShelf;
    dialog.show();
    paint(&dialog);
    const double emptyMiB = residentMiB();

    // What "执行&E" leads to once the condition dialog has closed: the register's search.
    quint64 searchStatements = 0;
    const auto search = [&] {
        const quint64 before = statements();
        w->shelfRegister()->searchGoods(*dialog.Query1, kBigShelf, kSearchCondition);
        dialog.DBGridEh1->viewport()->repaint(); // the first rows on the screen
        searchStatements = statements() - before;
    };
    // Then what the dialog does once they are (the count for its caption).
    const auto settle = [&] { QCoreApplication::processEvents(); };
    QElapsedTimer first;
    first.start();
    search();
    const double firstSearch = double(first.nsecsElapsed()) / 1e6;
    settle();
    const double afterFirstMiB = residentMiB();
    const QString raw = vorbel::ShelfRegister::goodsSearchStatement(kSearchCondition).replace(QStringLiteral(":shelfcode"), QStringLiteral("?"));
    const auto [searched, rawFirst] =
        bestOfBoth(runs, search, [&] { barePrepared(QStringLiteral("bare"), raw, kBigShelf, 256); }, settle);
    settle();
    // The search alone, its first page read, before anything is painted.
    const auto [opened, rawAgain] = bestOfBoth(
        runs, [&] { w->shelfRegister()->searchGoods(*dialog.Query1, kBigShelf, kSearchCondition); },
        [&] { barePrepared(QStringLiteral("bare"), raw, kBigShelf, 256); }, settle);
    settle();
    // Until the caption shows the count as well.
    quint64 captionStatements = 0;
    const double captioned = bestMs(runs, [&] {
        const quint64 before = statements();
        search();
        settle();
        captionStatements = statements() - before;
    });
    const double afterMiB = residentMiB();
    const int goods = [&] {
        QSqlQuery q(QStringLiteral("select count(*) from goods"), bare);
        return q.next() ? q.value(0).toInt() : 0;
    }();

    std::printf("add-goods search over %d goods, first rows painted: %8.2f ms (first run %.2f ms, %d rows read, "
                "%llu statements)  raw statement's first 256 rows %6.2f ms  ratio %.2f  (goal <= 1.5)\n",
                goods, searched, firstSearch, dialog.Query1->recordCount(), (unsigned long long)searchStatements,
                rawFirst, searched / rawFirst);
    std::printf("  of which the list opened on its first page, not yet painted: %6.2f ms  raw statement %6.2f ms  ratio %.2f\n",
                opened, rawAgain, opened / rawAgain);
    std::printf("  until the caption shows the count as well (%s): %8.2f ms (%llu statements)\n",
                qPrintable(dialog.windowTitle()), captioned, (unsigned long long)captionStatements);
    std::printf("  resident memory: empty dialog %.1f MiB, after the first search %.1f MiB (+%.1f), "
                "after %d more %.1f MiB (+%.1f)\n",
                emptyMiB, afterFirstMiB, afterFirstMiB - emptyMiB, 2 * runs, afterMiB, afterMiB - emptyMiB);
    dialog.close();
    delete w;
    return 0;
}

QString makeDatabase(const QString &name, int goods)
{
    QString dir = qEnvironmentVariable("VORBEL_BENCH_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("vorbel-bench-%1").arg(qEnvironmentVariable("USER", QStringLiteral("user"))));
    QDir().mkpath(dir);
    const QString file = QDir(dir).filePath(name);
    if (QFileInfo::exists(file))
        return file;
    std::printf("making %s (%d goods) ...\n", qPrintable(file), goods);
    std::fflush(stdout);
    const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vorbel_bench_db"));
    const int rc = QProcess::execute(tool, {file, QString::number(goods), QStringLiteral("5000"), kBigShelf,
                                            QStringLiteral("10000")});
    return rc == 0 ? file : QString();
}

int runPart(const QString &part, const QString &file, int runs)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--part"), part, file, QString::number(runs)});
    child.waitForFinished(-1);
    return child.exitCode();
}

// The PostgreSQL path: a private server, a database filled as the embedded one, both parts.
int onPostgreSql(int runs)
{
    const bench::PrivateServer server;
    if (!server.isRunning()) {
        std::printf("  not measured: %s\n", qPrintable(server.error()));
        return 1;
    }
    const QString why = server.createDatabase(QStringLiteral("vorbel_bench"), [](QSqlDatabase &db) {
        vorbel::demo::createSchemaForServer(db);
        vorbel::demo::fillBenchData(db, 100000, 5000, kBigShelf, 10000);
    });
    if (!why.isEmpty()) {
        std::printf("  not measured: %s\n", qPrintable(why));
        return 1;
    }
    const QString where = QStringLiteral("odbc:") + server.connectionString(QStringLiteral("vorbel_bench"));
    int rc = runPart(QStringLiteral("window"), where, runs);
    return rc ? rc : runPart(QStringLiteral("search"), where, runs);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool part = args.size() >= 4 && args.at(1) == QLatin1String("--part");
    const qsizetype runsAt = part ? 4 : 1;
    bool ok = true;
    const int runs = args.size() > runsAt ? args.at(runsAt).toInt(&ok) : 15;
    if (!ok || runs < 1 || (!part && args.size() > 2) || (part && args.at(2) != QLatin1String("window") && args.at(2) != QLatin1String("search"))) {
        std::fprintf(stderr, "usage: bench_shelf_window [runs]\n"
                             "       bench_shelf_window --part window|search <database file | odbc:connection string> [runs]\n");
        return 2;
    }
    if (part)
        return args.at(2) == QLatin1String("search") ? searchPart(args.at(3), runs) : windowPart(args.at(3), runs);
    const QString small = makeDatabase(QStringLiteral("bench-100k.db"), 100000);
    const QString large = makeDatabase(QStringLiteral("bench-1m.db"), 1000000);
    if (small.isEmpty() || large.isEmpty())
        return 1;
    std::printf("best of %d runs; 5,000 shelves, shelf %s with 10,000 goods\n", runs, qPrintable(kBigShelf));
    std::printf("embedded SQLite\n");
    std::fflush(stdout);
    int rc = runPart(QStringLiteral("window"), small, runs);
    rc = rc ? rc : runPart(QStringLiteral("search"), large, runs);
    if (rc != 0 || qEnvironmentVariable("VORBEL_BENCH_NO_SERVER") == QLatin1String("1"))
        return rc;
    std::printf("PostgreSQL through psqlODBC (private server on 127.0.0.1), 100,000 goods\n");
    std::fflush(stdout);
    return onPostgreSql(runs);
}
