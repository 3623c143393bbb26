// Measures "粘贴" of the add-goods dialog with a goods list of 10,000 lines (codes, bar codes,
// goods on the shelf already, repeated lines, lines that name no goods): from the paste until
// the preview has painted its first group, as the event loop delivers the paint. The anchor,
// in the same run on the same database: one bare statement over the same codes (the look-up's
// own statement through QSqlQuery, the codes bound as one list), read to its end. Embedded,
// then on a private PostgreSQL server through psqlODBC (VORBEL_BENCH_NO_SERVER=1 leaves it
// out). Prints the best of the runs, the ratio and the statements each sent.
//
// Usage: bench_goods_list [lines] [runs]

#include "db/demo_database.h"
#include "host_link/library_connection.h"
#include "platform/database.h"
#include "platform/server_kind.h"
#include "private_server.h"
#include "shelf/add_shelf_sp.h"
#include "shelf/goods_list_commands.h"
#include "shelf/goods_list_preview.h"
#include "shelf/shelf_register.h"
#include "shelf/sp_shelf_assign.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kShelf = QStringLiteral("BIG");

double best(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

// The list a user pastes: of every 20 lines, 15 goods codes and 2 bar codes of goods not on the
// shelf, 1 code of a goods on it, 1 line repeated, 1 that names nothing.
QString makeList(QSqlDatabase &db, int lines, QStringList *distinct)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("select g.incode, g.barcode, case when h.InCode is null then 0 else 1 end from goods g left join "
                          "shelfspdz h on h.ShelfCode = 'BIG' and h.InCode = g.incode order by g.incode"));
    QStringList free, held;
    QStringList barcodes;
    while (q.next()) {
        const QString code = q.value(0).toString().trimmed();
        (q.value(2).toInt() ? held : free) << code;
        if (!q.value(2).toInt())
            barcodes << q.value(1).toString().trimmed();
    }
    QStringList out{QStringLiteral("商品编码")};
    int f = 0, h = 0;
    for (int i = 0; i < lines; ++i) {
        const int kind = i % 20;
        if (kind < 15)
            out << free.at(f++ % free.size());
        else if (kind < 17)
            out << barcodes.at((f++ + 7) % barcodes.size());
        else if (kind == 17)
            out << held.at(h++ % held.size());
        else if (kind == 18)
            out << out.at(1 + i / 2);
        else
            out << QStringLiteral("NOPE%1").arg(i);
    }
    const QStringList codes = out.mid(1);
    QSet<QString> seen;
    for (const QString &c : codes)
        if (!seen.contains(c.toCaseFolded())) {
            seen.insert(c.toCaseFolded());
            *distinct << c;
        }
    return out.join(QStringLiteral("\r\n"));
}

// Pastes into the dialog and answers the preview once its first group has painted; returns
// the time until then.
double pasteUntilPainted(vorbel::TfrmAddShelfSp &dialog, int *toAdd)
{
    struct Stamp : QObject {
        QElapsedTimer clock;
        double ms = -1;
        int *toAdd = nullptr;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (ms < 0 && event->type() == QEvent::Paint) {
                auto *text = qobject_cast<QPlainTextEdit *>(watched->parent());
                auto *preview = text ? qobject_cast<vorbel::TfrmGoodsListPreview *>(text->window()) : nullptr;
                if (preview && text->isVisible()) {
                    ms = 0; // stamped once the paint has been delivered
                    QTimer::singleShot(0, preview, [this, preview] {
                        ms = double(clock.nsecsElapsed()) / 1e6;
                        *toAdd = preview->groupText(0).count(QLatin1Char('\n'));
                        preview->reject();
                    });
                }
            }
            return false;
        }
    } stamp;
    stamp.toAdd = toAdd;
    qApp->installEventFilter(&stamp);
    stamp.clock.start();
    vorbel::goods_list::Paste(dialog);
    qApp->removeEventFilter(&stamp);
    return stamp.ms;
}

// The look-up's statement over the same codes, with Qt's own classes.
int bareLookUp(QSqlDatabase &bare, const QString &statement, const QStringList &codes)
{
    QSqlQuery q(bare);
    q.setForwardOnly(true);
    q.prepare(statement);
    q.bindValue(QStringLiteral(":ShelfCode"), kShelf);
    q.bindValue(QStringLiteral(":vcodes"), QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(codes)).toJson(QJsonDocument::Compact)));
    if (!q.exec()) {
        std::fprintf(stderr, "anchor: %s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
    int n = 0;
    while (q.next()) {
        for (int c = 0; c < 6; ++c)
            (void)q.value(c);
        ++n;
    }
    return n;
}

void measure(const QString &name, const QString &alias, const QString &bareDriver, const QString &bareTarget, int lines,
             int runs)
{
    plat::Connection connection;
    vorbel::ConnectDatabase(connection, alias, QString());
    vorbel::setLibraryConnection(&connection);
    QSqlDatabase bare = bench::openBare(bareDriver, bareTarget, QStringLiteral("bare-") + alias);
    QStringList codes;
    QGuiApplication::clipboard()->setText(makeList(bare, lines, &codes));
    const QString statement =
        vorbel::ShelfRegister::goodsListStatement(connection.server().listSelect(QStringLiteral("vcodes"), QStringLiteral("vcode")));

    auto *window = new vorbel::TfrmSpShelfAssign;
    vorbel::TfrmAddShelfSp dialog(window->shelfRegister());
    dialog.AddRight = true;
    dialog.TargetShelfCode = kShelf;
    dialog.show();
    QCoreApplication::processEvents();
    dialog.edtShelfCode->setText(kShelf);

    std::vector<double> product, anchor;
    quint64 statements = 0;
    int toAdd = 0, found = 0;
    for (int i = 0; i < runs; ++i) {
        const quint64 before = connection.statementCount();
        product.push_back(pasteUntilPainted(dialog, &toAdd));
        statements = connection.statementCount() - before;
        QElapsedTimer t;
        t.start();
        found = bareLookUp(bare, statement, codes);
        anchor.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("%-11s paste of %d lines until the preview painted %8.1f ms (%llu statements: shelf test, look-up; "
                "%d goods to add)  one bare statement over the %d codes %8.1f ms (%d rows)  ratio %.2f\n",
                qPrintable(name), lines, best(product), (unsigned long long)statements, toAdd, int(codes.size()), best(anchor),
                found, best(product) / best(anchor));
    std::fflush(stdout);
    dialog.close();
    delete window;
    vorbel::setLibraryConnection(nullptr);
    connection.close();
    bare.close();
}

void fill(QSqlDatabase &db)
{
    vorbel::demo::fillBenchData(db, 100000, 20, kShelf, 1000);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    qputenv("VPLATFORM_LAYOUT_FILE", QByteArray());
    QApplication app(argc, argv);
    const int lines = argc > 1 ? qMax(1, atoi(argv[1])) : 10000;
    const int runs = argc > 2 ? qMax(1, atoi(argv[2])) : 7;

    QTemporaryDir dir;
    const QString file = bench::makeEmbeddedDatabase(dir.path(), fill);
    plat::aliases::define(QStringLiteral("ZELLISTLITE"), {plat::AliasDefinition::Kind::Sqlite, file});

    std::printf("preview of a pasted goods list: %d lines, catalogue 100000 goods, best of %d runs\n", lines, runs);
    measure(QStringLiteral("embedded"), QStringLiteral("ZELLISTLITE"), QStringLiteral("QSQLITE"), file, lines, runs);
    bench::onPrivateServer(QStringLiteral("vorbel_list"), QStringLiteral("ZELLISTPG"), fill, [&](const QString &target) {
        measure(QStringLiteral("PostgreSQL"), QStringLiteral("ZELLISTPG"), QStringLiteral("QODBC"), target, lines, runs);
    });
    return 0;
}
