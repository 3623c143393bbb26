// Measures the shelf check as a scanner drives it: 5,010 codes typed into the check dialog's
// scan box, each followed by Enter, over a shelf of 4,500 goods in a catalogue of 100,000.
// Each scan is timed from its first key until the dialog's paint after the answer has finished,
// as the event loop delivers it. The anchor is the same dialog at its 10th scan: the ratio of the
// time per scan around scan 5,000 to the time around scan 10 says whether the check stays as
// fast as it began. It also counts the statements per 1,000 scans. The scans mix the shelf's
// goods (by goods code and by bar code), goods of other shelves, unknown codes and repeats, in a
// fixed order. On the embedded database, through ODBC (the SQLite ODBC driver on the same file)
// and on a private PostgreSQL server through psqlODBC (VORBEL_BENCH_NO_SERVER=1 leaves it out).
// Then a check of the first 2,500 of those codes is fixed once on a copy of the database, every
// difference ticked (the missing goods removed, the goods found added, those of other shelves
// moved), and that fix undone: the statements and time of each.
//
// Usage: bench_shelf_check [scans] [runs]

#include "db/demo_database.h"
#include "private_server.h"
#include "host_link/library_connection.h"
#include "platform/database.h"
#include "shelf/shelf_check.h"
#include "shelf/shelf_check_dialog.h"
#include "shelf/shelf_register.h"
#include "shelf/sp_shelf_assign.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kGoods = 100000;
constexpr int kOnShelf = 4500;

// Stamps the moment each paint of the dialog has finished.
class PaintStamps : public QObject {
public:
    explicit PaintStamps(QWidget *window) : m_window(window) { window->installEventFilter(this); }
    quint64 count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::UpdateRequest)
            return false;
        m_window->removeEventFilter(this);
        static_cast<QObject *>(m_window)->event(event); // the paint itself
        m_window->installEventFilter(this);
        ++count;
        return true;
    }

private:
    QWidget *m_window;
};

// The codes a run scans, in a fixed order: mostly the shelf's goods (every third by its bar
// code), one in ten a goods of another shelf, one in fifty unknown, one in thirty a repeat.
QStringList scanOrder(QSqlDatabase &db, int scans)
{
    QStringList own, ownBarcodes, others;
    QSqlQuery q(db);
    q.exec(QStringLiteral("select b.InCode, g.barcode from shelfspdz b join goods g on g.incode = b.InCode "
                          "where b.ShelfCode = 'BIG' order by b.InCode"));
    while (q.next()) {
        own << q.value(0).toString().trimmed();
        ownBarcodes << q.value(1).toString().trimmed();
    }
    q.exec(QStringLiteral("select incode from goods where incode not in (select InCode from shelfspdz where ShelfCode = 'BIG') "
                          "order by incode"));
    while (q.next())
        others << q.value(0).toString().trimmed();
    QStringList order;
    int nextOwn = 0, nextOther = 0;
    for (int i = 0; i < scans; ++i) {
        if (i % 50 == 49)
            order << QStringLiteral("UNKNOWN%1").arg(i);
        else if (i % 30 == 29 && !order.isEmpty())
            order << order.at(i / 2);
        else if (i % 10 == 9)
            order << others.at((nextOther++ * 37) % others.size());
        else {
            const int g = (nextOwn++ * 7) % own.size();
            order << (g % 3 == 0 ? ownBarcodes.at(g) : own.at(g));
        }
    }
    return order;
}

struct Window {
    double meanMs = 0;
    double medianMs = 0;
    double maxMs = 0;
};

Window around(const std::vector<double> &times, int at, int half)
{
    std::vector<double> w(times.begin() + std::max(0, at - half), times.begin() + std::min<int>(int(times.size()), at + half));
    Window r;
    for (double t : w)
        r.meanMs += t;
    r.meanMs /= double(w.size());
    r.maxMs = *std::max_element(w.begin(), w.end());
    std::nth_element(w.begin(), w.begin() + w.size() / 2, w.end());
    r.medianMs = w[w.size() / 2];
    return r;
}

struct Run {
    Window at10, at5000;
    double pausedAnswerMs = 0; // a code of another shelf, answered after the scanner paused
    double statementsPer1000 = 0;
    int checked = 0, foreign = 0, unknown = 0;
};

Run measureOnce(const QString &alias, const QStringList &codes)
{
    plat::Connection connection;
    vorbel::ConnectDatabase(connection, alias, QString());
    vorbel::setLibraryConnection(&connection);
    Run run;
    {
        auto *window = new vorbel::TfrmSpShelfAssign;
        vorbel::ShelfRegister *shelves = window->shelfRegister();
        shelves->reread();
        shelves->shelves()->locate(QStringLiteral("ShelfCode"), QStringLiteral("BIG"), false, false);
        vorbel::TfrmShelfCheck dialog(shelves, window->grant(), QStringLiteral("BENCH"));
        dialog.startNew(QStringLiteral("BIG"));
        dialog.show();
        QApplication::processEvents();
        PaintStamps stamps(&dialog);
        std::vector<double> times;
        times.reserve(codes.size());
        const quint64 before = connection.statementCount();
        QElapsedTimer t;
        for (const QString &code : codes) {
            const quint64 painted = stamps.count;
            t.start();
            for (const QChar c : code) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(dialog.edtScan, &press);
            }
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QCoreApplication::sendEvent(dialog.edtScan, &enter);
            while (stamps.count == painted)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            times.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        dialog.check()->lookUpPending();
        const quint64 sent = connection.statementCount() - before;
        run.checked = dialog.check()->count(vorbel::CheckGroup::Checked);
        run.foreign = dialog.check()->count(vorbel::CheckGroup::Foreign);
        run.unknown = dialog.check()->count(vorbel::CheckGroup::Unknown);
        // A scanner that pauses after a code of another shelf: from its first key until the
        // paint that shows the look-up's answer.
        std::vector<double> paused;
        for (int i = 0; i < 21; ++i) {
            bool resolved = false;
            const auto c = QObject::connect(dialog.check(), &vorbel::ShelfCheck::pendingResolved, [&] { resolved = true; });
            t.start();
            for (const QChar ch : QStringLiteral("PAUSED%1").arg(i)) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QCoreApplication::sendEvent(dialog.edtScan, &press);
            }
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QCoreApplication::sendEvent(dialog.edtScan, &enter);
            while (!resolved)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            const quint64 painted = stamps.count;
            while (stamps.count == painted)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            paused.push_back(double(t.nsecsElapsed()) / 1e6);
            QObject::disconnect(c);
        }
        std::nth_element(paused.begin(), paused.begin() + 10, paused.end());
        run.pausedAnswerMs = paused[10];
        run.statementsPer1000 = double(sent) * 1000.0 / double(codes.size());
        run.at10 = around(times, 10, 5);
        run.at5000 = around(times, 5000, 5);
        // Around 5,000 the batches of look-ups are part of the wait: a window of 200 scans
        // holds two of them.
        const Window wide = around(times, 5000, 100);
        run.at5000.meanMs = wide.meanMs;
        run.at5000.maxMs = wide.maxMs;
        dialog.close();
        delete window;
    }
    vorbel::setLibraryConnection(nullptr);
    connection.close();
    return run;
}

// The fix of a check that scanned `codes`, with every difference taken, and its undo.
void measureFix(const QString &name, const QString &alias, const QStringList &codes)
{
    plat::Connection connection;
    vorbel::ConnectDatabase(connection, alias, QString());
    vorbel::setLibraryConnection(&connection);
    {
        vorbel::ShelfRegister shelves;
        shelves.reread();
        shelves.shelves()->locate(QStringLiteral("ShelfCode"), QStringLiteral("BIG"), false, false);
        vorbel::ShelfCheck check(&shelves);
        check.start(QStringLiteral("BIG"));
        for (const QString &code : codes)
            check.scan(code);
        check.lookUpPending();
        vorbel::ShelfCheckFix fix;
        fix.shelfCode = check.shelfCode();
        fix.expected = check.expectedCodes();
        for (int r = 0; r < check.count(vorbel::CheckGroup::Missing); ++r)
            fix.remove << check.goodsAt(vorbel::CheckGroup::Missing, r).inCode;
        for (int r = 0; r < check.count(vorbel::CheckGroup::Foreign); ++r) {
            const vorbel::CheckGoods &goods = check.goodsAt(vorbel::CheckGroup::Foreign, r);
            fix.add << goods.inCode;
            if (goods.shelves.isEmpty())
                continue;
            fix.move << goods.inCode;
            for (const QString &shelf : goods.shelves)
                fix.moveRows << shelf + QLatin1Char('|') + goods.inCode;
        }
        const quint64 before = connection.statementCount();
        QElapsedTimer t;
        t.start();
        const vorbel::ShelfCheckFixed fixed = shelves.fixShelfCheck(fix);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        std::printf("%-13s the fix of a check of %lld scans: %d goods removed, %d added, %d rows of other shelves moved:"
                    " %llu statements, %.1f ms\n",
                    qPrintable(name), static_cast<long long>(codes.size()), fixed.removed, fixed.added, fixed.moved,
                    static_cast<unsigned long long>(connection.statementCount() - before), ms);
        if (!shelves.undoHistory().isEmpty()) {
            const quint64 beforeUndo = connection.statementCount();
            t.start();
            shelves.undoLast();
            std::printf("%-13s its undo: %llu statements, %.1f ms\n", "",
                        static_cast<unsigned long long>(connection.statementCount() - beforeUndo),
                        double(t.nsecsElapsed()) / 1e6);
        }
        std::fflush(stdout);
    }
    vorbel::setLibraryConnection(nullptr);
    connection.close();
}

void measure(const QString &name, const QString &alias, const QStringList &codes, int runs)
{
    std::vector<Run> all;
    for (int i = 0; i < runs; ++i)
        all.push_back(measureOnce(alias, codes));
    // The best run: the machine is shared, and what others do only ever adds time.
    const Run &best = *std::min_element(all.begin(), all.end(), [](const Run &a, const Run &b) {
        return a.at5000.medianMs + a.at10.medianMs < b.at5000.medianMs + b.at10.medianMs;
    });
    std::printf("%-13s per scan around scan 10: median %6.3f ms  around scan 5,000: median %6.3f ms  ratio %.2f"
                "  (mean of scans 4,900-5,100 with their look-ups %6.3f ms, slowest %6.2f ms)  %.1f statements per 1,000 scans"
                "  [checked %d, out of place %d, unknown %d]\n"
                "%-13s a code not on the shelf, answered after the scanner paused: median %6.1f ms (the pause waited for: %d ms)\n",
                qPrintable(name), best.at10.medianMs, best.at5000.medianMs, best.at5000.medianMs / best.at10.medianMs,
                best.at5000.meanMs, best.at5000.maxMs, best.statementsPer1000, best.checked, best.foreign, best.unknown, "",
                best.pausedAnswerMs, vorbel::TfrmShelfCheck::kLookUpDelayMs);
    std::fflush(stdout);
}

// How many of the scans the check whose fix is measured has seen: about half the shelf is
// missing then.
constexpr int kFixScans = 2500;

void onPostgreSql(int scans, int runs)
{
    const bench::PrivateServer server;
    if (!server.isRunning()) {
        std::printf("PostgreSQL    not measured: %s\n", qPrintable(server.error()));
        return;
    }
    QStringList codes;
    const QString why = server.createDatabase(QStringLiteral("vorbel_check"), [&](QSqlDatabase &db) {
        vorbel::demo::createSchemaForServer(db);
        vorbel::demo::fillBenchData(db, kGoods, 500, QStringLiteral("BIG"), kOnShelf);
        codes = scanOrder(db, scans);
    });
    if (!why.isEmpty()) {
        std::printf("PostgreSQL    not measured: %s\n", qPrintable(why));
        return;
    }
    plat::aliases::define(QStringLiteral("ZELCHECKPG"),
                          {plat::AliasDefinition::Kind::Odbc, server.connectionString(QStringLiteral("vorbel_check"))});
    measure(QStringLiteral("PostgreSQL"), QStringLiteral("ZELCHECKPG"), codes, runs);
    // The fix writes: on a database of its own, filled the same way.
    const QString fixWhy = server.createDatabase(QStringLiteral("vorbel_check_fix"), [&](QSqlDatabase &db) {
        vorbel::demo::createSchemaForServer(db);
        vorbel::demo::fillBenchData(db, kGoods, 500, QStringLiteral("BIG"), kOnShelf);
    });
    if (!fixWhy.isEmpty()) {
        std::printf("PostgreSQL    the fix not measured: %s\n", qPrintable(fixWhy));
        return;
    }
    plat::aliases::define(QStringLiteral("ZELCHECKPGFIX"),
                          {plat::AliasDefinition::Kind::Odbc, server.connectionString(QStringLiteral("vorbel_check_fix"))});
    measureFix(QStringLiteral("PostgreSQL"), QStringLiteral("ZELCHECKPGFIX"), codes.mid(0, kFixScans));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // Nothing remembered: a run neither reads nor changes the user's window layouts.
    qputenv("VPLATFORM_LAYOUT_FILE", QByteArray());
    QApplication app(argc, argv);
    const int scans = argc > 1 ? atoi(argv[1]) : 5010;
    const int runs = argc > 2 ? atoi(argv[2]) : 3;
    if (scans < 5010 || runs < 1) {
        std::fprintf(stderr, "usage: bench_shelf_check [scans, at least 5010] [runs]\n");
        return 2;
    }
    QTemporaryDir dir;
    qputenv("VORBEL_SHELF_CHECK_FILE", dir.filePath(QStringLiteral("checks.ini")).toLocal8Bit());
    const QString file = dir.filePath(QStringLiteral("check.db"));
    QStringList codes;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(file);
        db.open();
        vorbel::demo::createSchema(db);
        vorbel::demo::fillBenchData(db, kGoods, 500, QStringLiteral("BIG"), kOnShelf);
        codes = scanOrder(db, scans);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    plat::aliases::define(QStringLiteral("ZELCHECKLITE"), {plat::AliasDefinition::Kind::Sqlite, file});
    plat::aliases::define(QStringLiteral("ZELCHECKODBC"),
                          {plat::AliasDefinition::Kind::Odbc, QStringLiteral("DRIVER={SQLite3};Database=%1").arg(file)});

    std::printf("shelf check: %d scans over a shelf of %d goods, catalogue %d goods, best of %d runs\n", scans, kOnShelf,
                kGoods, runs);
    measure(QStringLiteral("embedded"), QStringLiteral("ZELCHECKLITE"), codes, runs);
    measure(QStringLiteral("through ODBC"), QStringLiteral("ZELCHECKODBC"), codes, runs);
    // The fix writes: each on a copy of the database.
    const QString liteFix = dir.filePath(QStringLiteral("fix-embedded.db"));
    const QString odbcFix = dir.filePath(QStringLiteral("fix-odbc.db"));
    QFile::copy(file, liteFix);
    QFile::copy(file, odbcFix);
    plat::aliases::define(QStringLiteral("ZELCHECKLITEFIX"), {plat::AliasDefinition::Kind::Sqlite, liteFix});
    plat::aliases::define(QStringLiteral("ZELCHECKODBCFIX"),
                          {plat::AliasDefinition::Kind::Odbc, QStringLiteral("DRIVER={SQLite3};Database=%1").arg(odbcFix)});
    measureFix(QStringLiteral("embedded"), QStringLiteral("ZELCHECKLITEFIX"), codes.mid(0, kFixScans));
    measureFix(QStringLiteral("through ODBC"), QStringLiteral("ZELCHECKODBCFIX"), codes.mid(0, kFixScans));
    if (qEnvironmentVariable("VORBEL_BENCH_NO_SERVER") != QLatin1String("1"))
        onPostgreSql(scans, runs);
    return 0;
}
