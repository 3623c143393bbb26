// One workstation of a shop, as a process of its own: its own connection and its own shelf
// register, driven line by line on standard input. Tests run two of them against one database
// to meet each other; the load benchmark runs many in a loop.
//
//   vorbel_workstation sqlite FILE | odbc CONNECTION-STRING  [LOCK-TIMEOUT-MS] [GATE-EXTENSION]
//
// GATE-EXTENSION: an SQLite extension loaded into the connection (the tests' waiting trigger).
// Commands, one a line; each answers one line, "ok ..." or "fail <message>" (line breaks of
// the message written as \n):
//   add SHELF CODE[,CODE...]  -> ok ADDED SKIPPED MISSING
//   delete SHELF | removeall SHELF | remove SHELF CODE | new SHELF NAME | edit SHELF NAME
//   search SHELF -> ok ROWS      reread -> ok SHELVES    reconnects -> ok N
//   loop SECONDS SEED -> one line per action, "r ACTION MS ok" or "r ACTION MS fail <message>",
//                        then "done"
//   quit

#include "host_link/library_connection.h"
#include "platform/data_list.h"
#include "platform/error.h"
#include "shelf/shelf_register.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <sqlite3.h>
#include <string>

using namespace vorbel;

namespace {

void answer(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

class Workstation {
public:
    explicit Workstation(ShelfRegister &shelves) : m_shelves(shelves) {}

    // Runs one command; returns its answer.
    QString run(const QStringList &words)
    {
        const QString verb = words.value(0);
        try {
            if (verb == QLatin1String("add")) {
                QVector<GoodsToAdd> goods;
                for (const QString &code : words.value(2).split(QLatin1Char(','), Qt::SkipEmptyParts))
                    goods.append({code, QVariant(), QVariant(), QVariant(), QVariant()});
                const GoodsAdded r = m_shelves.addGoods(words.value(1), goods);
                return QStringLiteral("ok %1 %2 %3").arg(r.added).arg(r.skipped).arg(r.missing);
            }
            if (verb == QLatin1String("delete")) {
                if (!toShelf(words.value(1)))
                    return QStringLiteral("ok absent");
                m_shelves.deleteShelf();
                return QStringLiteral("ok");
            }
            if (verb == QLatin1String("removeall")) {
                if (!toShelf(words.value(1)))
                    return QStringLiteral("ok absent");
                m_shelves.removeAllGoods();
                return QStringLiteral("ok");
            }
            if (verb == QLatin1String("remove")) {
                if (!toShelf(words.value(1)) || m_shelves.goods()->isEmpty())
                    return QStringLiteral("ok absent");
                if (words.size() > 2 && !m_shelves.goods()->locate(QStringLiteral("InCode"), words.value(2), true, false))
                    return QStringLiteral("ok absent");
                m_shelves.removeGoods();
                return QStringLiteral("ok");
            }
            if (verb == QLatin1String("new")) {
                m_shelves.beginNewShelf();
                plat::DataList *list = m_shelves.shelves();
                list->setFieldValue(QStringLiteral("ShelfCode"), words.value(1));
                list->setFieldValue(QStringLiteral("ShelfName"), words.value(2));
                list->setFieldValue(QStringLiteral("ShelfType"), QStringLiteral("立式"));
                list->setFieldValue(QStringLiteral("ShelfSpecs"), QStringLiteral("4层"));
                list->setFieldValue(QStringLiteral("FzPep"), QStringLiteral("张伟"));
                saveOrCancel();
                return QStringLiteral("ok");
            }
            if (verb == QLatin1String("edit")) {
                if (!toShelf(words.value(1)))
                    return QStringLiteral("ok absent");
                m_shelves.beginEditShelf();
                m_shelves.shelves()->setFieldValue(QStringLiteral("ShelfName"), words.value(2));
                saveOrCancel();
                return QStringLiteral("ok");
            }
            if (verb == QLatin1String("search")) {
                plat::DataList found; // read a page at a time, as the add-goods dialog's list
                found.setKeyFields({QStringLiteral("incode")});
                m_shelves.searchGoods(found, words.value(1), QString());
                return QStringLiteral("ok %1").arg(found.recordCount());
            }
            if (verb == QLatin1String("reread")) {
                m_shelves.reread();
                return QStringLiteral("ok %1").arg(m_shelves.shelves()->recordCount());
            }
            if (verb == QLatin1String("reconnects"))
                return QStringLiteral("ok %1").arg(LibraryConnection()->reconnectCount());
        } catch (...) {
            return QStringLiteral("fail ") + oneLine(plat::messageOf(std::current_exception()));
        }
        return QStringLiteral("fail unknown command ") + verb;
    }

    // The load benchmark's mixed loop: shelves H01..H05 are shared by every workstation (hot),
    // C01..C20 are made and deleted by all of them; think time 0-500 ms between actions.
    void loop(int seconds, quint32 seed)
    {
        QRandomGenerator random(seed);
        QElapsedTimer total;
        total.start();
        const auto pick = [&](const char *prefix, int n) {
            return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(1 + int(random.bounded(n)), 2, 10, QLatin1Char('0'));
        };
        const auto goods = [&](int n) {
            QStringList codes;
            for (int i = 0; i < n; ++i)
                codes << QStringLiteral("G%1").arg(1 + int(random.bounded(200)), 4, 10, QLatin1Char('0'));
            return codes.join(QLatin1Char(','));
        };
        while (total.elapsed() < seconds * 1000LL) {
            const int dice = int(random.bounded(100));
            const bool hot = random.bounded(4) != 0;
            const QString shelf = hot ? pick("H", 5) : pick("C", 20);
            QStringList command;
            QString action;
            if (dice < 30) {
                action = QStringLiteral("add");
                command = {action, shelf, goods(1 + int(random.bounded(5)))};
            } else if (dice < 45) {
                action = QStringLiteral("remove");
                command = {action, shelf};
            } else if (dice < 50) {
                action = QStringLiteral("removeall");
                command = {action, pick("C", 20)};
            } else if (dice < 60) {
                action = QStringLiteral("edit");
                command = {action, shelf, QStringLiteral("货架%1").arg(random.bounded(1000))};
            } else if (dice < 70) {
                action = QStringLiteral("new");
                command = {action, pick("C", 20), QStringLiteral("新货架")};
            } else if (dice < 78) {
                action = QStringLiteral("delete");
                command = {action, pick("C", 20)};
            } else if (dice < 90) {
                action = QStringLiteral("reread");
                command = {action};
            } else {
                action = QStringLiteral("search");
                command = {action, shelf};
            }
            QElapsedTimer took;
            took.start();
            const QString result = run(command);
            const double ms = took.nsecsElapsed() / 1e6;
            answer(QStringLiteral("r %1 %2 %3").arg(action).arg(ms, 0, 'f', 2).arg(result));
            QThread::msleep(random.bounded(501));
        }
        answer(QStringLiteral("done"));
    }

private:
    // Makes the shelf current, reading the list again when this workstation does not list it
    // (another one made it); false when the database has no such shelf.
    bool toShelf(const QString &code)
    {
        plat::DataList *list = m_shelves.shelves();
        if (list->locate(QStringLiteral("ShelfCode"), code, true, false))
            return true;
        m_shelves.reread();
        return list->locate(QStringLiteral("ShelfCode"), code, true, false);
    }

    void saveOrCancel()
    {
        try {
            m_shelves.saveShelf();
        } catch (...) {
            m_shelves.cancelShelf(); // as the editor's "取消" after a refusal
            throw;
        }
    }

    ShelfRegister &m_shelves;
};

// The tests' gate: an SQLite extension with the function their waiting trigger calls.
bool loadGate(plat::Connection &connection, const QString &extension)
{
    const QVariant handle = connection.database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
    sqlite3_enable_load_extension(db, 1);
    char *error = nullptr;
    if (sqlite3_load_extension(db, extension.toUtf8().constData(), nullptr, &error) != SQLITE_OK) {
        answer(QStringLiteral("fail ") + QString::fromUtf8(error ? error : "cannot load the extension"));
        sqlite3_free(error);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: vorbel_workstation sqlite FILE | odbc CONNECTION-STRING [LOCK-TIMEOUT-MS] [GATE-EXTENSION]\n");
        return 2;
    }
    const bool odbc = args.at(1) == QLatin1String("odbc");
    QString target = args.at(2);
    const QString gate = args.value(4);
    if (odbc && !gate.isEmpty())
        target += QStringLiteral(";LoadExt=") + gate; // the SQLite driver loads it itself
    plat::aliases::define(QStringLiteral("WORKSTATION"),
                          {odbc ? plat::AliasDefinition::Kind::Odbc : plat::AliasDefinition::Kind::Sqlite, target,
                           args.size() > 3 ? args.at(3).toInt() : plat::kDefaultLockTimeoutMs});
    plat::Connection connection;
    try {
        ConnectDatabase(connection, QStringLiteral("WORKSTATION"), QString());
    } catch (const plat::Error &e) {
        answer(QStringLiteral("fail ") + oneLine(e.message()));
        return 1;
    }
    setLibraryConnection(&connection);
    if (!odbc && !gate.isEmpty() && !loadGate(connection, gate))
        return 1;
    {
        ShelfRegister shelves;
        Workstation workstation(shelves);
        answer(workstation.run({QStringLiteral("reread")}));
        std::string line;
        while (std::getline(std::cin, line)) {
            const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.isEmpty())
                continue;
            if (words.first() == QLatin1String("quit"))
                break;
            if (words.first() == QLatin1String("loop"))
                workstation.loop(words.value(1).toInt(), words.value(2).toUInt());
            else
                answer(workstation.run(words));
        }
    }
    setLibraryConnection(nullptr);
    return 0;
}
