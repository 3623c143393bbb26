// Measures "输出EXCEL文件" of a grid: the add-goods dialog's result of 100,000 goods (its first
// page read, as the user sees it) written to an .xlsx workbook through the product's own path
// after the file dialog (the list read to its end, the cells written, the file completed and
// renamed into place), against an anchor in the same run on the same database: the same
// statement read with QSqlQuery and the same cells written with libxlsxwriter, without the
// window. Embedded, then on a private PostgreSQL server through psqlODBC (tests/support/
// pg_cluster.sh; VORBEL_BENCH_NO_SERVER=1 leaves it out). Prints the best of the runs, the
// ratio, rows per second and the statements sent.
//
// Usage: bench_export [goods] [runs]

#include "common/export_grid.h"
#include "common/table_writer.h"
#include "db/demo_database.h"
#include "host_link/library_connection.h"
#include "platform/data_list.h"
#include "platform/database.h"
#include "platform/db_grid.h"
#include "private_server.h"
#include "shelf/add_shelf_sp.h"
#include "shelf/shelf_register.h"
#include "shelf/sp_shelf_assign.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kCondition = QStringLiteral(" order by incode asc ");

double best(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

// The anchor: the search statement read with Qt's own classes, its cells written with
// libxlsxwriter as a program without the window would (the same formats and widths kept).
int bareExport(QSqlDatabase &bare, const QString &statement, const QString &shelf, const QString &path)
{
    QSqlQuery q(bare);
    q.setForwardOnly(true);
    q.prepare(statement);
    q.addBindValue(shelf);
    if (!q.exec()) {
        std::fprintf(stderr, "anchor: %s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "goods");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *price = workbook_add_format(book);
    format_set_num_format(price, "#,##0.00");
    const char *titles[] = {"商品编码", "商品条码", "商品名称", "规格", "零售价"};
    for (int c = 0; c < 5; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), titles[c], bold);
    worksheet_freeze_panes(sheet, 1, 0);
    const QSqlRecord record = q.record();
    const int columns[] = {record.indexOf(QStringLiteral("incode")), record.indexOf(QStringLiteral("barcode")),
                           record.indexOf(QStringLiteral("fname")), record.indexOf(QStringLiteral("specs")),
                           record.indexOf(QStringLiteral("snprc"))};
    int widths[5] = {8, 8, 8, 4, 6};
    lxw_row_t row = 1;
    while (q.next()) {
        for (int c = 0; c < 4; ++c) {
            const QString text = q.value(columns[c]).toString().trimmed();
            if (!text.isEmpty())
                worksheet_write_string(sheet, row, lxw_col_t(c), text.toUtf8().constData(), nullptr);
            widths[c] = qMax(widths[c], vorbel::DisplayWidth(text));
        }
        const QVariant p = q.value(columns[4]);
        if (!p.isNull())
            worksheet_write_number(sheet, row, 4, p.toDouble(), price);
        ++row;
    }
    for (int c = 0; c < 5; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qMin(60, widths[c]) + 2, nullptr);
    workbook_close(book);
    return int(row - 1);
}

struct Run {
    QString name;
    double product = 0, anchor = 0;
    int rows = 0, anchorRows = 0;
    quint64 statements = 0;
};

Run measure(const QString &name, const QString &alias, const QString &bareDriver, const QString &bareTarget, int runs)
{
    Run result;
    result.name = name;
    plat::Connection connection;
    vorbel::ConnectDatabase(connection, alias, QString());
    vorbel::setLibraryConnection(&connection);
    QSqlDatabase bare = bench::openBare(bareDriver, bareTarget, QStringLiteral("bare-") + alias);
    auto *window = new vorbel::TfrmSpShelfAssign;
    vorbel::ShelfRegister *shelves = window->shelfRegister();
    vorbel::TfrmAddShelfSp dialog(shelves);
    dialog.show();
    QCoreApplication::processEvents();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("商品查询结果.xlsx"));
    const QString anchorTarget = dir.filePath(QStringLiteral("anchor.xlsx"));
    const QString statement = vorbel::ShelfRegister::goodsSearchStatement(kCondition).replace(QStringLiteral(":shelfcode"), QStringLiteral("?"));

    std::vector<double> product, anchor;
    for (int i = 0; i < runs; ++i) {
        // The goods found, as the dialog shows them before the export: the first page read.
        shelves->searchGoods(*dialog.Query1, QStringLiteral("EMPTY"), kCondition);
        QCoreApplication::processEvents();
        const quint64 before = connection.statementCount();
        QElapsedTimer t;
        t.start();
        const vorbel::GridExported done =
            vorbel::WriteGridExport(dialog.DBGridEh1, target, vorbel::ExportFormat::Xlsx, QStringLiteral("商品查询结果"), &dialog);
        product.push_back(double(t.nsecsElapsed()) / 1e6);
        result.statements = connection.statementCount() - before;
        result.rows = done.rows;
        QFile::remove(target);

        t.restart();
        result.anchorRows = bareExport(bare, statement, QStringLiteral("EMPTY"), anchorTarget);
        anchor.push_back(double(t.nsecsElapsed()) / 1e6);
        QFile::remove(anchorTarget);
    }
    result.product = best(product);
    result.anchor = best(anchor);
    dialog.close();
    delete window;
    vorbel::setLibraryConnection(nullptr);
    connection.close();
    bare.close();
    return result;
}

void print(const Run &r)
{
    std::printf("%-11s export %8.1f ms (%d rows, %.0f rows/s, %llu statements)  libxlsxwriter from QSqlQuery %8.1f ms "
                "(%d rows, %.0f rows/s, 1 statement)  ratio %.2f\n",
                qPrintable(r.name), r.product, r.rows, r.rows / (r.product / 1000), (unsigned long long)r.statements,
                r.anchor, r.anchorRows, r.anchorRows / (r.anchor / 1000), r.product / r.anchor);
    std::fflush(stdout);
}

void fill(QSqlDatabase &db, int goods)
{
    vorbel::demo::fillBenchData(db, goods, 20, QStringLiteral("BIG"), 100);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("insert into shelf (ShelfCode, ShelfName) values ('EMPTY', '空货架')")))
        throw vorbel::demo::DemoDatabaseError(q.lastError().text());
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    qputenv("VPLATFORM_LAYOUT_FILE", QByteArray());
    QApplication app(argc, argv);
    const int goods = argc > 1 ? atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? qMax(1, atoi(argv[2])) : 5;

    QTemporaryDir dir;
    const QString file = bench::makeEmbeddedDatabase(dir.path(), [&](QSqlDatabase &db) { fill(db, goods); });
    plat::aliases::define(QStringLiteral("ZELEXPLITE"), {plat::AliasDefinition::Kind::Sqlite, file});

    std::printf("export of the add-goods result to .xlsx: %d goods, best of %d runs\n", goods, runs);
    print(measure(QStringLiteral("embedded"), QStringLiteral("ZELEXPLITE"), QStringLiteral("QSQLITE"), file, runs));
    bench::onPrivateServer(QStringLiteral("vorbel_export"), QStringLiteral("ZELEXPPG"), [&](QSqlDatabase &db) { fill(db, goods); },
                           [&](const QString &target) {
                               print(measure(QStringLiteral("PostgreSQL"), QStringLiteral("ZELEXPPG"), QStringLiteral("QODBC"),
                                             target, runs));
                           });
    return 0;
}
