// The report bridge with the real report library beside the program: the chooser comes
// first, the library is freed on every way out, each kind does its work through CommPrn, and a
// template designed and saved is listed for printing and printed with.

#include "common/bridges.h"
#include "common/report_chooser.h"
#include "report_fixture.h"
#include "tools/quarrin/report_template.h"

#include "platform/error.h"
#include "platform/library_loader.h"

#include <QFile>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QAction>
#include <QPushButton>
#include <QToolButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace vorbel;
using report_testing::onNextModal;
using report_testing::ReportFixture;

namespace {

// The load counter is asked under this name, while the file initTestCase looks for on disk is
// libQuarrin.so; the two spellings are not interchangeable.
const QString kQuarrin = QStringLiteral("Quarrin.dll");

// Stem of the template names: tests append "-1", "-2", "-3" or "/x" to it. It also goes to
// RunReport as the report's name, so window titles and the offered PDF name are built from it.
QString baseName()
{
    return QStringLiteral("报表测试");
}

// A caller's default layout, which the bridge hands to the report library. The shelf–goods
// window's own is tested by what its report prints (tst_shelf_commands).
ReportDefaults testDefaults()
{
    ReportDefaults d;
    d.title = baseName();
    d.header = {{QStringLiteral("ShelfCode"), QStringLiteral("货架编号")}, {QStringLiteral("ShelfName"), QStringLiteral("货架名称")}};
    // designSavesTheChosenTemplate expects five columns with the first titled 商品编码, so adding,
    // dropping or reordering entries here means changing that test too.
    d.columns = {{QStringLiteral("InCode"), QStringLiteral("商品编码"), 30},
                 {QStringLiteral("fname"), QStringLiteral("商品名称"), 55},
                 {QStringLiteral("barcode"), QStringLiteral("商品条码"), 36},
                 {QStringLiteral("specs"), QStringLiteral("规格"), 24},
                 {QStringLiteral("snprc"), QStringLiteral("零售价"), 24, true}};
    return d;
}

// The media box of a PDF file's first page: wider than high when landscape.
bool pdfIsLandscape(const QString &path)
{
    // A file that cannot be opened or holds no media box gives false, the same answer as a
    // portrait page.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // A plain byte search, so it relies on the page dictionary being written uncompressed; the
    // first match decides.
    const int at = int(bytes.indexOf("/MediaBox"));
    if (at < 0)
        return false;
    // Cuts from the key up to, but not including, the closing bracket. "/MediaBox [0 0 842 595]"
    // becomes "/MediaBox [0 0 842 595"; the next line drops everything through '[' and splits "0 0
    // 842 595" into four numbers.
    const QByteArray box = bytes.mid(at, bytes.indexOf(']', at) - at);
    const QList<QByteArray> numbers = box.mid(box.indexOf('[') + 1).simplified().split(' ');
    // The third and fourth numbers serve as width and height, which holds for a box starting at 0
    // 0: 842 > 595 is landscape, 595 > 842 is not.
    return numbers.size() == 4 && numbers.at(2).toDouble() > numbers.at(3).toDouble();
}

// Returns null with a warning instead of using QVERIFY, which can only be used in a function
// returning void; callers test the pointer.
TfrmSelfrRpt *chooser(QWidget *modal)
{
    auto *dialog = qobject_cast<TfrmSelfrRpt *>(modal);
    if (!dialog)
        qWarning("expected the template chooser, got %s", modal->metaObject()->className());
    return dialog;
}

// Picks the entry by its zero-based position and confirms the chooser. A failed QVERIFY leaves
// only this function, not the calling handler. Handlers for the following dialog are registered
// before this is called.
void chooseEntry(QWidget *modal, int index)
{
    TfrmSelfrRpt *dialog = chooser(modal);
    QVERIFY(dialog);
    auto *entry = dialog->rGroupList->findChild<QRadioButton *>(QStringLiteral("rGroupListItem%1").arg(index));
    QVERIFY(entry);
    entry->click();
    QTest::mouseClick(dialog->dxButton1, Qt::LeftButton);
}

// Records and closes every further dialog, so that a test sees what it would not expect.
struct DialogWatch {
    QStringList seen;
    // QPointer turns null when the timer is destroyed elsewhere, so the destructor's delete works
    // whether or not the timer still exists.
    QPointer<QTimer> timer;
    explicit DialogWatch(QWidget *after)
    {
        arm(after);
    }
    void arm(QWidget *after)
    {
        // The handler captures this, so the watch must stay at one address while armed; the tests
        // hold it in a unique_ptr.
        timer = onNextModal([this](QWidget *modal) {
            seen << QString::fromLatin1(modal->metaObject()->className());
            // Invoked by name because the modal is known only as a QWidget; reject is a slot of
            // QDialog.
            QMetaObject::invokeMethod(modal, "reject");
            // A handler serves one dialog, so the watch arms itself again, now waiting for a
            // dialog after the one just rejected.
            arm(modal);
        }, after);
    }
    // Drops a handler still waiting, which would otherwise write into a destroyed watch and catch
    // a dialog of the next test.
    ~DialogWatch() { delete timer.data(); }
};

// Gives -1 for a file that cannot be opened, which differs from a readable file without pages.
int pdfPageCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    // The character after "/Type /Page" is part of each pattern so that the page tree node, "/Type
    // /Pages", is not counted as a page.
    return int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") + bytes.count("/Type /Page/")
               + bytes.count("/Type /Page>"));
}

} // namespace

// RunReport blocks in modal dialogs, so each test registers its handlers first and then calls
// run(); the checks after run() see the finished result. Handlers are nested: the one for the
// chooser registers the one for the dialog that follows. Their reference captures stay valid
// because the test's frame outlives run().
class TestReportBridge : public QObject {
    Q_OBJECT
    std::unique_ptr<ReportFixture> data;

    // Built anew on each call from the fixture's database name, so it must not be used once
    // cleanup has released the fixture.
    quarrin::TemplateStore store() const { return quarrin::TemplateStore(data->connection.databaseName()); }

    // Kind 0 designs, 1 previews, 2 prints and 3 exports a PDF. Failures of the library leave here
    // as plat::Error.
    void run(int kind, const QString &text = QStringLiteral("0"))
    {
        RunReport(kind, text, baseName(), 0, &data->shelves, &data->goods, {}, testDefaults());
    }

    // Exports the report to a PDF file through the chooser's entry `entry` and the file dialog;
    // the names the chooser listed.
    QStringList exportPdf(const QString &path, int entry)
    {
        QStringList listed;
        // The inner handler runs after this one has returned, so it may use path from the
        // enclosing function but not dialog or modal by reference.
        onNextModal([&, entry](QWidget *modal) {
            if (TfrmSelfrRpt *dialog = chooser(modal))
                listed = dialog->entries();
            onNextModal([&](QWidget *next) {
                auto *files = qobject_cast<QFileDialog *>(next);
                QVERIFY(files);
                files->selectFile(path);
                QMetaObject::invokeMethod(files, "accept");
            }, modal);
            chooseEntry(modal, entry);
        });
        run(3);
        return listed;
    }

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip all the test functions, instead of each failing on a
        // missing library.
        QVERIFY2(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/libQuarrin.so")),
                 "the report library is built beside the program");
    }

    void init()
    {
        // A new fixture for every test and every data row, so templates saved by one are not seen
        // by the next.
        data = std::make_unique<ReportFixture>();
        data->addShelf(QStringLiteral("A01"), QStringLiteral("饮料区"));
        data->addGoods(QStringLiteral("A01"), 3);
        data->openLists(QStringLiteral("A01"));
        // Given a name only, this makes "-1" appear in the chooser while store().exists() stays
        // false for it; several tests rely on that difference. Printing with it uses the caller's
        // default layout.
        data->addStoredTemplate(baseName() + QStringLiteral("-1"));
    }

    void cleanup()
    {
        // The fixture goes first, so it is released even when the comparison fails. Cleanup also
        // runs after a failed test, so a library left loaded is reported there as well.
        data.reset();
        QCOMPARE(plat::Library::loadCount(kQuarrin), 0);
    }

    // The three printing kinds share one caption; only design has its own.
    void cancelPrintsNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::newRow("design") << 0 << QStringLiteral("设计报表");
        QTest::newRow("preview") << 1 << QStringLiteral("打印报表");
        QTest::newRow("print") << 2 << QStringLiteral("打印报表");
        QTest::newRow("pdf") << 3 << QStringLiteral("打印报表");
    }

    void cancelPrintsNothing()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QString shownCaption;
        // Starts at 0 so that the later comparison with 1 fails if the chooser never appeared.
        int loadedWhileChoosing = 0;
        std::unique_ptr<DialogWatch> watch;
        onNextModal([&](QWidget *modal) {
            TfrmSelfrRpt *dialog = chooser(modal);
            QVERIFY(dialog);
            shownCaption = dialog->windowTitle();
            loadedWhileChoosing = plat::Library::loadCount(kQuarrin);
            // Armed before the cancel click, so a dialog opened as a result of cancelling is
            // recorded.
            watch = std::make_unique<DialogWatch>(modal);
            QTest::mouseClick(dialog->dxButton2, Qt::LeftButton);
        });
        run(kind);
        QCOMPARE(shownCaption, caption);
        QCOMPARE(loadedWhileChoosing, 1); // loaded before the chooser, freed after it
        QCOMPARE(plat::Library::loadCount(kQuarrin), 0);
        // Null here means the chooser's handler did not get this far; without the check the next
        // line would dereference it.
        QVERIFY(watch);
        QCOMPARE(watch->seen, QStringList());
        QVERIFY(data->app.boxes.isEmpty());
        QVERIFY(!store().exists(baseName() + QStringLiteral("-1")));
    }

    void exportsAPdfFile()
    {
        QTemporaryDir dir;
        // Given without an extension; the page count below is read from the same name with ".pdf",
        // which the export has to add.
        const QString chosen = dir.filePath(QStringLiteral("货架"));
        QString offered;
        // Only tested for null after run(), when the dialog itself may be gone.
        QWidget *chooserSeen = nullptr;
        onNextModal([&](QWidget *modal) {
            chooserSeen = modal;
            onNextModal([&](QWidget *next) {
                auto *files = qobject_cast<QFileDialog *>(next);
                QVERIFY(files);
                // The library has to stay loaded past the chooser, while the file dialog is open.
                QCOMPARE(plat::Library::loadCount(kQuarrin), 1);
                offered = files->selectedFiles().value(0);
                files->selectFile(chosen);
                QMetaObject::invokeMethod(files, "accept");
            }, modal);
            chooseEntry(modal, 0);
        });
        run(3);
        QVERIFY(chooserSeen);
        // In the documents folder, which a fresh account may not have yet: the dialog then
        // starts elsewhere, keeping the name.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (QFileInfo::exists(documents))
            QCOMPARE(offered, QDir(documents).filePath(baseName() + QStringLiteral("-1.pdf")));
        // Holds whichever folder the dialog started in, since only the file name is compared.
        QCOMPARE(QFileInfo(offered).fileName(), baseName() + QStringLiteral("-1.pdf"));
        QCOMPARE(pdfPageCount(chosen + QStringLiteral(".pdf")), 1);
        QVERIFY(data->app.boxes.isEmpty());
    }

    void previewShowsTheReport()
    {
        int pages = 0;
        QString title;
        onNextModal([&](QWidget *modal) {
            onNextModal([&](QWidget *next) {
                auto *preview = qobject_cast<QPrintPreviewDialog *>(next);
                QVERIFY(preview);
                title = preview->windowTitle();
                auto *widget = preview->findChild<QPrintPreviewWidget *>();
                QVERIFY(widget);
                // Read while the preview is open; the widget is not available once run() returns.
                pages = widget->pageCount();
                // Every button of the preview is reached with Tab; Ctrl+P prints.
                for (const QToolButton *button : preview->findChildren<QToolButton *>())
                    QVERIFY2(button->focusPolicy() & Qt::TabFocus, qPrintable(button->text()));
                bool printKey = false;
                for (const QAction *action : preview->findChildren<QAction *>())
                    printKey = printKey || action->shortcut() == QKeySequence(QKeySequence::Print);
                QVERIFY(printKey);
                // Closes the preview so that run() can return.
                preview->reject();
            }, modal);
            chooseEntry(modal, 0);
        });
        run(1);
        QCOMPARE(title, QStringLiteral("打印预览 - ") + baseName());
        QCOMPARE(pages, 1);
    }

    void printDialogCancelled()
    {
        bool printDialog = false;
        onNextModal([&](QWidget *modal) {
            onNextModal([&](QWidget *next) {
                printDialog = qobject_cast<QPrintDialog *>(next) != nullptr;
                // Rejected whatever its type, so that a wrong dialog fails the check below instead
                // of leaving run() blocked.
                QMetaObject::invokeMethod(next, "reject");
            }, modal);
            chooseEntry(modal, 0);
        });
        run(2);
        QVERIFY(printDialog);
        QVERIFY(data->app.boxes.isEmpty());
    }

    void designSavesTheChosenTemplate()
    {
        QString title;
        onNextModal([&](QWidget *modal) {
            onNextModal([&](QWidget *next) {
                title = next->windowTitle();
                auto *edit = next->findChild<QLineEdit *>(QStringLiteral("edtTitle"));
                QVERIFY(edit);
                edit->setText(QStringLiteral("三号模板"));
                QTest::mouseClick(next->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
            }, modal);
            // Position 2 stands for "-3": the design chooser offers numbered names that have no
            // stored template yet.
            chooseEntry(modal, 2);
        });
        run(0);
        const QString name = baseName() + QStringLiteral("-3");
        QCOMPARE(title, QStringLiteral("报表设计 - ") + name);
        const auto saved = store().load(name);
        QVERIFY(saved.has_value());
        QCOMPARE(saved->title, QStringLiteral("三号模板"));
        QCOMPARE(saved->columns.size(), 5); // the caller's default layout, as designed
        QCOMPARE(saved->columns.first().title, QStringLiteral("商品编码"));
        // Saving under "-3" must not give the listed "-1" a template.
        QVERIFY(!store().exists(baseName() + QStringLiteral("-1")));
    }

    void aDesignedTemplateIsListedAndPrintedWith()
    {
        QTemporaryDir dir;
        // Printed before it is designed: the caller's default layout, portrait, codes whole.
        QStringList listed = exportPdf(dir.filePath(QStringLiteral("before.pdf")), 0);
        // Only the stored name is listed for printing; the free names of the design chooser are
        // not.
        QCOMPARE(listed, QStringList{baseName() + QStringLiteral("-1")});
        QVERIFY(!pdfIsLandscape(dir.filePath(QStringLiteral("before.pdf"))));

        // Designed as "-2": landscape, saved into the template table.
        onNextModal([&](QWidget *modal) {
            onNextModal([&](QWidget *designer) {
                auto *orientation = designer->findChild<QComboBox *>(QStringLiteral("cbOrientation"));
                QVERIFY(orientation);
                // Index 1 is landscape and index 0, chosen in the second round below, is portrait.
                orientation->setCurrentIndex(1);
                QTest::mouseClick(designer->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
            }, modal);
            chooseEntry(modal, 1);
        });
        run(0);
        const QString designed = baseName() + QStringLiteral("-2");
        QVERIFY(store().exists(designed));
        // One count checks two things: there is a single row of that name, and its stored text
        // mentions landscape.
        QCOMPARE(data->db.scalar(QStringLiteral("select count(*) from xtprnreport where RptName = '%1' "
                                                "and RptTemplate like '%landscape%'").arg(designed)).toInt(), 1);

        // The print chooser lists it beside the stored one, and the PDF is made with it.
        listed = exportPdf(dir.filePath(QStringLiteral("after.pdf")), 1);
        QCOMPARE(listed, (QStringList{baseName() + QStringLiteral("-1"), designed}));
        QVERIFY(pdfIsLandscape(dir.filePath(QStringLiteral("after.pdf"))));
        QVERIFY(data->app.boxes.isEmpty());

        // Designed again under the same name: the row's template is replaced, not doubled.
        onNextModal([&](QWidget *modal) {
            onNextModal([&](QWidget *designer) {
                designer->findChild<QComboBox *>(QStringLiteral("cbOrientation"))->setCurrentIndex(0);
                QTest::mouseClick(designer->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
            }, modal);
            chooseEntry(modal, 1);
        });
        run(0);
        QCOMPARE(data->db.scalar(QStringLiteral("select count(*) from xtprnreport where RptName = '%1'").arg(designed)).toInt(), 1);
        // Shows that the second save really replaced the content; the row count alone would also
        // hold if nothing had been written.
        QCOMPARE(store().load(designed)->orientation, QPageLayout::Portrait);
    }

    void failureOfTheLibraryPassesOn_data()
    {
        QTest::addColumn<QString>("suffix");    // of the stored template chosen
        QTest::addColumn<QByteArray>("file");   // its stored template, when there is one
        QTest::addColumn<QString>("message");
        // The %1 is filled with baseName() in the test, giving a message that ends in 报表测试/x. The
        // template text is empty because the name alone is refused.
        QTest::newRow("name with a path separator")
            << QStringLiteral("/x") << QByteArray() << QStringLiteral("报表模板名称不合法：%1/x");
        QTest::newRow("field the list lacks")
            << QStringLiteral("-2") << QByteArray(R"({"columns": [{"field": "Cost"}]})")
            << QStringLiteral("报表模板的表格列 Cost 在第二个数据集中不存在");
        // Only the start of the message is given, since the comparison is by prefix and further
        // detail may follow the colon.
        QTest::newRow("malformed template")
            << QStringLiteral("-2") << QByteArray("{") << QStringLiteral("报表模板格式错误：");
    }

    void failureOfTheLibraryPassesOn()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        const QString name = baseName() + suffix;
        // Removes the "-1" row added by init, so the template under test is the only one listed
        // and entry 0 selects it.
        data->db.exec(QStringLiteral("delete from xtprnreport"));
        data->addStoredTemplate(name, QString::fromUtf8(file));
        std::unique_ptr<DialogWatch> watch;
        onNextModal([&](QWidget *modal) {
            // Armed before the entry is confirmed, so a preview opened in spite of the failure
            // would be recorded and closed.
            watch = std::make_unique<DialogWatch>(modal);
            chooseEntry(modal, 0);
        });
        try {
            run(1);
            QFAIL("the library's failure did not pass on");
        } catch (const plat::Error &e) {
            // arg() is applied only where a %1 is present, because QString warns about an argument
            // without a place marker.
            QVERIFY2(e.message().startsWith(message.contains(QLatin1String("%1")) ? message.arg(baseName()) : message),
                     qPrintable(e.message()));
        }
        // The library must be freed when an exception leaves RunReport too, not just on a normal
        // return.
        QCOMPARE(plat::Library::loadCount(kQuarrin), 0);
        QVERIFY(watch);
        QCOMPARE(watch->seen, QStringList()); // raised before any window of the library
        QVERIFY(data->app.boxes.isEmpty());
    }
};

QTEST_MAIN(TestReportBridge)
#include "tst_report_bridge.moc"
