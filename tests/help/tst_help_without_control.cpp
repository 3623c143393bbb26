// The first use of help on a system without a usable HTML Help control: both failures carry
// their exact texts, every call tries the first use again, and once the control is there the
// next call loads it. Its own program, as a failure leaves the library-wide state of the first
// use behind.

#include "common/html_help.h"
#include "platform/error.h"
#include "platform/library_loader.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {
int helpWindowCount()
{
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        count += w->objectName() == QLatin1String("HtmlHelpWindow");
    return count;
}
} // namespace

class TestHelpWithoutControl : public QObject {
    Q_OBJECT
    QTemporaryDir emptyFolder;

private slots:
    void initTestCase() { QVERIFY(emptyFolder.isValid()); }

    void firstUseFails_data()
    {
        QTest::addColumn<QString>("systemFolder");
        QTest::addColumn<QString>("error");
        QTest::newRow("no control") << emptyFolder.path()
                                    << QStringLiteral("HHCtrl.OCX not installed!\r HTMLHELP cannot displayed!");
        QTest::newRow("control without HtmlHelpA") << QStringLiteral(WIDE_ONLY_CONTROL_DIR)
                                                   << QStringLiteral("Function HTMLHELP cannot loaded!");
    }

    void firstUseFails()
    {
        QFETCH(QString, systemFolder);
        QFETCH(QString, error);
        qputenv("VPLATFORM_SYSTEM_DIR", QFile::encodeName(systemFolder));
        for (int call = 1; call <= 2; ++call) {
            try {
                vorbel::ShowHelpKeyword(QStringLiteral("货架－商品对照"));
                QFAIL(qPrintable(QStringLiteral("call %1 raised no error").arg(call)));
            } catch (const plat::Error &e) {
                QCOMPARE(e.message(), error);
            }
        }
        QCOMPARE(helpWindowCount(), 0);
        // A control without the entry is not kept loaded.
        QCOMPARE(plat::Library::loadCount(QStringLiteral(WIDE_ONLY_CONTROL_DIR "/HHCTRL.OCX")), 0);
    }

    void loadsOnceTheControlIsThere()
    {
        qputenv("VPLATFORM_SYSTEM_DIR", QFile::encodeName(QStringLiteral(CONTROL_DIR)));
        vorbel::ShowHelpKeyword(QStringLiteral("货架－商品对照"));
        QCOMPARE(helpWindowCount(), 1);
        const QWidget *window = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("HtmlHelpWindow"))
                window = w;
        }
        QVERIFY(window->isVisible());
        QCOMPARE(window->property("topicUrl").toString(), QStringLiteral("/shelf_goods.htm"));
    }
};

QTEST_MAIN(TestHelpWithoutControl)
#include "tst_help_without_control.moc"
