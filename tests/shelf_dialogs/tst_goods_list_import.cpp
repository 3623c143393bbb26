// "粘贴", Ctrl+V and "导入…" of the add-goods dialog over a real shelf–goods window: the add
// right first, then the shelf, then the list read (clipboard text, a .csv or .xlsx file chosen
// in the file dialog), sorted in the preview, and added on "增加&A" there; bad input gets its
// message and writes nothing. "输出&E" writes the goods found to a workbook.

#include "dialog_fixture.h"

#include "common/xlsx_table_writer.h"
#include "platform/db_grid.h"
#include "platform/gbk.h"
#include "shelf/add_shelf_sp.h"
#include "shelf/goods_list_preview.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace testing_support;
using namespace vorbel;

namespace {

// Chooses `path` in a file dialog and accepts it.
void choose(QFileDialog *dialog, const QString &path)
{
    dialog->selectFile(path);
    QMetaObject::invokeMethod(dialog, "accept"); // as the dialog's own button does
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

class TestGoodsListImport : public QObject {
    Q_OBJECT
    DialogFixture f;
    std::unique_ptr<TfrmAddShelfSp> dialog;
    QTemporaryDir dir;

    TfrmAddShelfSp *openDialog(const QString &shelfCode, bool addRight = true)
    {
        dialog = std::make_unique<TfrmAddShelfSp>(f.window->shelfRegister());
        dialog->TargetShelfCode = shelfCode;
        dialog->AddRight = addRight;
        dialog->show();
        if (!activate(dialog.get()))
            qWarning("the dialog did not become active");
        return dialog.get();
    }
    int held(const QString &shelf) const
    {
        return f.count(QStringLiteral("select count(*) from shelfspdz where ShelfCode='%1'").arg(shelf));
    }

private slots:
    void init()
    {
        QVERIFY(f.setUp(QStringLiteral("ZELLIST")));
        f.window = f.openWindow();
        f.app->clear();
        QGuiApplication::clipboard()->clear();
    }
    void cleanup()
    {
        dialog.reset();
        f.tearDown();
    }

    void captionsAndPlaces()
    {
        openDialog(QStringLiteral("A01"));
        QCOMPARE(dialog->btnPaste->text(), QStringLiteral("粘贴"));
        QCOMPARE(dialog->btnImport->text(), QStringLiteral("导入…"));
        QCOMPARE(dialog->btnExport->text(), QStringLiteral("输出&E"));
        // Above the grid, clear of the shelf-code box and its picker.
        for (QPushButton *b : {dialog->btnPaste, dialog->btnImport, dialog->btnExport}) {
            QVERIFY(b->geometry().bottom() < dialog->DBGridEh1->geometry().top());
            QVERIFY(b->geometry().left() > dialog->btnSelDept->geometry().right());
        }
    }

    // Without the add right neither way in opens anything.
    void needsTheAddRight()
    {
        openDialog(QStringLiteral("A01"), false);
        QGuiApplication::clipboard()->setText(QStringLiteral("G3"));
        QTest::mouseClick(dialog->btnPaste, Qt::LeftButton);
        QTest::mouseClick(dialog->btnImport, Qt::LeftButton);
        dialog->DBGridEh1->setFocus();
        QTest::keyClick(dialog->DBGridEh1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.app->texts(), QStringList(3, QStringLiteral("该用户无此权限！")));
        QCOMPARE(f.app->boxes.first().style, quint16(48));
        QCOMPARE(held(QStringLiteral("A01")), 2);
    }

    void pasteShowsThePreviewAndAdds()
    {
        openDialog(QStringLiteral("A01"));
        QGuiApplication::clipboard()->setText(QStringLiteral("商品编码\t名称\r\nG3\t矿泉水\r\nG1\t可乐\r\nNOPE\t\r\ng3\t\r\n"));
        bool driven = false;
        QStringList tabs;
        QString summary, notFound;
        whenModal<TfrmGoodsListPreview>(
            [&](TfrmGoodsListPreview *preview) {
                for (int i = 0; i < preview->tabGroups->count(); ++i)
                    tabs << preview->tabGroups->tabText(i);
                summary = preview->summary();
                notFound = preview->groupText(2);
                QTest::mouseClick(preview->btnAddList, Qt::LeftButton);
            },
            &driven);
        QTest::mouseClick(dialog->btnPaste, Qt::LeftButton);
        QVERIFY(driven);
        QCOMPARE(tabs, QStringList({"将增加(1)", "已在货架上(1)", "未找到(1)", "重复(1)"}));
        QCOMPARE(summary, QStringLiteral("货架A01：将增加1种商品，已在货架上1种，未找到1行，重复1行。第1行是标题行，未计入。"));
        QCOMPARE(notFound, QStringLiteral("行号\t读到的内容\n4\tNOPE"));
        QVERIFY2(f.app->boxes.isEmpty(), qPrintable(f.app->texts().join('|')));
        QCOMPARE(held(QStringLiteral("A01")), 3);
        QCOMPARE(f.bodyCodes(), QStringList({"G1", "G2", "G3"}));
        QCOMPARE(f.window->hintText(), QStringLiteral("已向货架A01增加商品1种，跳过已在货架上的商品1种"));
    }

    // Ctrl+V in the grid pastes too; cancelling the preview writes nothing; "复制" copies the
    // group shown, as text a spreadsheet takes.
    void ctrlVInTheGridAndCopy()
    {
        openDialog(QStringLiteral("A01"));
        QGuiApplication::clipboard()->setText(QStringLiteral("6903\r\n6904\r\n"));
        bool driven = false;
        whenModal<TfrmGoodsListPreview>(
            [](TfrmGoodsListPreview *preview) {
                QCOMPARE(preview->tabGroups->currentIndex(), 0);
                QTest::mouseClick(preview->btnCopy, Qt::LeftButton);
                QTest::mouseClick(preview->btnCancel, Qt::LeftButton);
            },
            &driven);
        dialog->DBGridEh1->setFocus();
        QTest::keyClick(dialog->DBGridEh1, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(driven);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("行号\t商品编码\t商品条码\t商品名称\t规格\t零售价\n1\tG3\t6903\t矿泉水\t550ml\t1.00\n"
                                "2\tG4\t6904\t橙汁\t1L\t8.80"));
        QCOMPARE(held(QStringLiteral("A01")), 2);
        QVERIFY(f.app->boxes.isEmpty());
    }

    // Nothing new to add: the preview tells so and "增加&A" cannot be pressed.
    void nothingToAdd()
    {
        openDialog(QStringLiteral("A01"));
        QGuiApplication::clipboard()->setText(QStringLiteral("G1\nG2\n"));
        bool driven = false, enabled = true;
        whenModal<TfrmGoodsListPreview>([&](TfrmGoodsListPreview *p) { enabled = p->btnAddList->isEnabled(); }, &driven);
        QTest::mouseClick(dialog->btnPaste, Qt::LeftButton);
        QVERIFY(driven);
        QVERIFY(!enabled);
    }

    // What cannot be read, or has no shelf to go to, is told and nothing is written.
    void badInputIsToldAndWritesNothing_data()
    {
        QTest::addColumn<QString>("shelf");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty clipboard") << "A01" << "" << "剪贴板中没有可粘贴的商品编码或条码！";
        QTest::newRow("blank lines only") << "A01" << " \r\n\t\r\n" << "剪贴板中没有可粘贴的商品编码或条码！";
        QTest::newRow("a header alone") << "A01" << "商品编码\r\n" << "没有读到商品编码或条码！";
        QTest::newRow("a quote that never ends") << "A01" << "\"G3\r\nG4" << "粘贴的内容有误！第1行的引号没有结束";
        QTest::newRow("no shelf code") << "" << "G3" << "请输入货架编号！";
        QTest::newRow("unknown shelf") << "Z99" << "G3" << "请输入正确的货架编号！";
    }
    void badInputIsToldAndWritesNothing()
    {
        QFETCH(QString, shelf);
        QFETCH(QString, clipboard);
        QFETCH(QString, message);
        openDialog(shelf);
        QGuiApplication::clipboard()->setText(clipboard);
        bool driven = false;
        whenModal<TfrmGoodsListPreview>([](TfrmGoodsListPreview *) {}, &driven);
        QTest::mouseClick(dialog->btnPaste, Qt::LeftButton);
        QVERIFY(!driven);
        // The shelf box's own test may speak first when the focus leaves it; the last box is ours.
        QVERIFY(!f.app->boxes.isEmpty());
        QCOMPARE(f.app->boxes.last().text, message);
        QCOMPARE(f.count("select count(*) from shelfspdz"), 3);
    }

    // "导入…": the file chosen in the file dialog, a GBK .csv or a workbook; files that are no
    // list are told.
    void importFromFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message"); // empty: the preview comes and adds
        QTest::newRow("GBK .csv") << "清单.csv" << plat::gbk::fromUnicode(QStringLiteral("条码,名称\r\n6903,矿泉水\r\n")) << "";
        QTest::newRow("binary named .csv") << "清单.csv" << QByteArray("\0\x01\x02PNG", 6)
                                           << "读取文件失败！内容不是文本（可能是二进制文件），读不出商品编码或条码";
        QTest::newRow(".xlsx that is no zip") << "清单.xlsx" << QByteArray("6903\r\n")
                                              << "读取文件失败！文件不是有效的Excel工作簿（.xlsx）（只能读取.xlsx格式，旧的.xls请另存为.xlsx或.csv）";
    }
    void importFromFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = dir.filePath(name);
        writeFile(path, bytes);
        openDialog(QStringLiteral("A01"));
        bool chosen = false, previewed = false;
        whenModal<QFileDialog>(
            [&](QFileDialog *files) {
                whenModal<TfrmGoodsListPreview>([](TfrmGoodsListPreview *p) { QTest::mouseClick(p->btnAddList, Qt::LeftButton); },
                                                &previewed);
                choose(files, path);
            },
            &chosen);
        QTest::mouseClick(dialog->btnImport, Qt::LeftButton);
        QVERIFY(chosen);
        if (message.isEmpty()) {
            QVERIFY(previewed);
            QVERIFY2(f.app->boxes.isEmpty(), qPrintable(f.app->texts().join('|')));
            QCOMPARE(held(QStringLiteral("A01")), 3);
        } else {
            QVERIFY(!previewed);
            QCOMPARE(f.app->texts(), QStringList{message});
            QCOMPARE(f.app->boxes.first().style, quint16(16));
            QCOMPARE(held(QStringLiteral("A01")), 2);
        }
    }

    // A workbook saved by a spreadsheet: shared texts, a bar code stored as a number.
    void importWorkbook()
    {
        const QString path = dir.filePath(QStringLiteral("清单.xlsx"));
        XlsxTableWriter writer;
        writer.begin(path, QStringLiteral("Sheet1"), {{QStringLiteral("名称"), false, QString()}, {QStringLiteral("条码"), true, QString()}});
        writer.writeRow({QStringLiteral("矿泉水"), 6903});
        writer.writeRow({QStringLiteral("橙汁"), 6904});
        writer.finish();
        openDialog(QStringLiteral("A01"));
        bool chosen = false, previewed = false;
        QString toAdd;
        whenModal<QFileDialog>(
            [&](QFileDialog *files) {
                whenModal<TfrmGoodsListPreview>(
                    [&](TfrmGoodsListPreview *p) {
                        toAdd = p->groupText(0);
                        QTest::mouseClick(p->btnAddList, Qt::LeftButton);
                    },
                    &previewed);
                choose(files, path);
            },
            &chosen);
        QTest::mouseClick(dialog->btnImport, Qt::LeftButton);
        QVERIFY(chosen && previewed);
        QCOMPARE(toAdd, QStringLiteral("行号\t商品编码\t商品条码\t商品名称\t规格\t零售价\n2\tG3\t6903\t矿泉水\t550ml\t1.00\n"
                                       "3\tG4\t6904\t橙汁\t1L\t8.80"));
        QCOMPARE(f.bodyCodes(), QStringList({"G1", "G2", "G3", "G4"}));
    }

    // "输出&E" writes the goods found; before any search there is nothing to write.
    void exportTheGoodsFound()
    {
        openDialog(QStringLiteral("A01"));
        QTest::mouseClick(dialog->btnExport, Qt::LeftButton);
        QCOMPARE(f.app->texts(), QStringList{QStringLiteral("没有可输出的数据！")});
        f.app->clear();
        f.window->shelfRegister()->searchGoods(*dialog->Query1, QStringLiteral("A01"), QString());
        const QString path = dir.filePath(QStringLiteral("查询结果.xlsx"));
        bool chosen = false;
        QString proposed;
        whenModal<QFileDialog>(
            [&](QFileDialog *files) {
                proposed = files->findChild<QLineEdit *>()->text();
                choose(files, path);
            },
            &chosen);
        QTest::mouseClick(dialog->btnExport, Qt::LeftButton);
        QVERIFY(chosen);
        QCOMPARE(proposed, QStringLiteral("商品查询结果.xlsx"));
        QVERIFY(QFile::exists(path));
        QVERIFY(f.app->boxes.isEmpty());
    }
};

QTEST_MAIN(TestGoodsListImport)
#include "tst_goods_list_import.moc"
