// The report bridge in a program whose folder holds no report library: the message comes
// before any chooser, for every kind.

#include "common/bridges.h"
#include "report_fixture.h"

#include "platform/library_loader.h"

#include <QFile>
#include <QtTest>

#include <memory>

using report_testing::onNextModal;
using report_testing::ReportFixture;

// Checks the bridge where the library file is absent. initTestCase first makes sure of that, since
// a library left in the folder would make the expected message wrong. Each row then arms a watcher
// for modal dialogs, calls RunReport with one kind, and compares the dialogs seen, the recorded
// message box and the load count.
class TestReportWithoutLibrary : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/libQuarrin.so")),
                 "this program's folder must not hold the report library");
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
        // The template stored above gives a chooser something to list, so an empty dialog list is
        // not owed to missing data.
        QPointer<QTimer> watch = onNextModal([&](QWidget *modal) {
            dialogs << QString::fromLatin1(modal->metaObject()->className());
            QMetaObject::invokeMethod(modal, "reject");
        });
        vorbel::RunReport(kind, QStringLiteral("0"), QStringLiteral("货架商品对照"), 0, &data.shelves, &data.goods);
        // The watcher is removed by hand when no dialog used it; if it is already gone, the
        // QPointer is null and the delete does nothing.
        delete watch.data();
        QCOMPARE(dialogs, QStringList());
        QCOMPARE(data.app.texts(), QStringList{QStringLiteral("DLL文件打开失败，请查找！")});
        QCOMPARE(data.app.boxes.first().caption, QStringLiteral("管理系统"));
        QCOMPARE(data.app.boxes.first().style, plat::MB_ICONERROR);
        QCOMPARE(plat::Library::loadCount(QStringLiteral("Quarrin.dll")), 0);
    }
};

QTEST_MAIN(TestReportWithoutLibrary)
#include "tst_report_without_library.moc"
