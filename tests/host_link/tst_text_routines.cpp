// Message boxes, text routines and path routines.

#include "common/file_utils.h"
#include "common/message_boxes.h"
#include "common/text_routines.h"
#include "host_link/current_application.h"
#include "recording_application.h"

#include <QTest>

using namespace vorbel;

// Covers splitting at a separator, joining paths, finding the program's folder, and the answers
// and styles of the message boxes. Slots ending in _data fill a table, and the slot of the same
// name runs once per row, with QTEST comparing a result to the named column. The tests that need a
// program around them install a local recording application as the current one and set it back to
// null at the end, because the object dies with the test.
class TestTextRoutines : public QObject {
    Q_OBJECT
private slots:
    void splitting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("lowerLeft");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("a|b|c") << "a|b|c" << "a" << "a" << "b|c" << "a|b|c" << "a" << "b|c";
        // Without a separator the routines differ: SplitSide and TextAfter give the whole text,
        // while TextBefore gives an empty one.
        QTest::newRow("no separator") << "abc" << "abc" << "abc" << "abc" << "abc" << "" << "abc";
        QTest::newRow("separator last") << "ab|" << "ab" << "ab" << "" << "ab|" << "ab" << "";
        QTest::newRow("separator first") << "|ab" << "" << "" << "ab" << "|ab" << "" << "ab";
        QTest::newRow("empty") << "" << "" << "" << "" << "" << "" << "";
    }
    void splitting()
    {
        QFETCH(QString, text);
        const QChar bar = QLatin1Char('|');
        QTEST(SplitSide(text, bar, QLatin1Char('L')), "left");
        QTEST(SplitSide(text, bar, QLatin1Char('l')), "lowerLeft");
        // The split is at the first bar only, so "a|b|c" gives "b|c" here.
        QTEST(SplitSide(text, bar, QLatin1Char('R')), "right");
        // A side letter that is neither L nor R in either case expected here returns the text
        // unsplit.
        QTEST(SplitSide(text, bar, QLatin1Char('X')), "other");
        QTEST(TextBefore(text, bar), "before");
        QTEST(TextAfter(text, bar), "after");
    }

    void joinPath_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("joined");
        QTest::newRow("empty directory") << "" << "Help/ZelHelp.chm" << "Help/ZelHelp.chm";
        QTest::newRow("plain") << "/opt/zel" << "a.chm" << "/opt/zel/a.chm";
        QTest::newRow("ends in separator") << "/opt/zel/" << "a.chm" << "/opt/zel/a.chm";
        QTest::newRow("root") << "/" << "a.chm" << "/a.chm";
        // A bare drive gets no separator, since "C:" and "C:/" are different places on Windows.
        QTest::newRow("drive with colon") << "C:" << "a.chm" << "C:a.chm";
    }
    void joinPath()
    {
        QFETCH(QString, dir);
        QFETCH(QString, name);
        QTEST(JoinPath(dir, name), "joined");
    }

    void exeDir_data()
    {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("helpPath");
        QTest::newRow("folder") << "/opt/zel/bin/host" << "/opt/zel/bin" << "/opt/zel/bin/Help/ZelHelp.chm";
        // Cutting "/host" at its last separator must leave "/", not an empty text, which would
        // turn the help path into a relative one.
        QTest::newRow("root keeps its separator") << "/host" << "/" << "/Help/ZelHelp.chm";
    }
    void exeDir()
    {
        QFETCH(QString, exe);
        testing_support::RecordingApplication app;
        app.setExeName(exe);
        setCurrentApplication(&app);
        QTEST(ExeDir(), "dir");
        QTEST(JoinPath(ExeDir(), QStringLiteral("Help/ZelHelp.chm")), "helpPath");
        setCurrentApplication(nullptr);
    }

    void boxes()
    {
        testing_support::RecordingApplication app;
        setCurrentApplication(&app);
        // The one queued answer is used up by the first question; the second finds none waiting
        // and must still count as yes.
        app.queueAnswer(plat::IDNO);
        QVERIFY(!ConfirmBox(QStringLiteral("确定删除货架A01吗？")));
        QVERIFY(ConfirmBox(QStringLiteral("继续增加吗？")));
        ErrorBox(QStringLiteral("e"));
        WarningBox(QStringLiteral("w"));
        InfoBox(QStringLiteral("i"));
        QList<unsigned short> styles;
        for (const auto &b : app.boxes) {
            styles << b.style;
            QCOMPARE(b.caption, QStringLiteral("管理系统"));
        }
        // One style per box in call order: 36 is the yes/no buttons (4) plus the question icon
        // (32), then error 16, warning 48 and information 64.
        QCOMPARE(styles, (QList<unsigned short>{36, 36, 16, 48, 64}));
        setCurrentApplication(nullptr);
    }
};

QTEST_MAIN(TestTextRoutines)
#include "tst_text_routines.moc"
