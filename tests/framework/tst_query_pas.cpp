// The query-condition dialog as a real window on a real SQLite querycs table, driven by keys
// and the mouse.

#include "framework/query_pas.h"
#include "host_link/current_application.h"
#include "host_link/library_connection.h"
#include "recording_application.h"

#include <QtTest>
#include <QtWidgets>

#include <functional>

using namespace vorbel;
using testing_support::RecordingApplication;

namespace {

// Finds a control below the dialog by its object name. The type counts too: a name that belongs to
// another widget class gives null, just as an unknown name does. A null result is not reported
// here; Controls::complete() checks for it.
template <typename T>
T *child(QWidget *dialog, const char *name)
{
    return dialog->findChild<T *>(QString::fromLatin1(name));
}

// Returns the rows as a plain list, so one QCOMPARE checks number, order and text together. The
// texts come back untrimmed: a condition just begun reads "(A  ) ", with its trailing blank, and
// the tests compare exactly that.
QStringList lines(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The choices on offer, whatever the box currently shows. What stands in the edit field is checked
// separately through currentText(), because choices may be offered while the field is still empty.
QStringList choices(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// The named control that holds the focus (the value box's inner line edit counts as the box).
QString focusName()
{
    QWidget *w = QApplication::focusWidget();
    while (w && w->objectName().isEmpty())
        w = w->parentWidget();
    // When nothing has the focus, or no ancestor has a name, a marker comes back instead of a
    // crash, and the failed comparison shows it.
    return w ? w->objectName() : QStringLiteral("<none>");
}

// A key as the user presses it: to whatever has the focus; then the dialog's queued steps run.
QWidget *keyTarget()
{
    // An open popup takes the keyboard ahead of the window below it, so it is asked first. If
    // nothing inside it has the focus, the key goes to the popup itself, as it does for a combo
    // box list or the calendar.
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

// The target is looked up anew for each key, because the key before may have moved the focus. A
// failed QVERIFY2 returns only from this helper: the failure is recorded, but the calling test
// runs on to its next check.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = keyTarget();
    QVERIFY2(target, "no control has the focus");
    QTest::keyClick(target, key, modifiers);
    QCoreApplication::processEvents();
}

// The target is looked up once, so the whole text goes to one control. Empty text sends no key at
// all, which the rows with an empty value rely on. Events are not processed here; the following
// press() or click() does that.
void type(const QString &text)
{
    QWidget *target = keyTarget();
    QVERIFY2(target, "no control has the focus");
    QTest::keyClicks(target, text);
}

// A click with the event loop running between press and release, as it does for a user.
void click(QWidget *w)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    // The press already moves the focus, so steps queued by the control that loses it run here,
    // before the release completes the click. Sending both at once would hide any effect those
    // steps have on the click.
    QCoreApplication::processEvents();
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    QCoreApplication::processEvents();
}

// Key tests depend on this, since only the active window has a focus widget. The wait is limited,
// and false is returned when it runs out, so each caller decides whether that is a warning or a
// failure.
bool activate(QWidget *w)
{
    w->activateWindow();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

// A double-click as the window system delivers it: press, release, double-click, release.
void doubleClick(QAbstractItemView *view, const QRect &itemRect)
{
    const QPoint at = itemRect.center();
    // An item view receives its mouse events on the viewport, and visualItemRect() gives viewport
    // coordinates, so the centre of the rectangle can be used without conversion.
    QWidget *viewport = view->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
}

// A connector chosen from the drop-down list with the keyboard, as with the mouse.
void pickConnector(QComboBox *box, const QString &text)
{
    // Taking the focus first and letting events run gives the value box the chance to check its
    // text before the list opens. A message about a missing value is therefore recorded before the
    // connector is chosen.
    box->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    box->showPopup();
    QAbstractItemView *view = box->view();
    // This only moves the highlight inside the popup; the Return key makes the choice. Setting the
    // index on the combo box itself would not count as a choice made by the user and would not
    // emit activated().
    view->setCurrentIndex(box->model()->index(box->findText(text), 0));
    QTest::keyClick(view, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The offscreen platform does not hand the activation back when a popup closes.
    QVERIFY(activate(box->window()));
}


// Runs `drive` on the modal dialog once ExecuteQueryPAS shows it; a dialog left open by a
// failed step is cancelled so the call returns.
void whenShown(std::function<void(TfrmQueryPAS *)> drive)
{
    // The timer fires only when an event loop runs, so whenShown() has to be called before
    // ExecuteQueryPAS, whose modal loop then delivers it. The function is copied into the lambda
    // because whenShown() has returned by that time.
    QTimer::singleShot(0, qApp, [drive] {
        TfrmQueryPAS *dialog = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TfrmQueryPAS *>(w); d && d->isVisible())
                dialog = d;
        if (!dialog)
            QFAIL("the dialog is not shown");
        // A failure is reported with qFail rather than QVERIFY, which would return at once and
        // skip the reject() below, leaving the modal call waiting. A failed check inside `drive`
        // returns only from `drive`, so it reaches the reject() as well.
        if (activate(dialog))
            drive(dialog);
        else
            QTest::qFail("the dialog did not become active", __FILE__, __LINE__);
        if (dialog->isVisible())
            dialog->reject();
    });
}

// The dialog's controls, looked up once by object name. The pointers belong to the dialog and are
// valid only while it lives, so a Controls object is made after the dialog and not kept beyond it.
struct Controls {
    explicit Controls(TfrmQueryPAS *d)
        : XM(child<QListWidget>(d, "ListBoxXM")), YS(child<QListWidget>(d, "ListBoxYS")),
          TJ(child<QListWidget>(d, "ListBoxTJ")), value(child<QComboBox>(d, "edtValue")),
          picker(child<QDateEdit>(d, "DatePicker1")), connector(child<QComboBox>(d, "ComboBoxL")),
          all(child<QCheckBox>(d, "chkBoxAll")), execute(child<QPushButton>(d, "BitBtn1")),
          clear(child<QPushButton>(d, "BitBtn4")), cancel(child<QPushButton>(d, "BitBtn2")),
          direction(child<QGroupBox>(d, "RadioGroup1")), sort(child<QComboBox>(d, "ComboBoxIndex"))
    {
    }
    // True only when each lookup in the constructor found its control. Tests check this before the
    // first use where a missing control should be a readable failure rather than a null access.
    bool complete() const
    {
        return XM && YS && TJ && value && picker && connector && all && execute && clear && cancel && direction && sort;
    }
    // Looks for the radio button by its caption inside the group box, so `direction` must have
    // been found. Null means that no button in the group carries that caption.
    QRadioButton *descending() const
    {
        for (QRadioButton *b : direction->findChildren<QRadioButton *>())
            if (b->text() == QStringLiteral("降序"))
                return b;
        return nullptr;
    }

    QListWidget *XM, *YS, *TJ;
    QComboBox *value;
    QDateEdit *picker;
    QComboBox *connector;
    QCheckBox *all;
    QPushButton *execute, *clear, *cancel;
    QGroupBox *direction;
    QComboBox *sort;
};

// Item positions in the catalogue of key "goods" (ItemIndex order).
enum Row { A, B, D, P, U, Al, X, V };

// No connection is passed in, so this is called only after setLibraryConnection() has named the
// one to use.
void execSql(const QString &statement)
{
    plat::Query q;
    PrepareQuery(q, statement);
    q.execSql();
}

QString makeDatabaseFile(const QString &path)
{
    QFile f(path);
    // Opening for writing creates the file empty, and SQLite accepts a file of zero length as a
    // database without tables. Success gives an empty string, so comparing with QString() prints
    // the system's error text on failure.
    return f.open(QIODevice::WriteOnly) ? QString() : f.errorString();
}

} // namespace

// All tests share one database, filled once in initTestCase and afterwards only read, and one
// recorder of message boxes. Each test makes its own dialog: either shown without blocking through
// openDialog() and driven directly, or opened modally by ExecuteQueryPAS and driven from
// whenShown(), which also covers the returned text.
class TestQueryPas : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showStep();
    void accelerators_data();
    void accelerators();
    void tabOrder();
    void workedSequenceByKeys();
    void doubleDoubleClickStartsOneCondition();
    void connectorReplacedInLastEntry();
    void valueReplacedInSameEntry();
    void leavingValueBox_data();
    void leavingValueBox();
    void fixedValueKinds_data();
    void fixedValueKinds();
    void otherKindTakesNoValue();
    void datePicker();
    void valueChoicesFromDefValue();
    void withoutConditions_data();
    void withoutConditions();
    void closingWithoutExecute_data();
    void closingWithoutExecute();
    void itemKeyStaysALiteral_data();
    void itemKeyStaysALiteral();
    void catalogueFailureStillOpens();
    void oneClickPicks();
    void connectorNeedsAWholeCondition_data();
    void connectorNeedsAWholeCondition();
    void groupingIsShown();
    void libraryLanguageWhateverTheLocale();

private:
    std::unique_ptr<TfrmQueryPAS> openDialog(const QString &key = QStringLiteral("goods"));
    void chooseItem(const Controls &c, int row);
    void chooseOperator(const Controls &c, const QString &op);
    void enterValue(const Controls &c, const QString &text);

    // Declared before the connection, so it is destroyed after it: the connection is gone before
    // the directory with its database file is removed.
    QTemporaryDir m_dir;
    plat::Connection m_connection;
    // Stands in as the current application and keeps the message boxes for the tests to read. Its
    // title is the caption expected when the catalogue cannot be read; messages about values carry
    // another caption.
    RecordingApplication m_app{QStringLiteral("测试")};
};

void TestQueryPas::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("query.db"));
    QCOMPARE(makeDatabaseFile(path), QString());
    // The order matters: the alias has to be defined before ConnectDatabase looks it up by name,
    // and the library connection has to be set before the first execSql().
    plat::aliases::define(QStringLiteral("TESTDB"), {plat::AliasDefinition::Kind::Sqlite, path});
    ConnectDatabase(m_connection, QStringLiteral("TESTDB"), QString());
    setLibraryConnection(&m_connection);
    setCurrentApplication(&m_app);

    execSql(QStringLiteral("create table querycs (Item varchar(20), ItemIndex integer, ItemName varchar(30), "
                           "FieldName varchar(100), Fieldtype char(1), Expr1 varchar(255), Expr2 varchar(255), "
                           "Expr3 varchar(255), Mark char(1), DefValue varchar(255))"));
    // One catalogue row. The type letter decides how an item behaves in the tests: C text, N
    // number, D date, T, F and A a fixed value, and Z a kind whose value is not taken over.
    struct R { const char *item; int index; const char *name, *field, *type, *mark, *def; };
    // Written out of order: the lists follow ItemIndex.
    const R rows[] = {
        {"goods", 2, "B", "snprc", "N", "1", ""},
        {"goods", 1, "A", "fname", "C", "1", "ab|cd|"},
        {"goods", 3, "D", "indate", "D", "1", ""},
        {"goods", 4, "P", "posted", "T", "1", ""},
        {"goods", 5, "U", "posted", "F", "1", ""},
        {"goods", 6, "Al", "posted", "A", "1", ""},
        {"goods", 7, "X", "other", "Z", "1", ""},
        {"goods", 8, "V", "cat", "C", "1", "x|y"},
        {"go\"ods", 1, "Q", "qcol", "C", "1", ""},
    };
    for (const R &r : rows) {
        plat::Query q;
        // The values are bound as parameters, so the key go"ods is stored with its quote intact.
        // itemKeyStaysALiteral later looks for exactly that row.
        PrepareQuery(q, QStringLiteral("insert into querycs values (:Item, :ItemIndex, :ItemName, :FieldName, "
                                       ":Fieldtype, '', '', '', :Mark, :DefValue)"));
        q.setParam(QStringLiteral("Item"), QString::fromUtf8(r.item));
        q.setParam(QStringLiteral("ItemIndex"), r.index);
        q.setParam(QStringLiteral("ItemName"), QString::fromUtf8(r.name));
        q.setParam(QStringLiteral("FieldName"), QString::fromUtf8(r.field));
        q.setParam(QStringLiteral("Fieldtype"), QString::fromUtf8(r.type));
        q.setParam(QStringLiteral("Mark"), QString::fromUtf8(r.mark));
        q.setParam(QStringLiteral("DefValue"), QString::fromUtf8(r.def));
        q.execSql();
    }
}

void TestQueryPas::init()
{
    // The recorder outlives the single test, so boxes left by an earlier test or data row would
    // otherwise upset the checks for none or exactly one.
    m_app.clear();
}

void TestQueryPas::cleanup()
{
    // Runs after a failed test too. catalogueFailureStillOpens points the library at a connection
    // local to that test, and without this line the next test would use it after its destruction.
    setLibraryConnection(&m_connection);
}

std::unique_ptr<TfrmQueryPAS> TestQueryPas::openDialog(const QString &key)
{
    auto dialog = std::make_unique<TfrmQueryPAS>(key);
    // Shown with show(), not modally, so control returns and the test can act on the dialog step
    // by step. The caller owns it, and it goes away at the end of the test.
    dialog->show();
    // Only a warning, since some tests need no focus; those that do will fail at their own focus
    // checks.
    if (!activate(dialog.get()))
        qWarning("the dialog did not become active");
    return dialog;
}

void TestQueryPas::chooseItem(const Controls &c, int row)
{
    c.XM->setFocus();
    // Setting the row only selects the item; the Return key picks it and begins a condition. The
    // item list must be enabled, so this is called at the start or after "并且" or "或者".
    c.XM->setCurrentRow(row);
    press(Qt::Key_Return);
}

void TestQueryPas::chooseOperator(const Controls &c, const QString &op)
{
    // The match is exact because "含有" is also part of longer operators such as "左边含有". The
    // operators on offer depend on the item, so the item is chosen first; one that the item does
    // not offer fails the check below.
    const auto found = c.YS->findItems(op, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    c.YS->setFocus();
    c.YS->setCurrentItem(found.first());
    press(Qt::Key_Return);
}

void TestQueryPas::enterValue(const Controls &c, const QString &text)
{
    c.value->setFocus();
    // With the old text selected, typing replaces it instead of adding to it. Empty text would
    // leave the old value in place, as no key is sent.
    c.value->lineEdit()->selectAll();
    type(text);
    press(Qt::Key_Return);
}

void TestQueryPas::showStep()
{
    auto dialog = openDialog();
    Controls c(dialog.get());
    QVERIFY(c.complete());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("查询条件"));
    // The designed size, and under the lists the line of the whole condition.
    auto *grouping = dialog->findChild<QLabel *>(QStringLiteral("lblCondition"));
    QVERIFY(grouping);
    // The height is that of the lists and buttons plus the condition line. Taking the label's own
    // height keeps the check independent of the font: a label 20 high gives 291.
    QCOMPARE(dialog->size(), QSize(503, 271 + grouping->height()));
    QCOMPARE(grouping->text(), QString());
    const QStringList items{"A", "B", "D", "P", "U", "Al", "X", "V"};
    QCOMPARE(lines(c.XM), items);
    QCOMPARE(choices(c.sort), items);
    QCOMPARE(c.sort->currentText(), QStringLiteral("A"));
    QVERIFY(c.XM->selectedItems().isEmpty());
    QCOMPARE(lines(c.YS), QueryOperators());
    QVERIFY(c.value->isEnabled());
    QCOMPARE(c.value->currentText(), QString());
    QVERIFY(c.picker->isHidden());
    QCOMPARE(c.picker->date(), QDate::currentDate());
    QVERIFY(!c.execute->isEnabled());
    QVERIFY(c.XM->isEnabled() && c.YS->isEnabled());
    QCOMPARE(dialog->state(), TfrmQueryPAS::State::ChoosingItem);
    // No connector is chosen at first, not even "结束". The key sequence below depends on it: the
    // first Down key lands on "结束" and the second on "并且".
    QCOMPARE(c.connector->currentIndex(), -1);
    QCOMPARE(choices(c.connector), (QStringList{"结束", "并且", "或者"}));
    QVERIFY(!c.descending()->isChecked());
    QCOMPARE(focusName(), QStringLiteral("ListBoxTJ"));
    QCOMPARE(c.picker->accessibleName().isEmpty(), false);
    QVERIFY(m_app.boxes.isEmpty());
}

void TestQueryPas::accelerators_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("target");
    QTest::newRow("Alt+X items") << Qt::Key_X << "ListBoxXM";
    QTest::newRow("Alt+Y operators") << Qt::Key_Y << "ListBoxYS";
    QTest::newRow("Alt+T conditions") << Qt::Key_T << "ListBoxTJ";
    QTest::newRow("Alt+S value") << Qt::Key_S << "edtValue";
    QTest::newRow("Alt+L connector") << Qt::Key_L << "ComboBoxL";
    QTest::newRow("Alt+I sort item") << Qt::Key_I << "ComboBoxIndex";
}

void TestQueryPas::accelerators()
{
    QFETCH(Qt::Key, key);
    QFETCH(QString, target);
    auto dialog = openDialog();
    Controls c(dialog.get());
    c.all->setFocus(); // start away from every target
    press(key, Qt::AltModifier);
    QCOMPARE(focusName(), target);
}

void TestQueryPas::tabOrder()
{
    auto dialog = openDialog();
    QCOMPARE(focusName(), QStringLiteral("ListBoxTJ"));
    QStringList visited;
    // Ten steps lead through nine other controls and back to the list that had the focus at the
    // start, so the last entry shows that the tab order is a closed ring.
    for (int i = 0; i < 10; ++i) {
        press(Qt::Key_Tab);
        visited << focusName();
    }
    // "执行&E" is disabled until the list is ended; the date picker is no tab stop.
    QCOMPARE(visited, (QStringList{"ListBoxYS", "ListBoxXM", "edtValue", "ComboBoxL", "BitBtn4", "BitBtn2",
                                   "rbAscending", "chkBoxAll", "ComboBoxIndex", "ListBoxTJ"}));
}

void TestQueryPas::workedSequenceByKeys()
{
    // The steps are registered here and run later, inside ExecuteQueryPAS below. Everything up to
    // the execute button is done by keys, apart from the click on the sort direction.
    whenShown([](TfrmQueryPAS *dialog) {
        Controls c(dialog);
        QVERIFY(c.complete());
        click(c.descending());
        QVERIFY(c.descending()->isChecked());

        press(Qt::Key_X, Qt::AltModifier);
        QCOMPARE(focusName(), QStringLiteral("ListBoxXM"));
        // No row is current yet, so the first Down key goes to row 0, which is A. It only selects;
        // the Return key that follows starts the condition.
        press(Qt::Key_Down);
        QCOMPARE(c.XM->currentRow(), int(A));
        press(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("ListBoxYS"));
        QCOMPARE(lines(c.TJ), QStringList{"(A  ) "});
        QVERIFY(!c.XM->isEnabled());

        // Seven steps go past the first six operators, which are all that a number item such as B
        // offers further down, and reach "含有".
        for (int i = 0; i < 7; ++i)
            press(Qt::Key_Down);
        QCOMPARE(c.YS->currentItem()->text(), QStringLiteral("含有"));
        press(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("edtValue"));
        QCOMPARE(lines(c.TJ), QStringList{"(A 含有 ) "});
        QVERIFY(!c.YS->isEnabled());

        type(QStringLiteral("ab"));
        press(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("ComboBoxL"));
        QCOMPARE(lines(c.TJ), QStringList{"(A 含有 \"ab\") "});

        // With the keyboard the connector passes through "结束" on its way to "并且". Each step takes
        // effect at once, so the list is ended for a moment and then opened again, which is why
        // the item list must be enabled afterwards.
        press(Qt::Key_Down); // 结束
        press(Qt::Key_Down); // 并且
        QCOMPARE(c.connector->currentText(), QStringLiteral("并且"));
        QCOMPARE(lines(c.TJ), QStringList{"(A 含有 \"ab\") 并且"});
        QVERIFY(c.XM->isEnabled());
        press(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("ListBoxXM"));

        press(Qt::Key_Down);
        QCOMPARE(c.XM->currentRow(), int(B));
        press(Qt::Key_Return);
        QCOMPARE(lines(c.YS), QueryOperators().mid(0, 6));
        for (int i = 0; i < 3; ++i)
            press(Qt::Key_Down);
        press(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("edtValue"));
        type(QStringLiteral("5"));
        press(Qt::Key_Return);
        QCOMPARE(lines(c.TJ), (QStringList{"(A 含有 \"ab\") 并且", "(B >= 5) "}));

        // The connector box still stands on "并且" from the first condition, so one step up gives
        // "结束". That adds no text to the second condition, and the display stays the same while
        // execution becomes possible.
        press(Qt::Key_Up); // 结束
        QCOMPARE(lines(c.TJ), (QStringList{"(A 含有 \"ab\") 并且", "(B >= 5) "}));
        QVERIFY(c.execute->isEnabled());
        // A connector belongs to the condition before it: the first entry ends in "And ", and the
        // last one has only blanks in that place.
        QCOMPARE(dialog->entries().at(0).sqlText, std::optional<QString>("fname like \"%ab%\" And "));
        QCOMPARE(dialog->entries().at(1).sqlText, std::optional<QString>("snprc >= 5  "));
        press(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("BitBtn1"));
        press(Qt::Key_Return);
    });
    // Some text to start with, so that the comparison below proves the call replaces it.
    QString condition = QStringLiteral("stale");
    const bool executed = ExecuteQueryPAS(QStringLiteral("goods"), condition);
    // A check that failed inside the lambda is recorded but does not stop this function. Leaving
    // here keeps the first failure from being followed by others that only result from it.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(executed);
    // The text is " and ", then each entry with a blank in front, then the order. With `fname like
    // "%ab%" And ` and `snprc >= 5  ` this gives the double blank after "And" and the three before
    // "order". The field fname comes from A, the preset sort item, and "desc" from the radio
    // button.
    QCOMPARE(condition, QStringLiteral(" and  fname like \"%ab%\" And  snprc >= 5   order by fname desc "));
    QVERIFY(m_app.boxes.isEmpty());
}

void TestQueryPas::doubleDoubleClickStartsOneCondition()
{
    auto dialog = openDialog();
    Controls c(dialog.get());
    const QRect itemA = c.XM->visualItemRect(c.XM->item(A));
    // The first press and release already pick the item, and the rest of the double-click arrives
    // at a list that is closed by then. It must not begin a second condition.
    doubleClick(c.XM, itemA);
    QCOMPARE(lines(c.TJ), QStringList{"(A  ) "});
    QCOMPARE(dialog->state(), TfrmQueryPAS::State::ChoosingOperator);
    doubleClick(c.XM, itemA);
    QCOMPARE(lines(c.TJ), QStringList{"(A  ) "});
    QCOMPARE(dialog->entries().size(), 1);

    // The operator list takes a double-click the same way.
    const QRect equals = c.YS->visualItemRect(c.YS->item(0));
    doubleClick(c.YS, equals);
    QCOMPARE(lines(c.TJ), QStringList{"(A = ) "});
    QCOMPARE(dialog->state(), TfrmQueryPAS::State::EnteringValue);
}

void TestQueryPas::connectorReplacedInLastEntry()
{
    auto dialog = openDialog();
    Controls c(dialog.get());
    chooseItem(c, A);
    chooseOperator(c, QStringLiteral("含有"));
    enterValue(c, QStringLiteral("ab"));

    // As long as no new item has been picked, another connector replaces the one in the last
    // entry: first "And ", then "Or ", and the number of entries stays at one.
    pickConnector(c.connector, QStringLiteral("并且"));
    pickConnector(c.connector, QStringLiteral("或者"));
    QCOMPARE(lines(c.TJ), QStringList{"(A 含有 \"ab\") 或者"});
    QCOMPARE(dialog->entries().constLast().sqlText, std::optional<QString>("fname like \"%ab%\" Or "));
    QCOMPARE(dialog->state(), TfrmQueryPAS::State::ChoosingItem);

    pickConnector(c.connector, QStringLiteral("结束"));
    QCOMPARE(lines(c.TJ), QStringList{"(A 含有 \"ab\") "});
    QCOMPARE(dialog->entries().constLast().sqlText, std::optional<QString>("fname like \"%ab%\"  "));
    QCOMPARE(dialog->state(), TfrmQueryPAS::State::Ended);
    QVERIFY(c.execute->isEnabled());
    QVERIFY(!c.XM->isEnabled() && !c.YS->isEnabled());

    // "结束" is not final. Another connector takes the dialog back to choosing an item and disables
    // the execute button until the list is ended again.
    pickConnector(c.connector, QStringLiteral("并且"));
    QCOMPARE(dialog->state(), TfrmQueryPAS::State::ChoosingItem);
    QVERIFY(!c.execute->isEnabled());
    chooseItem(c, B);
    QCOMPARE(lines(c.TJ), (QStringList{"(A 含有 \"ab\") 并且", "(B  ) "}));
    QVERIFY(m_app.boxes.isEmpty());
}

void TestQueryPas::valueReplacedInSameEntry()
{
    auto dialog = openDialog();
    Controls c(dialog.get());
    chooseItem(c, A);
    chooseOperator(c, QStringLiteral("左边含有"));
    enterValue(c, QStringLiteral("ab"));
    QCOMPARE(lines(c.TJ), QStringList{"(A 左边含有 \"ab\") "});
    // Blanks around the new value are trimmed from the box as it is left.
    enterValue(c, QStringLiteral("  abc "));
    QCOMPARE(c.value->currentText(), QStringLiteral("abc"));
    QCOMPARE(lines(c.TJ), QStringList{"(A 左边含有 \"abc\") "});
    QCOMPARE(dialog->entries().size(), 1);
    // This operator puts the wildcard only behind the value, giving "abc%", where "含有" puts one on
    // both sides. The trimmed value is used, so no blank gets into the pattern.
    QCOMPARE(dialog->entries().constLast().sqlText, std::optional<QString>("fname like \"abc%\"  "));
    QVERIFY(m_app.boxes.isEmpty());
}

void TestQueryPas::leavingValueBox_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("leaveBy");
    // An empty message means that no box may appear; style and details are then not looked at.
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("details"); // the item and the kind of value it takes

    QTest::newRow("empty, Enter") << int(A) << "=" << "" << "enter" << "请输入数据!" << int(plat::MB_ICONWARNING)
                                  << "“A”需要一个设定值，不能为空。";
    QTest::newRow("empty, Tab") << int(A) << "=" << "  " << "tab" << "请输入数据!" << int(plat::MB_ICONWARNING)
                                << "“A”需要一个设定值，不能为空。";
    QTest::newRow("empty, click 取消") << int(A) << "=" << "" << "cancel" << "" << 0 << "";
    QTest::newRow("empty, Alt+C") << int(A) << "=" << "" << "alt+c" << "" << 0 << "";
    QTest::newRow("empty, value choices opened") << int(A) << "=" << "" << "popup" << "" << 0 << "";
    QTest::newRow("empty, click 清除条件") << int(A) << "=" << "" << "clear" << "" << 0 << "";
    // The exponent form is refused: a number here is digits with an optional sign and decimal
    // point, so 1e5 counts as wrong input although it could be read as 100000.
    QTest::newRow("bad number, Tab") << int(B) << ">=" << "1e5" << "tab" << "数据输入错误!" << int(plat::MB_ICONERROR)
                                     << "“B”是数值，请输入数字，例如 5、-3.25 或 0.5。";
    QTest::newRow("bad number, click 取消") << int(B) << ">=" << "1e5" << "cancel" << "" << 0 << "";
    // The form is right but the day does not exist, as February 2004 has 29 days. The date is
    // therefore checked against the calendar and not only by its pattern.
    QTest::newRow("bad date, Enter") << int(D) << "<" << "2004-2-30" << "enter" << "日期格式输入错误!" << int(plat::MB_ICONERROR)
                                     << "“D”是日期，请按年-月-日输入，例如 2004-02-18 或 2004/2/18。";
}

void TestQueryPas::leavingValueBox()
{
    QFETCH(int, item);
    QFETCH(QString, op);
    QFETCH(QString, text);
    QFETCH(QString, leaveBy);
    QFETCH(QString, message);
    QFETCH(int, style);

    auto dialog = openDialog();
    Controls c(dialog.get());
    chooseItem(c, item);
    chooseOperator(c, op);
    // Kept for comparison: a refused value must leave the condition list exactly as it was.
    const QStringList before = lines(c.TJ);
    QCOMPARE(focusName(), QStringLiteral("edtValue"));
    type(text);
    if (leaveBy == QLatin1String("enter"))
        press(Qt::Key_Return);
    else if (leaveBy == QLatin1String("tab"))
        press(Qt::Key_Tab);
    else if (leaveBy == QLatin1String("alt+c"))
        press(Qt::Key_C, Qt::AltModifier);
    else if (leaveBy == QLatin1String("popup"))
        c.value->showPopup();
    else
        click(leaveBy == QLatin1String("cancel") ? static_cast<QWidget *>(c.cancel) : c.clear);
    // showPopup() does not run the event loop itself, so a check queued when the focus moved would
    // otherwise still be waiting when the boxes are counted.
    QCoreApplication::processEvents();

    if (message.isEmpty()) {
        QVERIFY2(m_app.boxes.isEmpty(), qPrintable(m_app.texts().join(QLatin1Char('|'))));
        // Opening the box's own list is not leaving it. Both the opening and the closing must stay
        // silent, and the dialog still waits for the value.
        if (leaveBy == QLatin1String("popup")) {
            c.value->hidePopup();
            QCoreApplication::processEvents();
            QVERIFY(m_app.boxes.isEmpty());
            QCOMPARE(dialog->state(), TfrmQueryPAS::State::EnteringValue);
        } else if (leaveBy == QLatin1String("clear")) {
            QVERIFY(dialog->isVisible());
            QCOMPARE(lines(c.TJ), QStringList());
            QCOMPARE(dialog->state(), TfrmQueryPAS::State::ChoosingItem);
        } else {
            // A button's accelerator presses it and lets it go a moment later.
            QTRY_VERIFY(!dialog->isVisible());
            QVERIFY(!dialog->executed());
        }
        return;
    }
    // Exactly one box: the message itself and the return of the focus must not set off the same
    // check again.
    QCOMPARE(m_app.boxes.size(), 1);
    QCOMPARE(m_app.boxes.at(0).text, message);
    QCOMPARE(m_app.boxes.at(0).caption, QStringLiteral("管理系统"));
    QCOMPARE(int(m_app.boxes.at(0).style), style);
    // QTEST fetches the expected value from the named data column itself, which is why "details"
    // has no QFETCH above.
    QTEST(m_app.boxes.at(0).details, "details");
    QCOMPARE(focusName(), QStringLiteral("edtValue"));
    QCOMPARE(lines(c.TJ), before);
    QCOMPARE(dialog->state(), TfrmQueryPAS::State::EnteringValue);
}

void TestQueryPas::fixedValueKinds_data()
{
    // These kinds bring their own value: "1" for posted, "0" for unposted and the pattern "%" for
    // all. The display shows a word in place of that value.
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("sql");
    QTest::newRow("posted") << int(P) << "(P = 已入帐) " << "posted = \"1\"  ";
    QTest::newRow("unposted") << int(U) << "(U = 未入帐) " << "posted = \"0\"  ";
    QTest::newRow("all") << int(Al) << "(Al = 全部) " << "posted  like  \"%\"  ";
}

void TestQueryPas::fixedValueKinds()
{
    QFETCH(int, item);
    QFETCH(QString, display);
    QFETCH(QString, sql);

    auto dialog = openDialog();
    Controls c(dialog.get());
    // Text is put in beforehand so that the check below shows it is cleared when such an item is
    // selected.
    c.value->setEditText(QStringLiteral("left over"));
    c.XM->setFocus();
    c.XM->setCurrentRow(item);
    // Selecting the row is enough to cut the operators down to "=" and disable the value box; the
    // item has not been picked yet.
    QCOMPARE(lines(c.YS), QStringList{"="});
    QVERIFY(!c.value->isEnabled());
    QCOMPARE(c.value->currentText(), QString());

    press(Qt::Key_Return);
    QCOMPARE(focusName(), QStringLiteral("ListBoxYS"));
    press(Qt::Key_Return); // nothing selected: the first operator is taken
    // The focus goes from the operators straight to the connector, as there is no value to enter
    // and the condition is already whole.
    QCOMPARE(focusName(), QStringLiteral("ComboBoxL"));
    QCOMPARE(lines(c.TJ), QStringList{display});
    QCOMPARE(dialog->entries().constLast().sqlText, std::optional<QString>(sql));

    pickConnector(c.connector, QStringLiteral("结束"));
    QCOMPARE(lines(c.TJ), QStringList{display});
    QVERIFY(m_app.boxes.isEmpty());
}

void TestQueryPas::otherKindTakesNoValue()
{
    auto dialog = openDialog();
    Controls c(dialog.get());
    c.value->setEditText(QStringLiteral("kept"));
    c.XM->setFocus();
    c.XM->setCurrentRow(X);
    QCOMPARE(lines(c.YS), QueryOperators());
    QVERIFY(c.value->isEnabled());
    // Unlike the fixed kinds, this one leaves the value box enabled and its text untouched.
    QCOMPARE(c.value->currentText(), QStringLiteral("kept"));
    press(Qt::Key_Return);
    chooseOperator(c, QStringLiteral("含有"));
    enterValue(c, QStringLiteral("abc"));
    // The typed value is accepted without a message but does not appear in the condition.
    QCOMPARE(lines(c.TJ), QStringList{"(X 含有 ) "});
    QVERIFY(m_app.boxes.isEmpty());
}

void TestQueryPas::datePicker()
{
    auto dialog = openDialog();
    Controls c(dialog.get());
    QCOMPARE(c.picker->parentWidget(), static_cast<QWidget *>(c.value));
    // The picker sits inside the value box and takes no focus, so using it does not count as
    // leaving the box and does not trigger the message about an empty value.
    QCOMPARE(c.picker->focusPolicy(), Qt::NoFocus);
    QVERIFY(c.picker->calendarPopup());

    c.XM->setFocus();
    c.XM->setCurrentRow(D);
    QVERIFY(c.picker->isVisible());
    QCOMPARE(c.picker->width(), 20);
    // QRect::right() is the last column inside the rectangle, hence the minus one: in a box 100
    // wide the picker covers columns 80 to 99.
    QCOMPARE(c.picker->geometry().right(), c.value->width() - 1);
    c.XM->setCurrentRow(A);
    QVERIFY(!c.picker->isVisible());
    c.XM->setCurrentRow(B);
    QVERIFY(!c.picker->isVisible());

    chooseItem(c, D);
    QVERIFY(c.picker->isVisible());
    chooseOperator(c, QStringLiteral(">="));
    QCOMPARE(focusName(), QStringLiteral("edtValue"));

    // The calendar opened from the picker's button while the value box is still empty: no
    // message, and the picked date fills the box.
    QTest::mouseClick(c.picker, Qt::LeftButton, Qt::NoModifier, QPoint(c.picker->width() - 4, c.picker->height() / 2));
    QWidget *popup = QApplication::activePopupWidget();
    QVERIFY(popup);
    auto *calendar = popup->findChild<QCalendarWidget *>();
    QVERIFY(calendar);
    // This only marks the day in the calendar. The Return key, which goes to the open popup, picks
    // it and closes the calendar.
    calendar->setSelectedDate(QDate(2004, 2, 18));
    press(Qt::Key_Return);
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(activate(dialog.get()));
    QVERIFY(m_app.boxes.isEmpty());
    QCOMPARE(c.value->currentText(), QStringLiteral("2004-02-18"));
    QCOMPARE(focusName(), QStringLiteral("edtValue"));
    press(Qt::Key_Return);
    QCOMPARE(lines(c.TJ), QStringList{"(D >= \"2004-02-18\") "});
    QCOMPARE(dialog->entries().constLast().sqlText, std::optional<QString>("indate >= \"2004-02-18\"  "));

    // A date changed on the picker from elsewhere brings the focus back to the value box.
    QCOMPARE(focusName(), QStringLiteral("ComboBoxL"));
    c.picker->setDate(QDate(2004, 3, 1));
    QCoreApplication::processEvents();
    QCOMPARE(c.value->currentText(), QStringLiteral("2004-03-01"));
    QCOMPARE(focusName(), QStringLiteral("edtValue"));

    // A typed date keeps its form on screen and is written in full in the SQL text.
    enterValue(c, QStringLiteral("2004-2-8"));
    QCOMPARE(lines(c.TJ), QStringList{"(D >= \"2004-2-8\") "});
    // The typed 2004-2-8 becomes 2004-02-08 here, with month and day in two digits, while the list
    // above still shows it as typed.
    QCOMPARE(dialog->entries().constLast().sqlText, std::optional<QString>("indate >= \"2004-02-08\"  "));
    QVERIFY(m_app.boxes.isEmpty());
}

void TestQueryPas::valueChoicesFromDefValue()
{
    auto dialog = openDialog();
    Controls c(dialog.get());
    c.XM->setFocus();
    c.XM->setCurrentRow(A);
    QCOMPARE(choices(c.value), (QStringList{"ab", "cd"}));
    QCOMPARE(c.value->currentText(), QString()); // offered, not chosen
    c.XM->setCurrentRow(V);
    // Only a part closed by a bar becomes a choice: "ab|cd|" gives two, but "x|y" gives x alone,
    // because nothing closes the y.
    QCOMPARE(choices(c.value), QStringList{"x"});
    c.XM->setCurrentRow(B);
    // B has no default values, so the choices of the item before it must be gone and not merely
    // added to.
    QCOMPARE(choices(c.value), QStringList());
}

void TestQueryPas::withoutConditions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("composeFirst");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("result");
    // Without conditions there is no leading " and ", only the order. A key without catalogue rows
    // has no sort item either, so its result is empty.
    QTest::newRow("结束 at once") << "goods" << false << "end" << " order by fname asc ";
    QTest::newRow("查询全部 at once") << "goods" << false << "all" << " order by fname asc ";
    QTest::newRow("查询全部 after conditions") << "goods" << true << "all" << " order by fname asc ";
    QTest::newRow("清除条件 then 结束") << "goods" << true << "clear" << " order by fname asc ";
    QTest::newRow("key without rows, 结束") << "nokey" << false << "end" << "";
    QTest::newRow("key without rows, 查询全部") << "nokey" << false << "all" << "";
}

void TestQueryPas::withoutConditions()
{
    QFETCH(QString, key);
    QFETCH(bool, composeFirst);
    QFETCH(QString, how);
    QFETCH(QString, result);

    auto dialog = openDialog(key);
    Controls c(dialog.get());
    if (composeFirst) {
        chooseItem(c, A);
        chooseOperator(c, QStringLiteral("含有"));
        enterValue(c, QStringLiteral("ab"));
        pickConnector(c.connector, QStringLiteral("并且"));
        chooseItem(c, P);
        // Nothing is selected in the operator list, so Return takes the first operator. P needs no
        // value, and this one key completes the second condition.
        press(Qt::Key_Return);
        QCOMPARE(dialog->entries().size(), 2);
    }
    if (how == QLatin1String("all")) {
        click(c.all);
        QVERIFY(c.all->isChecked());
    } else {
        if (how == QLatin1String("clear")) {
            click(c.clear);
            QCOMPARE(lines(c.TJ), QStringList());
        }
        pickConnector(c.connector, QStringLiteral("结束"));
    }
    QCOMPARE(lines(c.TJ), QStringList{"无条件查询"});
    // The line shown for a query without conditions is an entry without SQL text, which differs
    // from an entry whose text is empty.
    QCOMPARE(dialog->entries().constLast().sqlText, std::optional<QString>());
    QCOMPARE(dialog->state(), TfrmQueryPAS::State::Ended);
    QVERIFY(c.execute->isEnabled());
    click(c.execute);
    QVERIFY(dialog->executed());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->resultText(), result);
    QVERIFY(m_app.boxes.isEmpty());
}

void TestQueryPas::closingWithoutExecute_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("取消") << "cancel";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close";
}

void TestQueryPas::closingWithoutExecute()
{
    QFETCH(QString, how);
    // `how` is captured by value, as the lambda is stored and runs later from the timer.
    whenShown([how](TfrmQueryPAS *dialog) {
        Controls c(dialog);
        QVERIFY(c.complete());
        // A complete condition, ready to execute, is not handed back.
        click(c.all);
        QVERIFY(c.execute->isEnabled());
        if (how == QLatin1String("cancel"))
            click(c.cancel);
        else if (how == QLatin1String("esc"))
            press(Qt::Key_Escape);
        else
            dialog->close();
        QVERIFY(!dialog->isVisible());
    });
    QString condition = QStringLiteral("stale");
    const bool executed = ExecuteQueryPAS(QStringLiteral("goods"), condition);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!executed);
    // The caller's text is emptied when the dialog is closed without executing. It keeps neither
    // its old content nor the condition that was ready.
    QCOMPARE(condition, QString());
}

void TestQueryPas::itemKeyStaysALiteral_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("quote in the key") << "go\"ods" << QStringList{"Q"};
    // Pasted into a statement as it is, this key would end the literal after goods and the rest
    // would match every row with a non-empty Item. As a plain value it equals no Item, so the list
    // must be empty.
    QTest::newRow("key that would end the literal") << "goods\" or Item<>\"" << QStringList{};
    QTest::newRow("single quotes") << "goods' or '1'='1" << QStringList{};
}

void TestQueryPas::itemKeyStaysALiteral()
{
    QFETCH(QString, key);
    QFETCH(QStringList, items);
    auto dialog = openDialog(key);
    Controls c(dialog.get());
    QCOMPARE(lines(c.XM), items);
    QVERIFY2(m_app.boxes.isEmpty(), qPrintable(m_app.texts().join(QLatin1Char('|'))));
}

void TestQueryPas::catalogueFailureStillOpens()
{
    const QString path = m_dir.filePath(QStringLiteral("noquerycs.db"));
    QCOMPARE(makeDatabaseFile(path), QString());
    plat::aliases::define(QStringLiteral("NOQUERYCS"), {plat::AliasDefinition::Kind::Sqlite, path});
    // Declared ahead of the dialog's run, so it lives for the whole of it. The library keeps
    // pointing at it until cleanup() sets the shared connection again.
    plat::Connection other;
    ConnectDatabase(other, QStringLiteral("NOQUERYCS"), QString());
    setLibraryConnection(&other);

    whenShown([this](TfrmQueryPAS *dialog) {
        Controls c(dialog);
        QVERIFY(c.complete());
        // The box is already there when the steps begin, so the failure is reported before the
        // dialog can be used, and only once, although both the item list and the sort list stay
        // empty.
        QCOMPARE(m_app.boxes.size(), 1);
        QVERIFY2(m_app.boxes.at(0).text.contains(QStringLiteral("no such table: querycs")),
                 qPrintable(m_app.boxes.at(0).text));
        QCOMPARE(m_app.boxes.at(0).caption, QStringLiteral("测试"));
        QCOMPARE(int(m_app.boxes.at(0).style), int(plat::MB_ICONERROR));
        QCOMPARE(c.XM->count(), 0);
        QCOMPARE(c.sort->count(), 0);
        pickConnector(c.connector, QStringLiteral("结束"));
        QCOMPARE(lines(c.TJ), QStringList{"无条件查询"});
        click(c.execute);
    });
    QString condition = QStringLiteral("stale");
    const bool executed = ExecuteQueryPAS(QStringLiteral("goods"), condition);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(executed);
    QCOMPARE(condition, QString());
}


// One click picks an item, one more an operator; the arrow keys only select.
void TestQueryPas::oneClickPicks()
{
    auto dialog = openDialog();
    Controls c(dialog.get());
    c.XM->setFocus();
    c.XM->setCurrentRow(B);
    QCOMPARE(dialog->state(), TfrmQueryPAS::State::ChoosingItem); // selected, not picked
    const QRect itemA = c.XM->visualItemRect(c.XM->item(A));
    QTest::mouseClick(c.XM->viewport(), Qt::LeftButton, Qt::NoModifier, itemA.center());
    QCOMPARE(lines(c.TJ), QStringList{"(A  ) "});
    QCOMPARE(dialog->state(), TfrmQueryPAS::State::ChoosingOperator);
    // A second click finds the item list closed: still one condition.
    QTest::mouseClick(c.XM->viewport(), Qt::LeftButton, Qt::NoModifier, itemA.center());
    QCOMPARE(dialog->entries().size(), 1);
    const auto contains = c.YS->findItems(QStringLiteral("含有"), Qt::MatchExactly);
    QTest::mouseClick(c.YS->viewport(), Qt::LeftButton, Qt::NoModifier, c.YS->visualItemRect(contains.first()).center());
    QCOMPARE(lines(c.TJ), QStringList{"(A 含有 ) "});
    QCOMPARE(dialog->state(), TfrmQueryPAS::State::EnteringValue);
    QVERIFY(m_app.boxes.isEmpty());
}

// A connector joins whole conditions: without one before it, or with one that lacks its
// operator or value, it is refused with a message that says what is missing, and nothing
// changes; "结束" with nothing at all is still the query without conditions.
void TestQueryPas::connectorNeedsAWholeCondition_data()
{
    // The words in this column say how far the condition is composed first: "item" picks A, "op"
    // adds the operator, and "end" chooses "结束" with nothing there. An empty text does none of
    // these.
    QTest::addColumn<QString>("steps"); // item, operator, value so far
    QTest::addColumn<QString>("connector");
    QTest::addColumn<QString>("message");
    QTest::newRow("并且 with no condition") << "" << "并且"
                                         << "还没有可以连接的条件：请先选择查询项目和运算符，输入设定值，再选择“并且”。";
    QTest::newRow("或者 after 无条件查询") << "end" << "或者"
                                       << "还没有可以连接的条件：请先选择查询项目和运算符，输入设定值，再选择“或者”。";
    QTest::newRow("并且 before the operator") << "item" << "并且" << "条件“A”还没有运算符：请先选择运算符，再选择“并且”。";
    // Leaving the empty value box for the connector says what is missing, once.
    QTest::newRow("或者 before the value") << "item op" << "或者" << "请输入数据!";
    QTest::newRow("结束 before the value") << "item op" << "结束" << "请输入数据!";
}

void TestQueryPas::connectorNeedsAWholeCondition()
{
    QFETCH(QString, steps);
    QFETCH(QString, connector);
    QFETCH(QString, message);
    auto dialog = openDialog();
    Controls c(dialog.get());
    if (steps == QLatin1String("end"))
        pickConnector(c.connector, QStringLiteral("结束"));
    if (steps.contains(QLatin1String("item")))
        chooseItem(c, A);
    if (steps.contains(QLatin1String("op")))
        chooseOperator(c, QStringLiteral("含有"));
    // State, lines and connector index are noted before the attempt, so that the checks after it
    // prove a refused connector leaves no trace.
    const QStringList before = lines(c.TJ);
    const TfrmQueryPAS::State state = dialog->state();
    const int index = c.connector->currentIndex();
    pickConnector(c.connector, connector);
    // Comparing the whole list also fixes the number of messages. This matters where the empty
    // value box is left for the connector, since both could complain.
    QCOMPARE(m_app.texts(), QStringList{message});
    QCOMPARE(int(m_app.boxes.at(0).style), int(plat::MB_ICONWARNING));
    QCOMPARE(lines(c.TJ), before);
    QCOMPARE(dialog->entries().size(), before.size());
    QCOMPARE(dialog->state(), state);
    // The box must fall back to its earlier choice: -1 when nothing had been chosen, 0 after "结束".
    // Otherwise it would show a connector that no condition has.
    QCOMPARE(c.connector->currentIndex(), index);

    // Completed, the same connector is taken.
    if (steps.contains(QLatin1String("item"))) {
        // The refusal has been checked; the boxes are cleared so that the check for none below
        // concerns only the completed condition.
        m_app.clear();
        if (!steps.contains(QLatin1String("op")))
            chooseOperator(c, QStringLiteral("含有"));
        enterValue(c, QStringLiteral("ab"));
        pickConnector(c.connector, connector);
        QVERIFY2(m_app.boxes.isEmpty(), qPrintable(m_app.texts().join(QLatin1Char('|'))));
        QCOMPARE(c.connector->currentText(), connector);
    }
}

// The line under the lists reads the whole condition as the server does: "并且" first.
void TestQueryPas::groupingIsShown()
{
    auto dialog = openDialog();
    Controls c(dialog.get());
    auto *grouping = dialog->findChild<QLabel *>(QStringLiteral("lblCondition"));
    chooseItem(c, A);
    chooseOperator(c, QStringLiteral("含有"));
    enterValue(c, QStringLiteral("nf"));
    QCOMPARE(grouping->text(), QStringLiteral("A 含有 nf"));
    pickConnector(c.connector, QStringLiteral("或者"));
    // The connector shows at once, while the condition it leads to is still missing.
    QCOMPARE(grouping->text(), QStringLiteral("A 含有 nf 或者"));
    chooseItem(c, A);
    chooseOperator(c, QStringLiteral("含有"));
    enterValue(c, QStringLiteral("whh"));
    pickConnector(c.connector, QStringLiteral("并且"));
    chooseItem(c, B);
    chooseOperator(c, QStringLiteral(">"));
    enterValue(c, QStringLiteral("5"));
    pickConnector(c.connector, QStringLiteral("结束"));
    // And binds more tightly than Or, so in "nf or whh and B > 5" the last two belong together.
    // The brackets show that the first condition is enough by itself.
    QCOMPARE(grouping->text(), QStringLiteral("A 含有 nf 或者 (A 含有 whh 并且 B > 5)"));
    click(c.clear);
    QCOMPARE(grouping->text(), QString());
    pickConnector(c.connector, QStringLiteral("结束"));
    QCOMPARE(grouping->text(), QStringLiteral("无条件查询"));
    QVERIFY(m_app.boxes.isEmpty());
}

// The calendar and the dates speak the library's language (the tests run under the C locale),
// unless the host has set a default locale of its own.
void TestQueryPas::libraryLanguageWhateverTheLocale()
{
    // A precondition: under the C locale the Chinese names checked below cannot have come from the
    // system settings.
    QCOMPARE(QLocale::system().language(), QLocale::C);
    // The case without a host setting has to come first, because a default locale, once set, stays
    // in force for the dialogs made after it.
    for (const bool hostSetsEnglish : {false, true}) {
        if (hostSetsEnglish)
            QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        auto dialog = openDialog();
        auto *picker = dialog->findChild<QDateEdit *>(QStringLiteral("DatePicker1"));
        QCalendarWidget *calendar = picker->calendarWidget();
        QVERIFY(calendar);
        const QLocale::Language expected = hostSetsEnglish ? QLocale::English : QLocale::Chinese;
        QCOMPARE(picker->locale().language(), expected);
        QCOMPARE(calendar->locale().language(), expected);
        const QString month = calendar->locale().monthName(3);
        QCOMPARE(month, hostSetsEnglish ? QStringLiteral("March") : QStringLiteral("三月"));
        dialog.reset();
    }
    // The default locale belongs to the whole process, so it is set back for whatever runs after
    // this test.
    QLocale::setDefault(QLocale::system());
}

// Creates a QApplication, which the widgets need, and then runs the private slots in the order of
// their declaration.
QTEST_MAIN(TestQueryPas)
#include "tst_query_pas.moc"
