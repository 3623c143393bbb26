// The report bridge in a program whose folder holds no report library (or, built with
// LIBRARY_WITHOUT_ENTRY, a report library without CommPrn): the message comes before any
// chooser, for every kind, and the library is freed.

#include "common/bridges.h"
#include "report_fixture.h"

#include "platform/library_loader.h"

#include <QFile>
#include <QtTest>

#include <memory>

using report_testing::onNextModal;
using report_testing::ReportFixture;

#ifdef LIBRARY_WITHOUT_ENTRY
// Runs one test body in two builds: the constants chosen here set which folder state initTestCase
// insists on and which error text RunReport must give. Each data row makes its own fixture, arms a
// watcher that would reject a modal dialog, calls the bridge, and then reads the recorded message
// boxes and the library's load count.
constexpr bool kLibraryBeside = true;
const QString kExpected = QStringLiteral("函数打开失败，请查找！");
#else
constexpr bool kLibraryBeside = false;
const QString kExpected = QStringLiteral("DLL文件打开失败，请查找！");
#endif

class TestReportBrokenLibrary : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A folder in the wrong state fails here, and Qt Test then runs none of the rows.
        QVERIFY2(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/libQuarrin.so")) == kLibraryBeside,
                 "this program's folder holds the report library without its entry, or no report library");
    }

    void messageBeforeAnyChooser_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("design") << 0;
        QTest::newRow("print") << 1;
        QTest::newRow("pdf") << 3;
    }

    void messageBeforeAnyChooser()
    {
        QFETCH(int, kind);
        ReportFixture data;
        data.addStoredTemplate(QStringLiteral("货架商品对照-1"));
        QStringList dialogs;
        // Armed before the call, because a modal dialog would block RunReport; rejecting it lets
        // the call return and the name list fail the test.
        QPointer<QTimer> watch = onNextModal([&](QWidget *modal) {
            dialogs << QString::fromLatin1(modal->metaObject()->className());
            QMetaObject::invokeMethod(modal, "reject");
        });
        vorbel::RunReport(kind, QStringLiteral("0"), QStringLiteral("货架商品对照"), 0, &data.shelves, &data.goods);
        delete watch.data();
        QCOMPARE(dialogs, QStringList());
        // One exact entry also makes the first() calls below valid.
        QCOMPARE(data.app.texts(), QStringList{kExpected});
        QCOMPARE(data.app.boxes.first().caption, QStringLiteral("管理系统"));
        QCOMPARE(data.app.boxes.first().style, plat::MB_ICONERROR);
        QCOMPARE(plat::Library::loadCount(QStringLiteral("Quarrin.dll")), 0);
    }
};

QTEST_MAIN(TestReportBrokenLibrary)
#include "tst_report_broken_library.moc"
