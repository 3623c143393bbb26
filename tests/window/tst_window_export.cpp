// "输出&E" and its drop-down in the shelf–goods window: the grid last worked in is written to
// the file chosen in the file dialog (workbook or .csv by the file type chosen there), the hint
// panel tells what was written; "标签…" opens the report library's label dialog for the
// selected shelves or goods, and bar codes that cannot be drawn are told before it.

#include "../shelf_dialogs/dialog_fixture.h"

#include "common/sheet_file.h"
#include "platform/db_grid.h"
#include "report/report_fixture.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

using namespace testing_support;
using namespace vorbel;

namespace {

QString shown(const SheetRows &rows)
{
    QStringList out;
    for (const SheetRow &r : rows)
        out << r.cells.join(QLatin1Char('|'));
    return out.join(QLatin1Char('\n'));
}

} // namespace

class TestWindowExport : public QObject {
    Q_OBJECT
    DialogFixture f;
    QTemporaryDir dir;

    // Runs the export with the file dialog answered: `path`, under the file type `filter`
    // (its beginning); returns the file name first proposed.
    QString exportTo(const std::function<void()> &start, const QString &path, const QString &filter)
    {
        bool driven = false;
        QString proposed;
        whenModal<QFileDialog>(
            [&](QFileDialog *files) {
                proposed = files->findChild<QLineEdit *>()->text();
                for (const QString &f : files->nameFilters())
                    if (f.startsWith(filter))
                        files->selectNameFilter(f);
                files->selectFile(path);
                QMetaObject::invokeMethod(files, "accept");
            },
            &driven);
        start();
        activate(f.main.get());
        if (!driven)
            qWarning("no file dialog came");
        return proposed;
    }
    // The label dialog's caption and what it says of the labels; empty when none came.
    QPair<QString, QString> labelDialog(const std::function<void()> &start)
    {
        QPair<QString, QString> seen;
        QTimer *watch = report_testing::onNextModal([&](QWidget *w) {
            seen.first = w->windowTitle();
            if (auto *fit = w->findChild<QLabel *>(QStringLiteral("lblFit")))
                seen.second = fit->text();
            QMetaObject::invokeMethod(w, "reject");
        });
        start();
        if (seen.first.isEmpty())
            delete watch;
        return seen;
    }

private slots:
    void init()
    {
        QVERIFY(f.setUp(QStringLiteral("ZELEXPORT")));
        f.window = f.openWindow();
        f.app->clear();
    }
    void cleanup() { f.tearDown(); }

    void theMenu()
    {
        QStringList items;
        for (QAction *a : f.window->pExpMenus->actions())
            items << a->text();
        QCOMPARE(items, QStringList({"输出EXCEL文件", "标签…"}));
    }

    // Alt+E with the goods grid last worked in: the goods of the shelf, as .csv.
    void goodsOfTheShelfAsCsv()
    {
        f.window->DBGrid2->setFocus();
        const QString path = dir.filePath(QStringLiteral("goods"));
        const QString proposed = exportTo([&] { QTest::keyClick(f.window, Qt::Key_E, Qt::AltModifier); }, path, QStringLiteral("CSV"));
        QCOMPARE(proposed, QStringLiteral("货架A01的商品.xlsx"));
        QCOMPARE(shown(ReadSheetFile(path + QStringLiteral(".csv"))),
                 QStringLiteral("货架编号|商品编码|商品名称|商品条码|规格|零售价\nA01|G1|可乐|6901|330ml|2.50\nA01|G2|雪碧|6902|500ml|3.00"));
        QCOMPARE(f.window->hintText(), QStringLiteral("已输出2行到goods.csv"));
        QVERIFY(f.app->boxes.isEmpty());

        // The same name again: the file that the suffix makes of it is not replaced unasked.
        f.db->exec("delete from shelfspdz where InCode = 'G2'");
        f.window->OpenLists();
        f.window->DBGrid2->setFocus();
        f.app->queueAnswer(7); // 否
        exportTo([&] { f.window->TBtnExport->click(); }, path, QStringLiteral("CSV"));
        QCOMPARE(f.app->texts(), QStringList{QStringLiteral("文件goods.csv已存在，要替换它吗？")});
        QCOMPARE(ReadSheetFile(path + QStringLiteral(".csv")).size(), 3);
        f.app->clear();
        exportTo([&] { f.window->TBtnExport->click(); }, path, QStringLiteral("CSV")); // 是
        QCOMPARE(f.app->texts(), QStringList{QStringLiteral("文件goods.csv已存在，要替换它吗？")});
        QCOMPARE(ReadSheetFile(path + QStringLiteral(".csv")).size(), 2);
    }

    // "输出EXCEL文件" with the shelves grid last worked in: every shelf, as a workbook.
    void shelvesAsWorkbook()
    {
        f.window->DBGrid1->setFocus();
        f.window->DBGrid2->setFocus(); // the focus moves on: the goods grid is the last one now
        f.window->DBGrid1->setFocus();
        const QString path = dir.filePath(QStringLiteral("货架.xlsx"));
        exportTo([&] { f.window->pmnuExpExcel->trigger(); }, path, QStringLiteral("Excel"));
        QCOMPARE(shown(ReadSheetFile(path)).section(QLatin1Char('\n'), 0, 1),
                 QStringLiteral("货架编号|货架名称|货架类型|货架规格|所属部门|负责人|备注\nA01|饮料一号|立式|4层|01|张伟"));
        QCOMPARE(f.window->hintText(), QStringLiteral("已输出3行到货架.xlsx"));
    }

    void labelsForTheSelectedShelves()
    {
        plat::DbGrid *grid = f.window->DBGrid1;
        grid->setFocus();
        for (int row : {0, 2}) {
            const QRect cell = grid->visualRect(grid->model()->index(row, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, row ? Qt::ControlModifier : Qt::NoModifier, cell.center());
        }
        QCOMPARE(grid->selectedRowsInOrder(), QList<int>({0, 2}));
        const auto seen = labelDialog([&] { f.window->pmnuLabels->trigger(); });
        QCOMPARE(seen.first, QStringLiteral("打印货架标签"));
        QVERIFY2(seen.second.startsWith(QStringLiteral("共2张标签")), qPrintable(seen.second));
        QVERIFY(f.app->boxes.isEmpty());
    }

    void priceTagForTheCurrentGoods()
    {
        f.window->DBGrid2->setFocus();
        const auto seen = labelDialog([&] { f.window->pmnuLabels->trigger(); });
        QCOMPARE(seen.first, QStringLiteral("打印价签"));
        QVERIFY2(seen.second.startsWith(QStringLiteral("共1张标签")), qPrintable(seen.second));
    }

    void badBarcodeIsToldBeforeAnyDialog()
    {
        f.db->exec("update goods set barcode = null where incode = 'G1'");
        f.window->OpenLists();
        f.window->DBGrid2->setFocus();
        const auto seen = labelDialog([&] { f.window->pmnuLabels->trigger(); });
        QCOMPARE(seen.first, QString());
        QCOMPARE(f.app->texts(), QStringList{QStringLiteral("操作失败！以下商品的条码无法打印，没有打印任何标签：\n商品G1 可乐：没有条码")});
    }
};

QTEST_MAIN(TestWindowExport)
#include "tst_window_export.moc"
