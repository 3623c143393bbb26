// Measures what a user waits for in the shelf–goods window, each against the anchor of the same
// run that does the same work with Qt's own classes and nothing of ours:
//  1. clicking a shelf that holds 10,000 goods (100,000-goods catalogue) until its first page is
//     painted, against a bare prepared LEFT JOIN of the same columns reading as many rows as the
//     list read; and walking the whole list against the bare JOIN of every row;
//  2. the export call until the window is painted, 5,000 shelves, against a QTableView of the
//     window's size over a QSqlQueryModel of the shelves statement, painted;
//  3. sorting the big shelf's goods by a title click, and removing 10, 1,000 and all of its
//     goods at once, against bare prepared statements of the same work, with the statements
//     each sends (they must not grow with the number of goods);
//  4. the add-goods search over 1,000,000 goods, as "执行&E" with no condition and the first
//     sort item runs it: statement opened until the first rows are painted, against the raw
//     statement's first 256 rows; with the dialog's resident memory before and after.
// "Painted" is the paint that the event loop delivers once the rows are there, stamped when that
// paint has finished (PaintStamp): never a paint forced by the benchmark, never the read alone.
// Whatever the window does after that paint (the counts of its status line and caption) is
// measured apart, with the statements it sends.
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
#include <QPointer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSettings>
#include <QTableView>
#include <QTest>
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

// The moment a paint of `target` has finished, for the first paint that the event loop
// delivers after arm() while `ready()` holds (the rows are there). The paint is run from inside
// this filter, through the target's other filters and its own handler, so that the time is taken
// right after it.
class PaintStamp : public QObject {
public:
    PaintStamp(QWidget *target, QEvent::Type type, std::function<bool()> ready)
        : m_target(target), m_type(type), m_ready(std::move(ready))
    {
        m_target->installEventFilter(this);
    }
    ~PaintStamp() override
    {
        if (m_target)
            m_target->removeEventFilter(this);
    }
    void arm()
    {
        m_done = false;
        m_clock.start();
    }
    bool done() const { return m_done; }
    // Processes events until the stamp; the milliseconds since arm(), or -1 after 30 s.
    double wait()
    {
        while (!m_done && m_clock.elapsed() < 30000)
            QCoreApplication::processEvents();
        return m_done ? double(m_stampNs) / 1e6 : -1;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_target || event->type() != m_type || m_done || !m_clock.isValid() || !m_ready())
            return false;
        m_target->removeEventFilter(this);
        QCoreApplication::sendEvent(m_target, event);
        m_stampNs = m_clock.nsecsElapsed();
        m_done = true;
        m_target->installEventFilter(this);
        return true;
    }

private:
    QPointer<QWidget> m_target;
    QEvent::Type m_type;
    std::function<bool()> m_ready;
    QElapsedTimer m_clock;
    qint64 m_stampNs = 0;
    bool m_done = false;
};

quint64 statements();

// Lets the window finish what it does after its paint (counts, their repaint), until a few
// passes of the event loop send no further statement.
void settle()
{
    for (;;) {
        const quint64 before = statements();
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (statements() == before)
            return;
    }
}

// Until a top-level widget of Qt's own has been painted once, shown as the event loop shows it.
double untilPainted(QWidget *w, const std::function<bool()> &ready, const std::function<void()> &show)
{
    PaintStamp stamp(w, QEvent::UpdateRequest, ready);
    stamp.arm();
    show();
    return stamp.wait();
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
    lines += QString::asprintf("  sorting the 10,000 goods by name (a title click, first page read): %7.2f ms (%d rows, %llu statements)"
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
        lines += QString::asprintf("  removing %5d goods from the shelf at once: %8.2f ms (%llu statements)"
                                   "  bare prepared delete, one a goods, in one transaction %8.2f ms (%d statements)  ratio %.2f\n",
                                   n, removed, (unsigned long long)removeStatements, bareRemoved, n + 2, removed / bareRemoved);
    }
    return lines;
}

// The window as it first opens (nothing remembered), and as a user left it at the size of its
// design, 756 x 461 (a layout file that remembers just that): the second is the same window
// whatever the room of the host's area, so that figures of different versions compare.
struct Sizing {
    const char *name;
    QString layoutFile; // empty: nothing remembered
};

int windowPart(const QString &file, int runs)
{
    Host host;
    if (!host.start(file))
        return 1;
    if (!openBare(file))
        return 1;
    QSqlDatabase bare = QSqlDatabase::database(QStringLiteral("bare"));
    QTemporaryDir layouts;
    const QString designed = layouts.filePath(QStringLiteral("layouts.ini"));
    {
        QSettings settings(designed, QSettings::IniFormat);
        settings.setValue(QStringLiteral("QUILT/frmSpShelfAssign/size"), QSize(756, 461));
    }
    const Sizing sizings[] = {{"as first opened", QString()}, {"at the designed size", designed}};

    for (const Sizing &sizing : sizings) {
        qputenv("VPLATFORM_LAYOUT_FILE", sizing.layoutFile.toLocal8Bit());

        // 2. Export call to window painted, against a lazily fetched view of the same
        // statement, as large as the window opens.
        const QString shelfSelect = vorbel::ShelfRegister::kShelfSelect;
        QPointer<vorbel::TfrmSpShelfAssign> opened;
        const auto windowReady = [&] {
            return opened && opened->isVisible() && opened->DBGrid1->model()->rowCount() > 0;
        };
        QSize windowSize;
        // The first open of the first sizing is the first in the process: nothing is known yet
        // of the fonts' glyphs, the style's pictures or the statements. Not counted among the
        // runs, but told.
        double firstOpen = 0;
        {
            PaintStamp stamp(&host.main, QEvent::UpdateRequest, windowReady);
            stamp.arm();
            opened = host.openWindow();
            firstOpen = stamp.wait();
            windowSize = opened->size();
            settle();
            delete opened;
        }
        quint64 openStatements = 0, afterOpenStatements = 0;
        // What is shown is put away after the clock has stopped, on both sides: the user waits
        // for the painted window, not for the closing of the last one.
        std::vector<std::unique_ptr<QObject>> shown;
        const auto putAway = [&] {
            shown.clear();
            settle();
        };
        double windowPainted = 1e300, viewPainted = 1e300;
        for (int i = 0; i < runs; ++i) {
            putAway();
            {
                PaintStamp stamp(&host.main, QEvent::UpdateRequest, windowReady);
                const quint64 before = statements();
                stamp.arm();
                opened = host.openWindow();
                const double ms = stamp.wait();
                openStatements = statements() - before;
                settle();
                afterOpenStatements = statements() - before - openStatements;
                windowPainted = std::min(windowPainted, ms);
                shown.emplace_back(opened.data());
            }
            putAway();
            {
                auto *model = new QSqlQueryModel;
                auto *view = new QTableView;
                shown.emplace_back(view);
                shown.emplace_back(model);
                view->resize(windowSize);
                const double ms = untilPainted(view, [&] { return view->model() && model->rowCount() > 0; }, [&] {
                    model->setQuery(shelfSelect, bare);
                    view->setModel(model);
                    view->show();
                });
                viewPainted = std::min(viewPainted, ms);
            }
        }
        putAway();

        // 1. Clicking the big shelf.
        auto *w = host.openWindow();
        settle();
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
        // A user clicks a shelf whose row is in view: the big shelf's neighbour is current
        // before each click, so the shelves grid does not scroll. A move from afar (the first
        // shelf, as the navigator or "定位" make it) is timed apart.
        other = bigRow > 0 ? bigRow - 1 : bigRow + 1;
        const int far = bigRow == 0 ? w->QueryShelf->recordCount() - 1 : 0;
        // The same columns as the goods grid shows, joined as the window joins them.
        const QString join = QStringLiteral(
            "select b.ShelfCode, b.InCode, b.Qty, g.fname, g.barcode, g.specs, g.snprc "
            "from shelfspdz b left join goods g on g.incode = b.InCode where b.ShelfCode = ?");
        // The goods grid shows the big shelf's rows.
        PaintStamp bigShown(w->DBGrid2->viewport(), QEvent::Paint, [&] {
            return w->QueryBody->param(QStringLiteral("ShelfCode")).toString() == kBigShelf
                && w->DBGrid2->model()->rowCount() > 0;
        });
        const auto away = [&] {
            w->QueryShelf->moveTo(other);
            settle();
        };
        const auto clickBig = [&] {
            const QRect row = w->DBGrid1->visualRect(w->DBGrid1->model()->index(bigRow, 1));
            QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, row.center());
        };
        w->QueryShelf->moveTo(bigRow); // its row in view
        settle();
        away();
        if (!w->DBGrid1->viewport()->rect().contains(w->DBGrid1->visualRect(w->DBGrid1->model()->index(bigRow, 1)).center())) {
            std::fprintf(stderr, "shelf %s not in view\n", qPrintable(kBigShelf));
            return 1;
        }
        clickBig(); // the shelves grid takes the focus, as the first click gives it
        const int rowsRead = w->QueryBody->recordCount();
        settle();
        quint64 clickStatements = 0, afterClickStatements = 0;
        double click = 1e300, joinSame = 1e300;
        for (int i = 0; i < runs; ++i) {
            away();
            const quint64 before = statements();
            bigShown.arm();
            clickBig();
            click = std::min(click, bigShown.wait());
            clickStatements = statements() - before;
            settle();
            afterClickStatements = statements() - before - clickStatements;
            joinSame = std::min(joinSame, bestMs(1, [&] { barePrepared(QStringLiteral("bare"), join, kBigShelf, rowsRead); }));
        }
        double jump = 1e300;
        for (int i = 0; i < runs; ++i) {
            w->QueryShelf->moveTo(far);
            settle();
            bigShown.arm();
            w->QueryShelf->moveTo(bigRow);
            jump = std::min(jump, bigShown.wait());
            settle();
        }
        away();
        // Qt's own classes doing what the click does, timed alike: a table view as large as
        // the goods grid, in its font, its columns as wide and its rows as high, over a query
        // model that is given the big shelf's join in place of another shelf's, painted.
        double viewClick = 1e300;
        {
            QTableView view;
            QSqlQueryModel model;
            view.setFont(w->DBGrid2->font());
            view.verticalHeader()->hide();
            view.verticalHeader()->setDefaultSectionSize(w->DBGrid2->verticalHeader()->defaultSectionSize());
            view.setSelectionBehavior(QAbstractItemView::SelectRows);
            view.setModel(&model);
            view.resize(w->DBGrid2->size());
            bool big = false;
            const auto showShelf = [&](const QString &code) {
                QSqlQuery q(bare);
                q.prepare(join);
                q.addBindValue(code);
                q.exec();
                model.setQuery(std::move(q));
                view.setColumnHidden(2, true); // Qty, which the goods grid does not show
                const int widths[] = {0, 1, -1, 2, 3, 4, 5};
                for (int c = 0; c < 7; ++c)
                    if (widths[c] >= 0)
                        view.setColumnWidth(c, w->DBGrid2->columnWidth(widths[c]));
                view.selectRow(0);
                big = code == kBigShelf;
            };
            const QString otherCode = w->QueryShelf->fieldValue(QStringLiteral("ShelfCode")).toString();
            showShelf(otherCode);
            view.show();
            settle();
            PaintStamp viewShown(view.viewport(), QEvent::Paint, [&] { return big && model.rowCount() > 0; });
            for (int i = 0; i < runs; ++i) {
                showShelf(otherCode);
                settle();
                viewShown.arm();
                showShelf(kBigShelf);
                viewClick = std::min(viewClick, viewShown.wait());
                settle();
            }
        }
        std::printf("window %s (%dx%d):\n", sizing.name, windowSize.width(), windowSize.height());
        std::printf("  shelf click, 10,000 goods on the shelf, first page painted: %7.2f ms (%d rows, %llu statements; "
                    "%llu more after the paint)  bare prepared LEFT JOIN, same rows %7.2f ms  ratio %.2f  (goal <= 1.25)\n",
                    click, rowsRead, (unsigned long long)clickStatements, (unsigned long long)afterClickStatements,
                    joinSame, click / joinSame);
        std::printf("    the same against Qt's own classes doing it (QTableView as large as the goods grid over a QSqlQueryModel "
                    "of the join, painted): %7.2f ms  ratio %.2f\n",
                    viewClick, click / viewClick);
        std::printf("  shelf reached from afar (the first shelf current before; the shelves grid scrolls to it), first page painted: "
                    "%7.2f ms  ratio to the bare LEFT JOIN %.2f\n",
                    jump, jump / joinSame);
        std::printf("  export call to window painted: %7.2f ms (%llu statements; %llu more after the paint)"
                    "  QTableView over QSqlQueryModel, same size %7.2f ms  ratio %.2f  (goal <= 1.5)\n",
                    windowPainted, (unsigned long long)openStatements, (unsigned long long)afterOpenStatements,
                    viewPainted, windowPainted / viewPainted);
        std::printf("    %s: %7.2f ms\n",
                    &sizing == &sizings[0] ? "the first open in the process" : "the first open at this size", firstOpen);
        if (&sizing != &sizings[0]) {
            delete w;
            break;
        }

        // Once: the read alone, walking, reading all.
        const auto [readOnly, joinAgain] = bestOfBoth(
            runs, [&] { w->QueryShelf->moveTo(bigRow); },
            [&] { barePrepared(QStringLiteral("bare"), join, kBigShelf, rowsRead); }, away);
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
            away);
        quint64 allStatements = 0;
        const double readAll = bestMs(
            runs,
            [&] {
                const quint64 before = statements();
                w->QueryShelf->moveTo(bigRow);
                w->QueryBody->fetchAll(); // as the report does
                allStatements = statements() - before;
            },
            away);
        const QString sortAndRemoveLines = sortAndRemove(w, bigRow, runs);
        delete w;
        std::printf("  of the click, the list read, not yet painted: %7.2f ms  bare %7.2f ms  ratio %.2f\n", readOnly,
                    joinAgain, readOnly / joinAgain);
        std::printf("  walking it row by row, the grid following: %7.2f ms (%d rows, %llu statements)"
                    "  bare prepared LEFT JOIN, all rows  %7.2f ms  ratio %.2f\n",
                    walk, walked, (unsigned long long)walkStatements, joinAll, walk / joinAll);
        std::printf("  reading it to its end (as the report does): %7.2f ms (%d rows, %llu statements)  ratio %.2f\n",
                    readAll, walked, (unsigned long long)allStatements, readAll / joinAll);
        std::printf("%s", qPrintable(sortAndRemoveLines));
    }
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
    settle();
    vorbel::TfrmAddShelfSp dialog(w->shelfRegister());
    dialog.TargetShelfCode = kBigShelf;
    dialog.show();
    settle();
    const double emptyMiB = residentMiB();

    // What "执行&E" leads to once the condition dialog has closed: the register's search, until
    // the event loop has painted its first rows in the grid.
    bool fresh = false;
    QObject::connect(dialog.Query1, &plat::DataList::afterOpen, &dialog, [&] { fresh = true; });
    PaintStamp firstRows(dialog.DBGridEh1->viewport(), QEvent::Paint,
                         [&] { return fresh && dialog.DBGridEh1->model()->rowCount() > 0; });
    quint64 searchStatements = 0, afterSearchStatements = 0;
    const auto search = [&] {
        const quint64 before = statements();
        fresh = false;
        firstRows.arm();
        w->shelfRegister()->searchGoods(*dialog.Query1, kBigShelf, kSearchCondition);
        const double ms = firstRows.wait();
        searchStatements = statements() - before;
        return ms;
    };
    const double firstSearch = search();
    settle();
    const double afterFirstMiB = residentMiB();
    double captioned = 1e300;
    // Until the caption shows the count as well; the dialog's memory after these searches of
    // its own (before any anchor runs: Qt's ODBC reader holds a whole result for a while).
    quint64 captionStatements = 0;
    for (int i = 0; i < runs; ++i) {
        dialog.setWindowTitle(QStringLiteral("增加商品"));
        QElapsedTimer t;
        t.start();
        const quint64 before = statements();
        w->shelfRegister()->searchGoods(*dialog.Query1, kBigShelf, kSearchCondition);
        while (!dialog.windowTitle().contains(QLatin1Char(':')) && t.elapsed() < 30000)
            QCoreApplication::processEvents();
        captioned = std::min(captioned, double(t.nsecsElapsed()) / 1e6);
        captionStatements = statements() - before;
        settle();
    }
    const double afterMiB = residentMiB();
    const QString raw = vorbel::ShelfRegister::goodsSearchStatement(kSearchCondition).replace(QStringLiteral(":shelfcode"), QStringLiteral("?"));
    double searched = 1e300, rawFirst = 1e300;
    for (int i = 0; i < runs; ++i) {
        searched = std::min(searched, search());
        const quint64 before = statements();
        settle();
        afterSearchStatements = statements() - before;
        rawFirst = std::min(rawFirst, bestMs(1, [&] { barePrepared(QStringLiteral("bare"), raw, kBigShelf, 256); }));
    }
    // The search alone, its first page read, before anything is painted.
    const auto [opened, rawAgain] = bestOfBoth(
        runs, [&] { w->shelfRegister()->searchGoods(*dialog.Query1, kBigShelf, kSearchCondition); },
        [&] { barePrepared(QStringLiteral("bare"), raw, kBigShelf, 256); }, settle);
    settle();
    const int goods = [&] {
        QSqlQuery q(QStringLiteral("select count(*) from goods"), bare);
        return q.next() ? q.value(0).toInt() : 0;
    }();

    std::printf("add-goods search over %d goods, first rows painted: %8.2f ms (first run %.2f ms, %d rows read, "
                "%llu statements; %llu more after the paint)  raw statement's first 256 rows %6.2f ms  ratio %.2f  (goal <= 1.5)\n",
                goods, searched, firstSearch, dialog.Query1->recordCount(), (unsigned long long)searchStatements,
                (unsigned long long)afterSearchStatements, rawFirst, searched / rawFirst);
    std::printf("  of which the list opened on its first page, not yet painted: %6.2f ms  raw statement %6.2f ms  ratio %.2f\n",
                opened, rawAgain, opened / rawAgain);
    std::printf("  until the caption shows the count as well (%s): %8.2f ms (%llu statements)\n",
                qPrintable(dialog.windowTitle()), captioned, (unsigned long long)captionStatements);
    std::printf("  resident memory: empty dialog %.1f MiB, after the first search %.1f MiB (+%.1f), "
                "after %d more %.1f MiB (+%.1f)\n",
                emptyMiB, afterFirstMiB, afterFirstMiB - emptyMiB, runs, afterMiB, afterMiB - emptyMiB);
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
    // Every run opens the window as a first opening: no layout of an earlier run is put back.
    if (!qEnvironmentVariableIsSet("VPLATFORM_LAYOUT_FILE"))
        qputenv("VPLATFORM_LAYOUT_FILE", QByteArray());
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
