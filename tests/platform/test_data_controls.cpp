// The data-bound controls as real widgets over a real list: the grid and its list follow each
// other, multi-selection order, frozen columns, footer, navigator, bound edit boxes and the
// Enter key moving on as Tab does.

#include "shelf_database.h"

#include "platform/data_list.h"
#include "platform/data_source.h"
#include "platform/db_controls.h"
#include "platform/db_grid.h"
#include "platform/db_navigator.h"
#include "platform/enter_as_tab.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using plat::DataList;
using plat::DataSource;
using plat::DbGrid;
using plat::DbNavigator;
using testing_support::ShelfDatabase;

class DataControlsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ShelfDatabase> db;
    std::unique_ptr<DataList> list;
    std::unique_ptr<DataSource> source;

    QString code() const { return list->fieldValue(QStringLiteral("ShelfCode")).toString(); }

    static void clickRow(QTableView &view, int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect cell = view.visualRect(view.model()->index(row, 0));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, cell.center());
    }

    static void showAndWait(QWidget &w)
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }

    void setUpGrid(DbGrid &grid)
    {
        grid.setColumns({{QStringLiteral("ShelfCode"), QStringLiteral("货架编号"), 58},
                         {QStringLiteral("ShelfName"), QStringLiteral("货架名称"), 0},
                         {QStringLiteral("GrpNo"), QStringLiteral("所属部门"), 59}});
        grid.setReadOnly(true);
        grid.setDataSource(source.get());
    }

    // Wider than it is shown, its first column frozen: the cases of sideways scrolling.
    void setUpWideGrid(DbGrid &grid)
    {
        grid.setColumns({{QStringLiteral("ShelfCode"), QStringLiteral("货架编号"), 100},
                         {QStringLiteral("ShelfName"), QStringLiteral("货架名称"), 150},
                         {QStringLiteral("GrpNo"), QStringLiteral("所属部门"), 150},
                         {QStringLiteral("Price"), QStringLiteral("价格"), 150}});
        grid.setReadOnly(true);
        grid.setDataSource(source.get());
        grid.setFrozenColumns(1);
        grid.resize(300, 200);
        showAndWait(grid);
    }

private slots:
    void init()
    {
        db = std::make_unique<ShelfDatabase>();
        for (int i = 1; i <= 6; ++i)
            db->exec(QStringLiteral("insert into shelf values ('S%1', 'Shelf %1', '0%2', %1)").arg(i).arg(i % 2));
        list = std::make_unique<DataList>();
        db->setUpShelfList(*list);
        list->open();
        source = std::make_unique<DataSource>(list.get());
    }

    void cleanup()
    {
        source.reset();
        list.reset();
        db.reset();
    }

    void gridFollowsTheListAndTheListFollowsTheGrid()
    {
        DbGrid grid;
        setUpGrid(grid);
        grid.resize(400, 300);
        showAndWait(grid);
        QCOMPARE(grid.model()->rowCount(), 6);
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("货架编号"));
        QCOMPARE(grid.columnWidth(0), 58);
        QCOMPARE(grid.columnWidth(1), grid.defaultColumnWidth()); // no width of its own
        QCOMPARE(grid.model()->index(2, 1).data().toString(), QStringLiteral("Shelf 3"));
        QCOMPARE(grid.currentIndex().row(), 0);

        list->moveTo(3);
        QCOMPARE(grid.currentIndex().row(), 3);
        QVERIFY(grid.selectionModel()->isRowSelected(3, QModelIndex()));

        clickRow(grid, 1);
        QCOMPARE(list->currentRow(), 1);
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(list->currentRow(), 2);

        list->append();
        QCOMPARE(grid.model()->rowCount(), 7);
        QCOMPARE(grid.currentIndex().row(), 6);
        list->cancel();
        QCOMPARE(grid.model()->rowCount(), 6);
        QCOMPARE(grid.currentIndex().row(), 2);

        // Removing rows moves the view's own current index: the list must stay where it put
        // itself (the next row), not where the view would go.
        list->deleteRow();
        QCOMPARE(code(), QStringLiteral("S4"));
        QCOMPARE(grid.currentIndex().row(), 2);
        list->first();
        list->deleteRow();
        QCOMPARE(code(), QStringLiteral("S2"));
        QCOMPARE(grid.currentIndex().row(), 0);
        QCOMPARE(grid.model()->rowCount(), 4);

        list->open();
        QCOMPARE(grid.model()->rowCount(), 6);
        QCOMPARE(grid.columnWidth(0), 58); // the layout survives re-reading
        list->last();
        QCOMPARE(grid.currentIndex().row(), 5);
    }

    void multiSelectionIsWalkedInTheOrderItWasMade()
    {
        DbGrid grid;
        setUpGrid(grid);
        grid.setMultiSelect(true);
        grid.resize(400, 300);
        showAndWait(grid);
        QVERIFY(grid.selectedRowsInOrder().isEmpty()); // the current row alone is not selected

        clickRow(grid, 3, Qt::ControlModifier);
        clickRow(grid, 0, Qt::ControlModifier);
        clickRow(grid, 4, Qt::ControlModifier);
        QCOMPARE(grid.selectedRowsInOrder(), (QList<int>{3, 0, 4}));
        QCOMPARE(list->currentRow(), 4);
        clickRow(grid, 0, Qt::ControlModifier); // unselects
        QCOMPARE(grid.selectedRowsInOrder(), (QList<int>{3, 4}));

        // Walking the selection moves the list's current row and leaves the selection alone.
        QStringList walked;
        for (int row : grid.selectedRowsInOrder()) {
            list->moveTo(row);
            walked << code();
        }
        QCOMPARE(walked, (QStringList{"S4", "S5"}));
        QCOMPARE(grid.selectedRowsInOrder(), (QList<int>{3, 4}));
        QCOMPARE(grid.currentIndex().row(), 4);

        // Rows appended below keep the selection; re-reading the list clears it.
        list->append();
        list->cancel();
        QCOMPARE(grid.selectedRowsInOrder(), (QList<int>{3, 4}));
        list->open();
        QVERIFY(grid.selectedRowsInOrder().isEmpty());

        // The selection looks the same without the focus, also after a window sets a palette.
        QPalette washedOut = grid.palette();
        washedOut.setColor(QPalette::Inactive, QPalette::Highlight, Qt::lightGray);
        grid.setPalette(washedOut);
        const QPalette p = grid.palette();
        QCOMPARE(p.color(QPalette::Inactive, QPalette::Highlight), p.color(QPalette::Active, QPalette::Highlight));
    }

    void frozenColumnsStayVisibleWhileScrollingSideways()
    {
        DbGrid grid;
        setUpWideGrid(grid);

        QCOMPARE(grid.frozenWidth(), 100);
        const QAbstractItemModel *model = grid.model();
        const QRect place = grid.visualRect(model->index(2, 0));
        QCOMPARE(place.left(), 0);
        QHeaderView *header = grid.horizontalHeader();
        const QRect frozenCells(0, 0, 100, grid.viewport()->height());
        const QImage cellsUnscrolled = grid.viewport()->grab(frozenCells).toImage();
        const QImage titleUnscrolled = header->grab(QRect(0, 0, 100, header->height())).toImage();

        grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
        QVERIFY(grid.horizontalScrollBar()->value() > 100);
        QVERIFY(header->sectionViewportPosition(0) < 0); // the header's own copy scrolled away
        // The frozen cells stay where they were, show the same values and look the same.
        QCOMPARE(grid.visualRect(model->index(2, 0)), place);
        QCOMPARE(grid.indexAt(place.center()), model->index(2, 0));
        QCOMPARE(model->index(2, 0).data().toString(), QStringLiteral("S3"));
        QCOMPARE(grid.viewport()->grab(frozenCells).toImage(), cellsUnscrolled);
        // So does their title, over the left of the header.
        QWidget *title = grid.frozenHeader();
        QVERIFY(title && title->isVisible());
        QCOMPARE(title->geometry(), QRect(header->geometry().topLeft(), QSize(100, header->height())));
        QCOMPARE(title->grab().toImage(), titleUnscrolled);
        // A column that scrolls under the frozen one is not reached there.
        QCOMPARE(grid.indexAt(QPoint(50, place.center().y())).column(), 0);

        clickRow(grid, 2); // a click on a frozen cell moves the list too
        QCOMPARE(list->currentRow(), 2);
        QVERIFY(grid.selectionModel()->isRowSelected(2, QModelIndex()));
        QCOMPARE(grid.horizontalScrollBar()->value(), grid.horizontalScrollBar()->maximum());
        // The selected row and the current cell are drawn in the frozen cell as unscrolled.
        const QImage cells = grid.viewport()->grab(frozenCells).toImage();
        const QPoint inSelected(place.right() - 3, place.top() + 2);
        const QRect other = grid.visualRect(model->index(0, 0));
        QVERIFY(cells.pixelColor(inSelected) != cells.pixelColor(QPoint(other.right() - 3, other.top() + 2)));
        const int scrolled = grid.horizontalScrollBar()->value();
        grid.horizontalScrollBar()->setValue(0);
        QCOMPARE(grid.viewport()->grab(frozenCells).toImage(), cells);
        grid.horizontalScrollBar()->setValue(scrolled);

        // The arrows cross into the frozen column and out again without losing their place.
        grid.setFocus();
        grid.setCurrentIndex(model->index(2, 1));
        const int sideways = grid.horizontalScrollBar()->value();
        QTest::keyClick(&grid, Qt::Key_Left);
        QCOMPARE(grid.currentIndex(), model->index(2, 0));
        QCOMPARE(grid.horizontalScrollBar()->value(), sideways); // a frozen cell is always in view
        QTest::keyClick(&grid, Qt::Key_Right);
        QCOMPARE(grid.currentIndex(), model->index(2, 1));
        QVERIFY(grid.visualRect(model->index(2, 1)).left() >= grid.frozenWidth()); // not under the frozen one
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(list->currentRow(), 3);
        QCOMPARE(grid.visualRect(model->index(3, 0)).left(), 0);
    }

    void aFrozenColumnIsWidenedOnItsTitleWhileScrolledSideways()
    {
        DbGrid grid;
        setUpWideGrid(grid);
        QVERIFY(!grid.frozenHeader()); // unscrolled, the header's own title is the frozen one
        grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
        QWidget *title = grid.frozenHeader();
        QVERIFY(title && title->isVisible());
        QSignalSpy changed(&grid, &DbGrid::layoutChanged);

        const QPoint edge(99, title->height() / 2);
        QTest::mousePress(title, Qt::LeftButton, {}, edge);
        QMouseEvent move(QEvent::MouseMove, QPointF(edge + QPoint(30, 0)), title->mapToGlobal(QPointF(edge + QPoint(30, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(title, &move);
        QTest::mouseRelease(title, Qt::LeftButton, {}, edge + QPoint(30, 0));
        QCoreApplication::processEvents();
        QCOMPARE(grid.columnWidth(0), 130);
        QCOMPARE(grid.frozenWidth(), 130);
        QCOMPARE(title->width(), 130);
        QVERIFY(changed.count() > 0); // the user's width, kept in the layout
        QVERIFY(grid.saveLayout().contains(QStringLiteral("130")));
        QCOMPARE(grid.visualRect(grid.model()->index(0, 0)).width(), grid.columnWidth(0) - 1);

        // Back at the start, the header's own title serves again.
        grid.horizontalScrollBar()->setValue(0);
        QVERIFY(!title->isVisible());
    }

    void footerAndColours()
    {
        DbGrid grid;
        setUpGrid(grid);
        const QColor background(200, 214, 240);
        const QColor footerColour(166, 202, 240);
        grid.setBackgroundColor(background);
        grid.setFooterColor(footerColour);
        grid.setFooterVisible(true);
        grid.resize(300, 130); // fewer rows fit than the list has
        showAndWait(grid);

        QWidget *footer = grid.footer();
        QVERIFY(footer->isVisible());
        QCOMPARE(footer->geometry().top(), grid.viewport()->geometry().bottom() + 1);
        QCOMPARE(footer->width(), grid.viewport()->width());
        QCOMPARE(footer->grab().toImage().pixelColor(20, footer->height() / 2), footerColour);
        QCOMPARE(grid.palette().color(QPalette::Base), background);

        // The footer takes room from the rows, not from the last row: it can still be reached.
        list->last();
        const QRect last = grid.visualRect(grid.model()->index(5, 0));
        QVERIFY(last.bottom() < grid.viewport()->height());
        QVERIFY(last.top() >= 0);
    }

    // A grid set up and filled before it is shown is laid out as one filled once shown:
    // headers, rows' area, footer and scroll bars alike.
    void aGridFilledWhileHiddenIsLaidOutWhenShown()
    {
        const auto setUp = [this](DbGrid &grid) {
            setUpGrid(grid);
            grid.setFrozenColumns(1);
            grid.setFooterVisible(true);
            grid.resize(150, 130); // fewer rows and columns fit than the list has
        };
        DbGrid shownFirst;
        shownFirst.setColumns({{QStringLiteral("ShelfCode"), QStringLiteral("货架编号"), 58}});
        shownFirst.resize(150, 130);
        showAndWait(shownFirst);
        setUp(shownFirst);

        DbGrid hidden;
        setUp(hidden);
        list->last();
        list->first();
        showAndWait(hidden);

        for (DbGrid *grid : {&shownFirst, &hidden}) {
            QVERIFY(grid->horizontalHeader()->height() > 0);
            QCOMPARE(grid->footer()->geometry().top(), grid->viewport()->geometry().bottom() + 1);
            QVERIFY(grid->verticalScrollBar()->isVisible());
            QVERIFY(grid->horizontalScrollBar()->isVisible());
        }
        QCOMPARE(hidden.horizontalHeader()->geometry(), shownFirst.horizontalHeader()->geometry());
        QCOMPARE(hidden.viewport()->geometry(), shownFirst.viewport()->geometry());
        QCOMPARE(hidden.footer()->geometry(), shownFirst.footer()->geometry());
        QCOMPARE(hidden.verticalScrollBar()->maximum(), shownFirst.verticalScrollBar()->maximum());
        QCOMPARE(hidden.horizontalScrollBar()->maximum(), shownFirst.horizontalScrollBar()->maximum());
        QCOMPARE(hidden.viewport()->grab().toImage(), shownFirst.viewport()->grab().toImage());
    }

    void navigatorMovesAndIsDisabledAtTheEnds()
    {
        DbNavigator nav;
        nav.setDataSource(source.get());
        nav.resize(200, 24);
        showAndWait(nav);
        const QStringList hints = {"第一条", "上一条", "下一条", "最后一条"};
        for (int i = 0; i < 4; ++i) {
            QToolButton *b = nav.button(DbNavigator::Button(i));
            QCOMPARE(b->toolTip(), hints.at(i));
            QCOMPARE(b->accessibleName(), hints.at(i));
        }
        auto enabled = [&nav]() {
            QString state;
            for (int i = 0; i < 4; ++i)
                state += nav.button(DbNavigator::Button(i))->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
            return state;
        };
        QCOMPARE(enabled(), QStringLiteral("0011"));
        QTest::mouseClick(nav.button(DbNavigator::Next), Qt::LeftButton);
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(enabled(), QStringLiteral("1111"));
        QTest::mouseClick(nav.button(DbNavigator::Last), Qt::LeftButton);
        QCOMPARE(list->currentRow(), 5);
        QCOMPARE(enabled(), QStringLiteral("1100"));
        QTest::mouseClick(nav.button(DbNavigator::Prior), Qt::LeftButton);
        QCOMPARE(list->currentRow(), 4);
        QTest::mouseClick(nav.button(DbNavigator::First), Qt::LeftButton);
        QCOMPARE(list->currentRow(), 0);
        list->moveTo(3); // moved elsewhere: the buttons follow
        QCOMPARE(enabled(), QStringLiteral("1111"));

        list->close();
        QCOMPARE(enabled(), QStringLiteral("0000"));
        db->exec(QStringLiteral("delete from shelf"));
        list->open();
        QCOMPARE(enabled(), QStringLiteral("0000"));
    }

    void boundEditShowsAndChangesTheField()
    {
        plat::DbEdit name;
        name.setDataSource(source.get());
        name.setDataField(QStringLiteral("shelfname"));
        QCOMPARE(name.maxLength(), 50);
        QCOMPARE(name.text(), QStringLiteral("Shelf 1"));
        list->next();
        QCOMPARE(name.text(), QStringLiteral("Shelf 2"));

        QSignalSpy changes(list.get(), &DataList::dataChanged);
        name.setCursorPosition(name.text().size());
        QTest::keyClicks(&name, QStringLiteral("X"));
        QCOMPARE(list->fieldValue(QStringLiteral("ShelfName")).toString(), QStringLiteral("Shelf 2X"));
        QCOMPARE(list->state(), DataList::State::Edit);
        QCOMPARE(changes.count(), 1);
        name.setText(QStringLiteral("Rye")); // a text set by the program is written too
        QCOMPARE(list->fieldValue(QStringLiteral("ShelfName")).toString(), QStringLiteral("Rye"));
        list->cancel();
        QCOMPARE(name.text(), QStringLiteral("Shelf 2"));

        // A number box keeps what is typed while the field holds the number; a text that is no
        // number is reported through the data source and the box shows the field again.
        plat::DbEdit price;
        price.setDataSource(source.get());
        price.setDataField(QStringLiteral("Price"));
        QCOMPARE(price.text(), QStringLiteral("2"));
        price.clear();
        QTest::keyClicks(&price, QStringLiteral("12."));
        QCOMPARE(price.text(), QStringLiteral("12."));
        QCOMPARE(list->fieldValue(QStringLiteral("Price")).toDouble(), 12.0);
        QSignalSpy errors(source.get(), &DataSource::errorOccurred);
        price.setText(QStringLiteral("abc"));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("'abc' is not a valid number for field 'Price'"));
        QCOMPARE(price.text(), QStringLiteral("12"));
        list->cancel();

        // Without a current row the box is empty and typing writes nowhere.
        db->exec(QStringLiteral("delete from shelf"));
        list->open();
        QCOMPARE(name.text(), QString());
        QTest::keyClicks(&name, QStringLiteral("Q"));
        QCOMPARE(list->state(), DataList::State::Browse);
        QCOMPARE(errors.count(), 1);
    }

    void boundDropDownTakesFreeTextAndItems()
    {
        plat::DbComboBox box;
        box.setDataSource(source.get());
        box.setDataField(QStringLiteral("GrpNo"));
        QVERIFY(box.isEditable());
        QCOMPARE(box.currentText(), QStringLiteral("01"));
        QCOMPARE(box.lineEdit()->maxLength(), 6);

        box.addItems({QStringLiteral("Anna"), QStringLiteral("Bo")}); // filling is no choice
        QCOMPARE(box.currentText(), QStringLiteral("01"));
        QCOMPARE(list->state(), DataList::State::Browse);

        box.setCurrentIndex(1);
        QCOMPARE(list->fieldValue(QStringLiteral("GrpNo")).toString(), QStringLiteral("Bo"));
        box.lineEdit()->selectAll();
        QTest::keyClicks(box.lineEdit(), QStringLiteral("Cy"));
        QCOMPARE(list->fieldValue(QStringLiteral("GrpNo")).toString(), QStringLiteral("Cy"));
        QCOMPARE(box.count(), 2); // free text adds no item
        list->next();
        QCOMPARE(box.currentText(), QStringLiteral("00"));
    }

    void enterMovesTheFocusAsTab_data()
    {
        QTest::addColumn<bool>("subWindow");
        QTest::newRow("dialog") << false;
        QTest::newRow("child window of the multiple-document interface") << true;
    }

    void enterMovesTheFocusAsTab()
    {
        QFETCH(bool, subWindow);
        QDialog dialog;
        QMdiArea area;
        QWidget *body = new QWidget;
        auto *layout = new QVBoxLayout(body);
        auto *edit = new plat::DbEdit;
        edit->setDataSource(source.get());
        edit->setDataField(QStringLiteral("ShelfName"));
        auto *grid = new DbGrid;
        setUpGrid(*grid);
        auto *button = new QPushButton(QStringLiteral("确定"));
        auto *last = new QLineEdit;
        layout->addWidget(edit);
        layout->addWidget(grid);
        layout->addWidget(button);
        layout->addWidget(last);

        QWidget *window = nullptr;
        QWidget *top = nullptr;
        if (subWindow) {
            QMdiSubWindow *child = area.addSubWindow(body);
            area.resize(600, 500);
            window = child;
            top = &area;
        } else {
            (new QVBoxLayout(&dialog))->addWidget(body);
            window = &dialog;
            top = &dialog;
        }
        plat::EnterAsTab::install(window);
        top->show();
        window->show();
        top->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(top));
        QSignalSpy clicks(button, &QPushButton::clicked);

        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(grid->hasFocus());
        list->moveTo(2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(button->hasFocus());
        QCOMPARE(list->currentRow(), 2); // the grid did nothing with it
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(last->hasFocus());
        QCOMPARE(clicks.count(), 0); // the button was not pressed, nor a default button
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(edit->hasFocus()); // round the window's own controls
        QVERIFY(dialog.result() == 0 && !subWindow == dialog.isVisible());

        // Other keys reach the control.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Z"));
        QCOMPARE(edit->text(), QStringLiteral("Shelf 3Z"));
    }
};

QTEST_MAIN(DataControlsTest)
#include "test_data_controls.moc"
