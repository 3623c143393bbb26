// Many workstations on one server: W workstation processes (tests' vorbel_workstation, each
// with its own connection and shelf register) on a private PostgreSQL server, in a mixed loop
// (add, remove one, remove all, edit and save, create, delete, re-read, search) over five hot
// shelves that all of them share and twenty that they create and delete, with a think time
// of 0-500 ms, for a set time. Run once with one workstation and once with W, in the same run;
// prints per action p50/p95/p99, the ratio of p95 at W to p95 at 1, the refusals and errors by
// message, deadlocks, and at the end the orphan goods rows, duplicate pairs and transactions
// left open.
//
// Usage: bench_load [W] [seconds]   (defaults 50 and 60)

#include "db/demo_database.h"
#include "private_server.h"
#include "shelf/shelf_register.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Phase {
    QMap<QString, std::vector<double>> times; // per action, ms
    QMap<QString, std::vector<double>> done;  // the same, of the actions that went through
    QMap<QString, int> failures;              // first line of each failure, counted
    int deadlocks = 0;
    int rawTexts = 0; // failures of expected conflicts told in the server's words only
    int actions = 0;
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.at(std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5)));
}

// The window's own words for what another workstation caused, and the messages of a shelf
// or row that another workstation removed or changed first.
bool ownWords(const QString &first)
{
    return first == vorbel::ShelfRegister::kShelfBusyMessage || first == vorbel::ShelfRegister::kCodeTakenMessage
        || first == vorbel::ShelfRegister::kShelfDeletedMessage || first == QStringLiteral("请输入正确的货架编号！")
        || first == QStringLiteral("该记录已被其他用户修改或删除！");
}

void fill(QSqlDatabase &db)
{
    vorbel::demo::createSchemaForServer(db);
    QSqlQuery q(db);
    QStringList goods;
    for (int i = 1; i <= 200; ++i)
        goods << QStringLiteral("('G%1','商品%1',1.5)").arg(i, 4, 10, QLatin1Char('0'));
    QStringList shelves;
    for (int i = 1; i <= 5; ++i)
        shelves << QStringLiteral("('H%1','热门货架%1','立式','4层','张伟')").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= 20; i += 2)
        shelves << QStringLiteral("('C%1','货架%1','立式','4层','张伟')").arg(i, 2, 10, QLatin1Char('0'));
    for (const QString &s : {QStringLiteral("insert into goods (incode, fname, snprc) values ") + goods.join(QLatin1Char(',')),
                             QStringLiteral("insert into shelf (ShelfCode, ShelfName, ShelfType, ShelfSpecs, FzPep) values ")
                                 + shelves.join(QLatin1Char(','))})
        if (!q.exec(s))
            throw vorbel::demo::DemoDatabaseError(q.lastError().text());
}

Phase run(const QString &program, const QString &target, int workstations, int seconds)
{
    Phase phase;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int w = 0; w < workstations; ++w) {
        auto p = std::make_unique<QProcess>();
        p->setStandardErrorFile(QProcess::nullDevice()); // Qt's driver warns of every refused statement
        p->start(program, {QStringLiteral("odbc"), target, QStringLiteral("5000")});
        processes.push_back(std::move(p));
    }
    for (auto &p : processes) {
        p->waitForReadyRead(30000);
        p->readLine(); // its first re-read
        p->write(QStringLiteral("loop %1 %2\n").arg(seconds).arg(quint32(1000 + processes.size() * 7919 + (&p - processes.data()))).toUtf8());
    }
    QElapsedTimer clock;
    clock.start();
    int done = 0;
    std::vector<bool> finished(processes.size(), false);
    while (done < int(processes.size()) && clock.elapsed() < (seconds + 120) * 1000LL) {
        for (size_t i = 0; i < processes.size(); ++i) {
            QProcess &p = *processes[i];
            p.waitForReadyRead(5);
            while (p.canReadLine()) {
                const QString line = QString::fromUtf8(p.readLine()).trimmed();
                if (line == QLatin1String("done")) {
                    finished[i] = true;
                    ++done;
                    continue;
                }
                const QStringList words = line.split(QLatin1Char(' '));
                if (words.size() < 4 || words.first() != QLatin1String("r"))
                    continue;
                ++phase.actions;
                phase.times[words.at(1)].push_back(words.at(2).toDouble());
                if (words.at(3) != QLatin1String("fail")) {
                    phase.done[words.at(1)].push_back(words.at(2).toDouble());
                    continue;
                }
                const QString message = line.section(QLatin1Char(' '), 4).replace(QLatin1String("\\n"), QLatin1String("\n"));
                const QString first = message.section(QLatin1Char('\n'), 0, 0);
                phase.failures[words.at(1) + QStringLiteral(": ") + first] += 1;
                if (message.contains(QLatin1String("deadlock"), Qt::CaseInsensitive))
                    ++phase.deadlocks;
                if (!ownWords(first))
                    ++phase.rawTexts;
            }
        }
    }
    for (auto &p : processes) {
        p->write("quit\n");
        p->closeWriteChannel();
    }
    for (auto &p : processes)
        if (!p->waitForFinished(20000))
            p->kill();
    return phase;
}

void print(const char *title, const Phase &phase)
{
    std::printf("\n%s: %d actions\n  %-10s %8s %9s %9s %9s\n", title, phase.actions, "action", "count", "p50 ms", "p95 ms",
                "p99 ms");
    for (auto it = phase.times.begin(); it != phase.times.end(); ++it)
        std::printf("  %-10s %8zu %9.1f %9.1f %9.1f\n", qPrintable(it.key()), it.value().size(), percentile(it.value(), 0.5),
                    percentile(it.value(), 0.95), percentile(it.value(), 0.99));
    std::printf("  refusals and errors by message:\n");
    for (auto it = phase.failures.begin(); it != phase.failures.end(); ++it)
        std::printf("    %6d  %s\n", it.value(), it.key().toUtf8().constData());
    std::printf("  deadlocks: %d   raw server texts: %d\n", phase.deadlocks, phase.rawTexts);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int workstations = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    const int seconds = argc > 2 ? std::max(1, atoi(argv[2])) : 60;
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/vorbel_workstation");
    bench::PrivateServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "no private PostgreSQL server: %s\n", qPrintable(server.error()));
        return 1;
    }
    int exitCode = 0;
    const std::vector<int> sizes{1, workstations};
    std::vector<Phase> phases;
    for (int w : sizes) {
        const QString database = QStringLiteral("vorbel_load_%1").arg(w);
        const QString why = server.createDatabase(database, fill);
        if (!why.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 1;
        }
        phases.push_back(run(program, server.connectionString(database), w, seconds));
        print(qPrintable(QStringLiteral("W=%1, %2 s").arg(w).arg(seconds)), phases.back());
        // What the database holds once every workstation is done.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("check%1").arg(w));
        db.setDatabaseName(server.connectionString(database));
        if (!db.open()) {
            std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
            return 1;
        }
        const auto scalar = [&](const char *sql) {
            QSqlQuery q(db);
            return q.exec(QString::fromLatin1(sql)) && q.next() ? q.value(0).toInt() : -1;
        };
        const int orphans = scalar("select count(*) from shelfspdz where ShelfCode not in (select ShelfCode from shelf)");
        const int duplicates =
            scalar("select count(*) from (select 1 from shelfspdz group by lower(ShelfCode), lower(InCode) having count(*) > 1) d");
        const int open = scalar("select count(*) from pg_stat_activity where datname = current_database() "
                                "and state like 'idle in transaction%'");
        std::printf("  end: orphan rows %d, duplicate pairs %d, transactions left open %d\n", orphans, duplicates, open);
        if (orphans || duplicates || open || phases.back().rawTexts || phases.back().deadlocks)
            exitCode = 2;
    }
    // A refused action does the work of telling it (a roll back, the lists read again): the
    // ratio is given for all actions and for those that went through.
    std::printf("\np95 at W=%d / p95 at W=1, per action:  all   went through\n", workstations);
    for (auto it = phases.back().times.begin(); it != phases.back().times.end(); ++it) {
        const double one = percentile(phases.front().times.value(it.key()), 0.95);
        const double oneDone = percentile(phases.front().done.value(it.key()), 0.95);
        std::printf("  %-10s %26.2f %12.2f\n", qPrintable(it.key()), one > 0 ? percentile(it.value(), 0.95) / one : 0.0,
                    oneDone > 0 ? percentile(phases.back().done.value(it.key()), 0.95) / oneDone : 0.0);
    }
    return exitCode;
}
