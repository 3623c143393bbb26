// The report template chooser as a real dialog on a real xtprnreport table: what it lists,
// its sizes, its caption, its buttons and keys, and a failing read.

#include "common/report_chooser.h"
#include "report_fixture.h"

#include <QGroupBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QtTest>

#include <memory>

using namespace vorbel;
using report_testing::onNextModal;
using report_testing::ReportFixture;

namespace {

// Drives the chooser in two ways. The tests of content and layout show it through shownChooser and
// read its widgets directly; the tests of the outcome call ChooseReportTemplate, which blocks
// while the dialog is open, so they first arm onNextModal with a callback that clicks or types and
// ends the dialog. Mode 1 lists the names stored in the fixture's database, mode 0 offers names
// made from the base name. The result comes back through a name argument, which has to keep its
// old value when nothing is chosen.
const QString kBase = QStringLiteral("货架商品对照");

// The chooser as the bridge makes it, shown without exec so that it can be looked at.
std::unique_ptr<TfrmSelfrRpt> shownChooser(int mode, const QString &base)
{
    // The base name and mode are set before show, since callers read the entries and caption
    // straight afterwards. The caller owns the dialog, so it is gone before cleanup frees the
    // fixture.
    auto dialog = std::make_unique<TfrmSelfrRpt>();
    dialog->RptBaseName = base;
    dialog->ChooseMode = mode;
    dialog->show();
    return dialog;
}

void clickEntry(TfrmSelfrRpt *dialog, int index)
{
    // Entries are found by object name, counted from zero: index 2 is rGroupListItem2. The click
    // lands 6 pixels from the left edge at half height, so it does not depend on how wide the
    // entry is.
    auto *entry = dialog->rGroupList->findChild<QRadioButton *>(QStringLiteral("rGroupListItem%1").arg(index));
    QVERIFY(entry);
    QTest::mouseClick(entry, Qt::LeftButton, Qt::NoModifier, QPoint(6, entry->height() / 2));
}

// Gives a placeholder when nothing has the focus, so enterConfirms can compare the result without
// a null check.
QString focusName()
{
    QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("<none>");
}

} // namespace

// The fixture is held by pointer so that init can build a new one for each data row;
// emptyListOnlyCancels, for one, stores nothing and counts on an empty list.
class TestReportChooser : public QObject {
    Q_OBJECT
    std::unique_ptr<ReportFixture> data;

private slots:
    // Below the group's caption, 20 pixels apart, none over another, each tall enough for its
    // text.
    static void entriesStandOneUnderAnother(TfrmSelfrRpt *dialog)
    {
        // The caption's rectangle is asked of the style, as its height depends on style and font.
        // Qt Test runs only slots without parameters, so this helper is not taken for a test.
        QStyleOptionGroupBox option;
        option.initFrom(dialog->rGroupList);
        option.text = dialog->rGroupList->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        const QRect caption = dialog->rGroupList->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                                          QStyle::SC_GroupBoxLabel, dialog->rGroupList);
        QList<QRect> places;
        for (int i = 0; i < dialog->entries().size(); ++i) {
            auto *entry = dialog->rGroupList->findChild<QRadioButton *>(QStringLiteral("rGroupListItem%1").arg(i));
            QVERIFY(entry);
            places << entry->geometry();
            QVERIFY(entry->height() >= entry->fontMetrics().height());
        }
        for (int i = 0; i < places.size(); ++i) {
            QVERIFY(places.at(i).top() > caption.bottom());
            if (i > 0) {
                // The step alone would not rule out an overlap: an entry 21 pixels high would
                // still reach into the next one, which the intersection check catches.
                QCOMPARE(places.at(i).top() - places.at(i - 1).top(), 20);
                QVERIFY(!places.at(i).intersects(places.at(i - 1)));
            }
        }
    }

    void init() { data = std::make_unique<ReportFixture>(); }
    void cleanup() { data.reset(); }

    void storedTemplates_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("listed");
        // Up to two entries share the smallest size, 70 for the group and 116 outside; each
        // further entry adds 20 to both. Five entries give 70 + 3 * 20 = 130 and 116 + 60 = 176.
        QTest::addColumn<int>("outerHeight");
        QTest::addColumn<int>("groupHeight");

        const QString b = kBase;
        QTest::newRow("none") << b << QStringList{QStringLiteral("其它报表-1")} << QStringList{} << 116 << 70;
        QTest::newRow("one") << b << QStringList{b + "-1"} << QStringList{b + "-1"} << 116 << 70;
        QTest::newRow("two, in name order") << b << QStringList{b + "-2", b + "-1"}
                                            << QStringList{b + "-1", b + "-2"} << 116 << 70;
        QTest::newRow("three") << b << QStringList{b + "-1", b + "-2", b + "-3"}
                               << QStringList{b + "-1", b + "-2", b + "-3"} << 136 << 90;
        QTest::newRow("five") << b << QStringList{b + "-5", b + "-4", b + "-3", b + "-2", b + "-1"}
                              << QStringList{b + "-1", b + "-2", b + "-3", b + "-4", b + "-5"} << 176 << 130;
        // "-10" is three characters after the base, "1" is one and the bare base has none, so
        // these drop out; the last name does not begin with the base at all. "-7" and "XY" remain,
        // which shows that the two characters need not be a dash and a digit.
        QTest::newRow("exactly two characters after the base")
            << b << QStringList{b + "-10", b + "-7", b + "XY", b + "1", b, QStringLiteral("货架-1")}
            << QStringList{b + "-7", b + "XY"} << 116 << 70;
        // The quote stays inside the string literal of the statement.
        QTest::newRow("double quote in the base name")
            << QStringLiteral("报\"表") << QStringList{QStringLiteral("报\"表-1"), QStringLiteral("报表-1")}
            << QStringList{QStringLiteral("报\"表-1")} << 116 << 70;
    }

    void storedTemplates()
    {
        QFETCH(QString, base);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, listed);
        QFETCH(int, outerHeight);
        QFETCH(int, groupHeight);
        for (const QString &name : stored)
            data->addStoredTemplate(name);

        auto dialog = shownChooser(1, base);
        QCOMPARE(dialog->entries(), listed);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("打印报表"));
        QCOMPARE(dialog->outerHeight(), outerHeight);
        QCOMPARE(dialog->rGroupList->height(), groupHeight);
        QCOMPARE(dialog->width(), 348);
        // The first entry is selected from the start, which is what lets OK work without a click;
        // an empty list has no selection, given as -1.
        QCOMPARE(dialog->itemIndex(), listed.isEmpty() ? -1 : 0);
        // Every entry is named for assistive technology and lies inside the group.
        const auto buttons = dialog->rGroupList->findChildren<QRadioButton *>();
        // Counting the radio buttons themselves catches one that is in the group but not in
        // entries().
        QCOMPARE(buttons.size(), listed.size());
        for (const QRadioButton *button : buttons) {
            QVERIFY(listed.contains(button->accessibleName()));
            QVERIFY(dialog->rGroupList->rect().contains(button->geometry()));
        }
        entriesStandOneUnderAnother(dialog.get());
        // An empty list is not an error, so the row without matches must bring no message either.
        QVERIFY(data->app.boxes.isEmpty());
    }

    void designNames()
    {
        // Nothing is stored here, so the six names can only come from the base name and a number.
        auto dialog = shownChooser(0, kBase);
        QStringList names;
        for (int i = 1; i <= 6; ++i)
            names << kBase + QStringLiteral("-%1").arg(i);
        QCOMPARE(dialog->entries(), names);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("设计报表"));
        QCOMPARE(dialog->outerHeight(), 196);
        // Six entries follow the same rule as stored ones: 70 + 4 * 20 = 150.
        QCOMPARE(dialog->rGroupList->height(), 150);
        QCOMPARE(dialog->itemIndex(), 0);
        entriesStandOneUnderAnother(dialog.get());

        clickEntry(dialog.get(), 2);
        QCOMPARE(dialog->itemIndex(), 2);
        // Entries count from 0 and names from 1, so index 2 is the name ending in "-3".
        QCOMPARE(dialog->windowTitle(), QStringLiteral("设计报表【货架商品对照-3】"));
        // The caption is built from the saved one, not from the one of the last click.
        clickEntry(dialog.get(), 0);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("设计报表【货架商品对照-1】"));
    }

    void designedLayout()
    {
        auto dialog = shownChooser(1, kBase);
        // With an empty list the widget itself is 89 high while outerHeight gives 116, so the two
        // must not be mixed up when sizes are changed.
        QCOMPARE(dialog->size(), QSize(348, 89));
        QCOMPARE(dialog->rGroupList->geometry(), QRect(10, 8, 231, 70));
        QCOMPARE(dialog->rGroupList->title(), QStringLiteral("选择模板"));
        QCOMPARE(dialog->dxButton1->text(), QStringLiteral("确定"));
        QCOMPARE(dialog->dxButton1->pos(), QPoint(260, 15));
        QCOMPARE(dialog->dxButton2->text(), QStringLiteral("取消"));
        QCOMPARE(dialog->dxButton2->pos(), QPoint(260, 49));
        QCOMPARE(dialog->font().pixelSize(), 14);
        QCOMPARE(dialog->font().families().first(), QStringLiteral("宋体"));
        const Qt::WindowFlags flags = dialog->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        // Equal limits mean the user cannot resize the dialog; a longer list has to change the
        // fixed size itself.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    }

    void centredOverTheHostWindow()
    {
        QMainWindow host;
        auto *area = new QMdiArea(&host);
        host.setCentralWidget(area);
        host.setGeometry(200, 150, 900, 600);
        host.show();
        // The host takes the fixture's place as current application, so the chooser is placed by
        // this window and its MDI area.
        testing_support::RecordingApplication hostApp(QStringLiteral("主程序"), area);
        setCurrentApplication(&hostApp);
        auto dialog = shownChooser(0, kBase);
        // Half of outerHeight is used, not half the client height: with six entries the centre
        // lies 196 / 2 = 98 below the frame's top and 348 / 2 = 174 from its left.
        const QPoint centre = dialog->frameGeometry().topLeft()
                              + QPoint(dialog->width() / 2, dialog->outerHeight() / 2);
        // Two pixels are allowed for the halves lost in integer division.
        QVERIFY2((centre - host.frameGeometry().center()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("dialog centre %1,%2").arg(centre.x()).arg(centre.y())));
        // hostApp is local, so the fixture's application is made current again before it goes out
        // of scope.
        setCurrentApplication(&data->app);
    }

    void okWithoutClickGivesTheFirst_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("click");
        QTest::addColumn<QString>("chosen");
        // A click of -1 means that no entry is clicked; other values are entry indexes.
        QTest::newRow("stored, no click") << 1 << -1 << kBase + "-1";
        QTest::newRow("stored, second clicked") << 1 << 1 << kBase + "-7";
        QTest::newRow("design, no click") << 0 << -1 << kBase + "-1";
        QTest::newRow("design, fifth clicked") << 0 << 4 << kBase + "-5";
    }

    void okWithoutClickGivesTheFirst()
    {
        QFETCH(int, mode);
        QFETCH(int, click);
        QFETCH(QString, chosen);
        // Stored in reverse order, so "-1" comes first only because the list is sorted, and index
        // 1 is then "-7".
        data->addStoredTemplate(kBase + "-7");
        data->addStoredTemplate(kBase + "-1");
        onNextModal([click](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmSelfrRpt *>(modal);
            QVERIFY(dialog);
            if (click >= 0)
                clickEntry(dialog, click);
            QTest::mouseClick(dialog->dxButton1, Qt::LeftButton);
        });
        // A starting value that no template has shows whether the call wrote the name.
        QString name = QStringLiteral("unchanged");
        QVERIFY(ChooseReportTemplate(mode, kBase, name));
        QCOMPARE(name, chosen);
    }

    void emptyListOnlyCancels()
    {
        bool stillOpenAfterOk = false;
        onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmSelfrRpt *>(modal);
            QVERIFY(dialog);
            QVERIFY(dialog->entries().isEmpty());
            QTest::mouseClick(dialog->dxButton1, Qt::LeftButton);
            // Lets a close that was only queued take effect before the visibility is read.
            QCoreApplication::processEvents();
            stillOpenAfterOk = dialog->isVisible();
            // Cancelling ends the modal loop; without it ChooseReportTemplate would not return.
            QTest::mouseClick(dialog->dxButton2, Qt::LeftButton);
        });
        QString name = QStringLiteral("unchanged");
        QVERIFY(!ChooseReportTemplate(1, kBase, name));
        QVERIFY(stillOpenAfterOk);
        QCOMPARE(name, QStringLiteral("unchanged"));
    }

    void cancelAndCloseBoxGiveNothing_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("取消") << false;
        QTest::newRow("close box") << true;
    }

    void cancelAndCloseBoxGiveNothing()
    {
        QFETCH(bool, closeBox);
        onNextModal([closeBox](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmSelfrRpt *>(modal);
            QVERIFY(dialog);
            // An entry other than the preselected one is clicked first, so the test shows that
            // even a deliberate selection is dropped on cancel.
            clickEntry(dialog, 3);
            if (closeBox)
                dialog->close();
            else
                QTest::mouseClick(dialog->dxButton2, Qt::LeftButton);
        });
        QString name = QStringLiteral("unchanged");
        QVERIFY(!ChooseReportTemplate(0, kBase, name));
        QCOMPARE(name, QStringLiteral("unchanged"));
    }

    void dialogIsOwnedAndFreed()
    {
        // QPointer turns null when the widget is destroyed, so reading it after the call shows
        // whether the dialog was freed; ownership has to be asked inside the callback, while the
        // dialog exists.
        QPointer<QWidget> seen;
        bool owned = false;
        onNextModal([&](QWidget *modal) {
            seen = modal;
            owned = data->app.owns(modal);
            QTest::mouseClick(qobject_cast<TfrmSelfrRpt *>(modal)->dxButton2, Qt::LeftButton);
        });
        QString name;
        ChooseReportTemplate(0, kBase, name);
        QVERIFY(owned);
        QVERIFY(seen.isNull());
    }

    // One choice to confirm: Enter presses "确定" (on "取消", that one), wherever the focus is.
    void enterConfirms_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<bool>("chosen");
        // The first column holds object names, which the test compares with focusName().
        QTest::newRow("on 确定") << "dxButton1" << true;
        QTest::newRow("on an entry") << "rGroupListItem0" << true;
        QTest::newRow("on 取消") << "dxButton2" << false;
    }
    void enterConfirms()
    {
        QFETCH(QString, at);
        QFETCH(bool, chosen);
        data->addStoredTemplate(kBase + "-1");
        data->addStoredTemplate(kBase + "-2");
        onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmSelfrRpt *>(modal);
            QVERIFY(dialog);
            // Tabs until the wanted widget has the focus; the limit of five ends the loop if it is
            // not reached.
            for (int i = 0; i < 5 && focusName() != at; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Moving down from the preselected entry makes "-2" the expected name, so the row
            // shows that Enter takes the current selection and not simply the first.
            if (at.startsWith(QLatin1String("rGroupList")))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // the second entry
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // Ends the modal loop if Return left the dialog open.
            if (dialog->isVisible())
                QTest::mouseClick(dialog->dxButton2, Qt::LeftButton);
        });
        QString name;
        QCOMPARE(ChooseReportTemplate(1, kBase, name), chosen);
        if (at.startsWith(QLatin1String("rGroupList")))
            QCOMPARE(name, kBase + "-2");
    }

    void failingReadIsReportedAndTheDialogOpens()
    {
        // Without its table the chooser's query fails with a real database error.
        data->db.exec(QStringLiteral("drop table xtprnreport"));
        QString caption;
        int height = 0;
        bool stillOpenAfterOk = false;
        int boxesWhileOpen = 0;
        onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmSelfrRpt *>(modal);
            QVERIFY(dialog);
            // Counted while the dialog is open: one box here and still one after the call means
            // the error is reported by then, and neither OK nor closing adds another.
            boxesWhileOpen = int(data->app.boxes.size());
            caption = dialog->windowTitle();
            height = dialog->outerHeight();
            QVERIFY(dialog->entries().isEmpty());
            QTest::mouseClick(dialog->dxButton1, Qt::LeftButton);
            QCoreApplication::processEvents();
            stillOpenAfterOk = dialog->isVisible();
            dialog->close();
        });
        QString name = QStringLiteral("unchanged");
        QVERIFY(!ChooseReportTemplate(1, kBase, name));
        QCOMPARE(boxesWhileOpen, 1);
        QCOMPARE(data->app.boxes.size(), 1);
        QVERIFY2(data->app.boxes.first().text.contains(QStringLiteral("xtprnreport")),
                 qPrintable(data->app.boxes.first().text));
        QCOMPARE(data->app.boxes.first().style, plat::MB_ICONERROR);
        QCOMPARE(caption, QStringLiteral("打印报表"));
        // The same height as for a list without matches.
        QCOMPARE(height, 116);
        QVERIFY(stillOpenAfterOk);
        QCOMPARE(name, QStringLiteral("unchanged"));
    }
};

QTEST_MAIN(TestReportChooser)
#include "tst_report_chooser.moc"
