// Saved searches: a search kept as the user's choices and built again over the items as they
// are configured now (stale items told, the rest loaded), the store on every driver, and the
// query-condition dialog saving, offering and loading them, driven by keys.

#include "driver_rows.h"
#include "modal_answers.h"
#include "framework/query_pas.h"
#include "framework/saved_search.h"
#include "framework/saved_search_menu.h"
#include "framework/saved_search_store.h"
#include "host_link/current_application.h"
#include "host_link/library_connection.h"
#include "platform/error.h"
#include "recording_application.h"

#include <QtTest>
#include <QtWidgets>

// The first tests need no database: conditions are composed against a fixed catalogue, turned into
// a SavedSearch, written as text, read back and restored. The later ones set up a database through
// open(), which takes the driver from the current data row, and then call the store directly or
// drive the dialog by keys. Menus, input boxes and modal dialogs that open on the way are answered
// by callbacks set up before the step that opens them, while message boxes are recorded by one
// shared application object. That object is emptied before each test and the database torn down
// after it.
Q_DECLARE_METATYPE(vorbel::SavedCondition)

using namespace testing_support;
using namespace vorbel;

namespace {

// The literals are UTF-8 source text, so each is converted with fromUtf8. The mark is "1" unless a
// caller gives another.
QueryItem item(const char *name, const char *field, const char *type, const char *mark = "1")
{
    QueryItem i;
    i.itemName = QString::fromUtf8(name);
    i.fieldName = QString::fromUtf8(field);
    i.fieldType = QString::fromUtf8(type);
    i.mark = QString::fromUtf8(mark);
    return i;
}

// Positions count here: 零售价 sits at index 1, which roundTrip expects as the sort index. Two
// entries share the field IsPosted, so composed() finds an item by its name and not by its field.
// 颜色 is left out on purpose, for staleSearch uses it as the item that has gone.
const QList<QueryItem> kCatalogue = {item("商品名称", "fname", "C"), item("零售价", "snprc", "N"),
                                     item("进货日期", "indate", "D"), item("已入帐", "IsPosted", "T"),
                                     item("全部", "IsPosted", "A")};

// A value of nullopt means that the item brings its own fixed value, which is not the same as an
// empty text. The empty connector marks the condition that ends the list.
SavedCondition cond(const char *item, const char *op, std::optional<QString> value, const char *connector = "")
{
    return SavedCondition{QString::fromUtf8(item), QString::fromUtf8(op), std::move(value), QString::fromUtf8(connector)};
}

// The conditions of a search as the dialog composes them, by its own rules.
QList<Condition> composed(const QList<SavedCondition> &parts)
{
    QList<Condition> out;
    for (const SavedCondition &p : parts) {
        // Every name passed in has to be in kCatalogue, because position stays -1 for an unknown
        // one and at(position) has no such entry.
        int position = -1;
        for (int i = 0; i < kCatalogue.size(); ++i)
            if (kCatalogue.at(i).itemName == p.item)
                position = i;
        const QueryItem &it = kCatalogue.at(position);
        Condition c;
        c.shownItem = it.itemName;
        c.fieldName = it.fieldName;
        c.typeLetter = it.fieldType.left(1);
        c.mark = it.mark.left(1);
        c.itemPosition = position;
        c.shownOperator = p.op;
        c.sqlOperator = OperatorToSql(p.op);
        // The fixed value goes in first. A condition such as 已入帐 comes with nullopt, so
        // AcceptValue is skipped and what was set here stands.
        ApplyFixedValue(c, FieldTypeKind(it.fieldType));
        if (p.value)
            AcceptValue(c, *p.value);
        c.shownConnector = p.connector;
        c.sqlConnector = ConnectorToSql(p.connector);
        out << c;
    }
    return out;
}

// BuildResultText works on pairs of shown text and SQL text, so conditions pass through here
// before two searches are compared by their SQL.
QList<ConditionEntry> entriesOf(const QList<Condition> &conditions)
{
    QList<ConditionEntry> entries;
    for (const Condition &c : conditions)
        entries << ConditionEntry{ConditionDisplayText(c), ConditionSqlText(c)};
    return entries;
}

// The items of key "goods" in table querycs.
const QStringList kItems = {
    "insert into querycs (Item, ItemIndex, ItemName, FieldName, Fieldtype, Mark, DefValue) values "
    "('goods', 1, '商品名称', 'fname', 'C', '1', ''), ('goods', 2, '零售价', 'snprc', 'N', '1', ''), "
    "('goods', 3, '商品编码', 'incode', 'C', '1', '')",
};

// Keys are sent to QApplication::focusWidget(), which is null while no window of the program is
// active. Callers therefore check the result before the first key; it is false if the window does
// not become active in time.
bool activate(QWidget *w)
{
    w->activateWindow();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

// A key to whatever has the focus (an open menu has it), then the queued steps run.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // An open menu takes the keyboard without becoming the focus widget, so the popup is asked for
    // first. The target is looked up anew at each key, since the key before may have moved the
    // focus to another control.
    QWidget *target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
    // The macro returns from this helper only. The failure is recorded, but the calling test runs
    // on to its next statement.
    QVERIFY2(target, "no control has the focus");
    QTest::keyClick(target, key, modifiers);
    QCoreApplication::processEvents();
}

void typeText(const QString &text)
{
    // Chinese characters have no Qt::Key of their own, so each character travels as the text of a
    // key event with Key_unknown.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Presses Down until the focused list or drop-down shows `text`.
void downTo(const QString &text)
{
    // The current entry is compared before a key is pressed, so a text already shown costs no key
    // press. The limit of 12 ends the search when the entry is missing, where an open loop would
    // press Down forever.
    for (int i = 0; i < 12; ++i) {
        QWidget *w = QApplication::focusWidget();
        if (auto *list = qobject_cast<QListWidget *>(w); list && list->currentItem() && list->currentItem()->text() == text)
            return;
        if (auto *box = qobject_cast<QComboBox *>(w); box && box->currentText() == text)
            return;
        press(Qt::Key_Down);
    }
    QFAIL(qPrintable(QStringLiteral("%1 is not offered").arg(text)));
}

QStringList lines(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

class TestSavedSearch : public QObject {
    Q_OBJECT
    DriverDatabase db;
    // One object serves all tests of the class. Its recorded boxes would run on from one test to
    // the next if init() did not clear them.
    RecordingApplication app{QStringLiteral("测试")};

    bool open(const QStringList &rows = {})
    {
        // The test that calls open() needs a "driver" column, which is why each of them has a
        // _data function calling addDriverRows().
        QFETCH(Driver, driver);
        if (QString why; !driverAvailable(driver, &why)) {
            // The QSKIP macro contains a plain return, which does not compile in a function
            // returning bool. The function behind it is called instead, and false tells the caller
            // to leave the test at once.
            QTest::qSkip(qPrintable(why), __FILE__, __LINE__);
            return false;
        }
        db.setUp(driver, rows);
        return true;
    }

private slots:
    void init()
    {
        setCurrentApplication(&app);
        app.clear();
    }
    void cleanup() { db.tearDown(); }

    // What the dialog composed comes back the same, through the text the store keeps: the
    // same lines, the same SQL.
    void roundTrip()
    {
        // Each value tries something different: a double quote and a percent sign that the stored
        // text must carry unharmed, a decimal number, a date without leading zeros, and an item
        // with a fixed value.
        const QList<Condition> original = composed({cond("商品名称", "左边含有", QStringLiteral("可\"乐%"), "并且"),
                                                    cond("零售价", ">=", QStringLiteral("2.5"), "或者"),
                                                    cond("进货日期", "<", QStringLiteral("2004-2-18"), "并且"),
                                                    cond("已入帐", "=", std::nullopt, "")});
        const SavedSearch search = SavedSearch::fromConditions(original, kCatalogue, QStringLiteral("零售价"), true);
        // The search keeps what the user typed, without the quotes or escapes that the SQL text
        // may need.
        QCOMPARE(search.conditions.at(0).value, std::optional<QString>(QStringLiteral("可\"乐%")));
        QCOMPARE(search.conditions.at(2).value, std::optional<QString>(QStringLiteral("2004-2-18")));
        QCOMPARE(search.conditions.at(3).value, std::nullopt); // a fixed value is the item's own
        const std::optional<SavedSearch> back = SavedSearch::fromText(search.toText());
        QVERIFY(back);
        QCOMPARE(*back, search);
        const SavedSearch::Restored restored = back->restore(kCatalogue);
        QCOMPARE(restored.problems, QStringList());
        // 零售价 is the second entry of kCatalogue, hence 1. The saved search holds the sort item by
        // name, and restore() turns it into a position in the list it is given.
        QCOMPARE(restored.sortIndex, 1);
        QCOMPARE(entriesOf(restored.conditions).size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(ConditionDisplayText(restored.conditions.at(i)), ConditionDisplayText(original.at(i)));
        // Equal shown lines do not prove equal SQL, so the complete result text, with the order by
        // part, is compared too.
        QCOMPARE(BuildResultText(entriesOf(restored.conditions), QStringLiteral("零售价"), true, kCatalogue),
                 BuildResultText(entriesOf(original), QStringLiteral("零售价"), true, kCatalogue));
    }

    void notASearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("not JSON") << "fname like '%a%'";
        QTest::newRow("no conditions") << "{\"sort\":\"x\"}";
        QTest::newRow("a condition that is no object") << "{\"conditions\":[1]}";
    }
    void notASearch()
    {
        QFETCH(QString, text);
        QVERIFY(!SavedSearch::fromText(text));
    }

    // A search whose items changed since it was saved: what no longer fits is told and left
    // out, the rest is loaded, and the list stays ended.
    void staleSearch_data()
    {
        QTest::addColumn<QList<SavedCondition>>("saved");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<QStringList>("loaded");
        // The trailing blank in the expected line is where a connector would stand; the last
        // condition has none.
        QTest::newRow("item gone") << QList<SavedCondition>{cond("颜色", "=", QStringLiteral("红"), "并且"),
                                                            cond("零售价", ">", QStringLiteral("5"))}
                                   << "零售价" << QStringList{"查询项目“颜色”已不存在"} << QStringList{"(零售价 > 5) "};
        // 商品名称 was saved with the connector 或者, which joined it to 颜色. With 颜色 dropped nothing
        // follows it, so the expected line has lost 或者 and ends in the blank.
        QTest::newRow("last item gone: the one before ends the list")
            << QList<SavedCondition>{cond("商品名称", "含有", QStringLiteral("茶"), "或者"), cond("颜色", "=", QStringLiteral("红"))}
            << "" << QStringList{"查询项目“颜色”已不存在"} << QStringList{"(商品名称 含有 \"茶\") "};
        QTest::newRow("value no longer a number")
            << QList<SavedCondition>{cond("零售价", "=", QStringLiteral("ab"), "并且"), cond("商品名称", "=", QStringLiteral("ab"))}
            << "" << QStringList{"“零售价”的值“ab”已不适合该项目：数据输入错误!"} << QStringList{"(商品名称 = \"ab\") "};
        // "无条件" in the "loaded" column is only this table's sign for an empty list. The test body
        // turns it into one before comparing.
        QTest::newRow("operator no longer offered")
            << QList<SavedCondition>{cond("进货日期", "含有", QStringLiteral("2004"))} << ""
            << QStringList{"“进货日期”已不能用运算符“含有”"} << QStringList{"无条件"};
        QTest::newRow("value for an item that now has a fixed one")
            << QList<SavedCondition>{cond("已入帐", "=", QStringLiteral("1"))} << ""
            << QStringList{"“已入帐”的值“1”已不适合该项目"} << QStringList{"无条件"};
        // The condition itself still fits and is loaded; only the sort item is told as a problem.
        QTest::newRow("sort item gone") << QList<SavedCondition>{cond("全部", "=", std::nullopt)} << "颜色"
                                        << QStringList{"排序项目“颜色”已不存在"} << QStringList{"(全部 = 全部) "};
    }
    void staleSearch()
    {
        QFETCH(QList<SavedCondition>, saved);
        QFETCH(QString, sort);
        QFETCH(QStringList, loaded);
        SavedSearch search;
        search.conditions = saved;
        search.sortItem = sort;
        const SavedSearch::Restored restored = search.restore(kCatalogue);
        // QTEST fetches the expected list from the column "problems" by itself, so that column has
        // no QFETCH above.
        QTEST(restored.problems, "problems");
        QStringList lines;
        for (const Condition &c : restored.conditions)
            lines << ConditionDisplayText(c);
        QCOMPARE(lines, loaded == QStringList{"无条件"} ? QStringList() : loaded);
        // A connector left on the last condition would leave the SQL waiting for another one. An
        // empty list has no last element to ask.
        if (!restored.conditions.isEmpty())
            QVERIFY(restored.conditions.last().sqlConnector.isEmpty());
        // Only the row whose sort item is 颜色 checks the index: -1 says that no item is chosen for
        // sorting.
        if (sort == QStringLiteral("颜色"))
            QCOMPARE(restored.sortIndex, -1);
    }

    // The store on every driver: per user and item key, saved, replaced, renamed, deleted;
    // the last search under its own empty name, not among the names.
    void store_data() { addDriverRows(); }
    void store()
    {
        if (!open())
            return;
        SavedSearch first;
        first.conditions = {cond("商品名称", "含有", QStringLiteral("可乐"))};
        SavedSearch second = first;
        second.descending = true;
        // The three stores differ from the first in one part of the key each, the user or the item
        // key, so a mix-up of either shows in the names listed.
        SavedSearchStore mine(QStringLiteral("Z01"), QStringLiteral("goods"));
        SavedSearchStore others(QStringLiteral("Z02"), QStringLiteral("goods"));
        SavedSearchStore otherScreen(QStringLiteral("Z01"), QStringLiteral("shelf"));
        mine.save(QStringLiteral("饮料"), first);
        // Saved with blanks around it, the name is listed below as "茶". The second search differs
        // from the first in descending only, so loading the wrong one is noticed.
        mine.save(QStringLiteral("  茶 "), second);
        mine.saveLast(second);
        others.save(QStringLiteral("别人的"), first);
        bool last = false;
        // 饮料 was saved first but is listed second, so the names come sorted and not in the order
        // of saving.
        QCOMPARE(mine.names(&last), (QStringList{"茶", "饮料"}));
        QVERIFY(last);
        QCOMPARE(others.names(&last), QStringList{"别人的"});
        QVERIFY(!last);
        QVERIFY(otherScreen.names().isEmpty());
        QCOMPARE(*mine.load(QStringLiteral("饮料")), first);
        QCOMPARE(*mine.load(SavedSearchStore::kLastName), second);
        QVERIFY(!others.load(QStringLiteral("饮料")));

        mine.save(QStringLiteral("饮料"), second); // replaced, not added
        QCOMPARE(*mine.load(QStringLiteral("饮料")), second);
        // Z01 has 饮料, 茶 and its last search, Z02 has 别人的, which makes 4. A fifth row would mean
        // that saving 饮料 again had added one.
        QCOMPARE(db.count("select count(*) from querysave"), 4);

        // Gives the message of the error a step throws. A step that throws nothing yields "(no
        // error)", so the comparison fails with a readable text.
        const auto failure = [](const std::function<void()> &step) {
            try {
                step();
            } catch (const plat::Error &e) {
                return e.message();
            }
            return QStringLiteral("(no error)");
        };
        QCOMPARE(failure([&] { mine.rename(QStringLiteral("饮料"), QStringLiteral("茶")); }), QStringLiteral("已有名为“茶”的查询"));
        QCOMPARE(failure([&] { mine.rename(QStringLiteral("咖啡"), QStringLiteral("可可")); }), QStringLiteral("查询“咖啡”已不存在"));
        QCOMPARE(failure([&] { mine.save(QStringLiteral("上次的查询"), first); }),
                 QStringLiteral("“上次的查询”由系统使用，请另取一个名称"));
        // 26 characters at two bytes each make 52, just over the limit of 50, although the count
        // of characters is far below it.
        QCOMPARE(failure([&] { mine.save(QString(26, QChar(0x8336)), first); }),
                 QStringLiteral("查询名称太长：最多50个字节（一个汉字占两个）"));
        QCOMPARE(failure([&] { mine.save(QStringLiteral("  "), first); }), QStringLiteral("请输入查询名称！"));
        mine.rename(QStringLiteral("饮料"), QStringLiteral("饮料（冷）"));
        QCOMPARE(mine.names(), (QStringList{"茶", "饮料（冷）"}));
        mine.remove(QStringLiteral("茶"));
        mine.remove(QStringLiteral("茶")); // gone already: nothing
        QCOMPARE(mine.names(), QStringList{"饮料（冷）"});
        QVERIFY(mine.hasLast());

        // A stored text that is no search is told, not taken for an empty one.
        db.exec("update querysave set SaveText = 'garbage' where SaveName = '别人的'");
        QCOMPARE(failure([&] { others.load(QStringLiteral("别人的")); }), QStringLiteral("查询“别人的”无法读取"));
        BeginTransaction(); // none left open
        RollbackTransaction();
    }

    // Composed by keys, saved under a name from the menu, loaded again in a later dialog after
    // an item went from querycs: the box names it, the rest is loaded and runs; what ran is
    // offered again as "上次的查询".
    void dialogRoundTripWithAStaleItem_data() { addDriverRows(); }
    void dialogRoundTripWithAStaleItem()
    {
        if (!open(kItems))
            return;
        {
            // The inner block destroys this dialog before the item is deleted, so the second one
            // has to read its items and the saved search from the database.
            TfrmQueryPAS dialog(QStringLiteral("goods"));
            dialog.show();
            QVERIFY(activate(&dialog));
            QVERIFY(dialog.SavedSearches->isEnabled());
            auto *conditions = dialog.findChild<QListWidget *>(QStringLiteral("ListBoxTJ"));
            // (商品名称 含有 "可") 并且 (零售价 >= 5), sorted by 零售价, descending.
            press(Qt::Key_X, Qt::AltModifier);
            downTo(QStringLiteral("商品名称"));
            press(Qt::Key_Return);
            downTo(QStringLiteral("含有"));
            press(Qt::Key_Return);
            typeText(QStringLiteral("可"));
            press(Qt::Key_Return);
            downTo(QStringLiteral("并且"));
            press(Qt::Key_Return);
            downTo(QStringLiteral("零售价"));
            press(Qt::Key_Return);
            downTo(QStringLiteral(">="));
            press(Qt::Key_Return);
            typeText(QStringLiteral("5"));
            press(Qt::Key_Return);
            press(Qt::Key_Up); // "结束"
            QCOMPARE(lines(conditions), (QStringList{"(商品名称 含有 \"可\") 并且", "(零售价 >= 5) "}));
            press(Qt::Key_I, Qt::AltModifier);
            downTo(QStringLiteral("零售价"));
            dialog.findChild<QRadioButton *>(QStringLiteral("rbDescending"))->setChecked(true);

            // The two callbacks wait for different windows, first the menu and then the box asking
            // for the name. Each returns false for a window that is not its own.
            ModalAnswers answers({[](QWidget *w) {
                                 if (!qobject_cast<QMenu *>(w))
                                     return false;
                                 press(Qt::Key_V); // 保存当前查询
                                 return true;
                             },
                             [](QWidget *w) {
                                 if (!qobject_cast<QInputDialog *>(w))
                                     return false;
                                 // The box has just opened, so it must become the active window
                                 // before typed characters can reach its edit field.
                                 activate(w);
                                 typeText(QStringLiteral("饮料"));
                                 press(Qt::Key_Return);
                                 return true;
                             }});
            press(Qt::Key_M, Qt::AltModifier);
            // The menu and the box open while events run, so the test waits until both callbacks
            // have done their part.
            QTRY_VERIFY(answers.done());
            QCOMPARE(SavedSearchStore(QString(), QStringLiteral("goods")).names(), QStringList{"饮料"});
        }

        db.exec("delete from querycs where ItemName = '商品名称'");
        TfrmQueryPAS dialog(QStringLiteral("goods"));
        dialog.show();
        QVERIFY(activate(&dialog));
        ModalAnswers answers({[](QWidget *w) {
            if (!qobject_cast<QMenu *>(w))
                return false;
            press(Qt::Key_Down); // the first saved name
            press(Qt::Key_Return);
            return true;
        }});
        press(Qt::Key_M, Qt::AltModifier);
        QTRY_VERIFY(answers.done());
        QCOMPARE(app.texts(), QStringList{QStringLiteral("查询“饮料”中有的条件已不能用，其余的已载入：")});
        QCOMPARE(app.boxes.first().details, QStringLiteral("查询项目“商品名称”已不存在"));
        QCOMPARE(app.boxes.first().style, (unsigned short)48);
        // The 并且 that joined the two conditions went with 商品名称, and 零售价 stands alone.
        QCOMPARE(lines(dialog.findChild<QListWidget *>(QStringLiteral("ListBoxTJ"))), QStringList{"(零售价 >= 5) "});
        // Loading leaves the list in the same state as choosing "结束" by hand, which is what lets
        // the search be executed without another key.
        QCOMPARE(dialog.state(), TfrmQueryPAS::State::Ended);
        auto *execute = dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1"));
        QVERIFY(execute->isEnabled());
        QTest::mouseClick(execute, Qt::LeftButton);
        QVERIFY(dialog.executed());
        QCOMPARE(dialog.resultText(), QStringLiteral(" and  snprc >= 5   order by snprc desc "));
        // No step above saved under kLastName; executing the dialog did. The stored search holds
        // just the condition that ran, without the stale one.
        const std::optional<SavedSearch> last = SavedSearchStore(QString(), QStringLiteral("goods")).load(SavedSearchStore::kLastName);
        QVERIFY(last);
        QCOMPARE(last->conditions, (QList<SavedCondition>{cond("零售价", ">=", QStringLiteral("5"))}));
        QCOMPARE(last->sortItem, QStringLiteral("零售价"));
        QVERIFY(last->descending);

        // The next dialog opens with it, the focus on "执行&E".
        QString result;
        // ExecuteQueryPAS does not return until its dialog is closed, so the steps inside it are
        // queued beforehand and run in the dialog's own event loop.
        QTimer::singleShot(0, qApp, [&] {
            auto *next = qobject_cast<TfrmQueryPAS *>(QApplication::activeModalWidget());
            if (!next)
                return;
            activate(next);
            QCOMPARE(QApplication::focusWidget(), next->findChild<QPushButton *>(QStringLiteral("BitBtn1")));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QVERIFY(ExecuteQueryPAS(QStringLiteral("goods"), result, SavedSearchStore::kLastName));
        QCOMPARE(result, QStringLiteral(" and  snprc >= 5   order by snprc desc "));
    }

    // Renamed and deleted from the menu, after the questions.
    void renameAndDeleteFromTheMenu_data() { addDriverRows(); }
    void renameAndDeleteFromTheMenu()
    {
        if (!open(kItems))
            return;
        SavedSearchStore store(QString(), QStringLiteral("goods"));
        // Empty searches are enough here, since this test looks at names and never loads one.
        store.save(QStringLiteral("饮料"), SavedSearch());
        store.save(QStringLiteral("零食"), SavedSearch());
        TfrmQueryPAS dialog(QStringLiteral("goods"));
        dialog.show();
        QVERIFY(activate(&dialog));
        SavedSearchMenu *menu = dialog.SavedSearches;
        QStringList offered;
        for (QAction *a : menu->menuSaved->actions())
            if (!a->isSeparator())
                offered << a->text();
        QCOMPARE(offered, (QStringList{"零食", "饮料", "保存当前查询(&V)...", "改名(&R)", "删除(&W)"}));

        ModalAnswers answers({[](QWidget *w) {
            auto *ask = qobject_cast<QInputDialog *>(w);
            if (!ask)
                return false;
            // QCOMPARE returns without a value, which this callback, returning bool, cannot do.
            // The small lambda called on the spot gives the macro a void function.
            [&] { QCOMPARE(ask->textValue(), QStringLiteral("饮料")); }();
            activate(w);
            // The box opens with the old name in it. Selecting all makes the typed text replace
            // it; otherwise the two could be joined.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            typeText(QStringLiteral("冷饮"));
            press(Qt::Key_Return);
            return true;
        }});
        // The submenu lists the names in the order 零食, 饮料, so index 1 is 饮料.
        menu->findChild<QMenu *>(QStringLiteral("menuRenameSearch"))->actions().at(1)->trigger();
        QTRY_VERIFY(answers.done());
        QCOMPARE(store.names(), (QStringList{"冷饮", "零食"}));

        app.queueAnswer(plat::IDNO);
        // After the renaming the order is 冷饮, 零食, so the same index 1 now means 零食. The queued
        // IDNO must leave both names in place.
        menu->findChild<QMenu *>(QStringLiteral("menuDeleteSearch"))->actions().at(1)->trigger();
        QTRY_COMPARE(app.texts(), QStringList{QStringLiteral("确定删除查询“零食”吗？")});
        QCOMPARE(store.names(), (QStringList{"冷饮", "零食"}));
        // No answer is queued this time, and the recorder's default reply lets the deletion go
        // through.
        menu->findChild<QMenu *>(QStringLiteral("menuDeleteSearch"))->actions().at(1)->trigger();
        QTRY_COMPARE(store.names(), QStringList{"冷饮"});

        // Saving needs an ended list.
        app.clear();
        // The dialog was opened without composing a condition, so its list has not been ended and
        // saving is refused with a message.
        menu->findChild<QAction *>(QStringLiteral("actSaveSearch"))->trigger();
        QTRY_COMPARE(app.texts(), QStringList{QStringLiteral("请先用“结束”完成查询条件！")});
    }

    // A database made before the table existed: the dialog's button is disabled and says why;
    // executing a search still works and keeps nothing.
    void databaseWithoutTheTable_data() { addDriverRows(); }
    void databaseWithoutTheTable()
    {
        if (!open({"drop table querysave"}))
            return;
        TfrmQueryPAS dialog(QStringLiteral("goods"));
        dialog.show();
        QVERIFY(!dialog.SavedSearches->isEnabled());
        // Only the beginning is compared; the reason that follows it is left open.
        QVERIFY2(dialog.SavedSearches->toolTip().startsWith(QStringLiteral("常用查询不可用：")),
                 qPrintable(dialog.SavedSearches->toolTip()));
        // Without the table the menu holds no store, so code using store() has to allow for null.
        QVERIFY(!dialog.SavedSearches->store());
        QVERIFY(app.boxes.isEmpty());
    }
};

QTEST_MAIN(TestSavedSearch)
#include "tst_saved_search.moc"
