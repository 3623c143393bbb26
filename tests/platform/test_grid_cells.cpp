// A grid's rows painted by paintGridCells look as the table view paints them, pixel for pixel:
// the same cells in the same states (selected, current with the focus, disabled, alternate) and
// the same grid lines, with rows and columns hidden, moved or scrolled; and a cell that the
// region to paint crosses twice is drawn once, not bolder.

#include "platform/grid_cells.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <functional>

namespace {

// A table view whose viewport is painted by paintGridCells alone: paintEvent() does not call the
// base class, so no cell or grid line of QTableView's own can hide a difference. The headers are
// widgets of their own and still paint themselves.
class CellsView : public QTableView {
public:
    // Goes through the columns in the order seen, left to right, and gives logical numbers with
    // their positions. With section 3 moved to the front the order is 3, 0, 1, 2. Positions
    // include the scroll offset, so a column scrolled out to the left has a negative one.
    QList<plat::GridCellColumn> shownColumns() const
    {
        QList<plat::GridCellColumn> columns;
        const QHeaderView *header = horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (!header->isSectionHidden(column))
                columns.append({column, columnViewportPosition(column)});
        }
        return columns;
    }
    void paintCells(QPainter &painter, const QRegion &region)
    {
        QStyleOptionViewItem option;
        // Fills in the view's font, palette and state as the view does for its own delegates. It
        // is a protected method, which is why this needs a subclass.
        initViewItemOption(&option);
        plat::paintGridCells(*this, painter, region, shownColumns(), option, QModelIndex());
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(viewport());
        paintCells(painter, event->region());
    }
};

// The model belongs to `parent`, so it is still freed when a failed check leaves a test before its
// own delete.
QStandardItemModel *goods(QObject *parent)
{
    auto *model = new QStandardItemModel(14, 4, parent);
    for (int row = 0; row < model->rowCount(); ++row) {
        // The row number is padded to four digits: row 3 gives 6900000003, with a price of 4.50.
        model->setItem(row, 0, new QStandardItem(QStringLiteral("690000%1").arg(row, 4, 10, QLatin1Char('0'))));
        model->setItem(row, 1, new QStandardItem(QStringLiteral("农夫山泉纯净水%1号装饮用天然水").arg(row)));
        auto *price = new QStandardItem(QString::number(1.5 + row, 'f', 2));
        price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model->setItem(row, 2, price);
        model->setItem(row, 3, new QStandardItem(QStringLiteral("瓶")));
    }
    // The disabled cell lies in row 4, which the "rows selected" case selects, so both states meet
    // in one row.
    model->item(4, 1)->setEnabled(false);
    return model;
}

using Setup = std::function<void(QTableView &)>;

// The viewport of `view` as the event loop paints it, set up by `setup`, with the focus.
QImage shown(QTableView &view, QAbstractItemModel *model, const Setup &setup)
{
    // The model goes in before `setup` runs, because the setups use its indexes and the selection
    // model that setModel() creates.
    view.setModel(model);
    view.resize(360, 260);
    view.horizontalHeader()->setStretchLastSection(false);
    setup(view);
    view.show();
    view.activateWindow();
    view.setFocus();
    // Selected and current cells look different in a window that is not active. If activation
    // fails, a null image is returned for the caller to check.
    if (!QTest::qWaitForWindowActive(&view))
        return {};
    QCoreApplication::processEvents();
    const QImage image = view.viewport()->grab().toImage();
    // Hidden again so that the next view can be activated with no other window of the test in the
    // way.
    view.hide();
    return image;
}

} // namespace

// Needed for QTest to keep the setups in its data table and hand them out through QFETCH.
Q_DECLARE_METATYPE(Setup)

class GridCellsTest : public QObject {
    Q_OBJECT

private slots:
    void paintedAsTheTableViewPaints_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::newRow("plain") << Setup([](QTableView &) {});
        QTest::newRow("alternate rows") << Setup([](QTableView &v) { v.setAlternatingRowColors(true); });
        QTest::newRow("current cell") << Setup([](QTableView &v) { v.setCurrentIndex(v.model()->index(2, 1)); });
        QTest::newRow("rows selected") << Setup([](QTableView &v) {
            v.setSelectionBehavior(QAbstractItemView::SelectRows);
            v.setSelectionMode(QAbstractItemView::ExtendedSelection);
            v.selectRow(1);
            // Adds row 4 to the selection and leaves row 1 selected, so the selected rows are not
            // adjacent.
            v.selectionModel()->select(v.model()->index(4, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        });
        QTest::newRow("hidden row and column, alternate") << Setup([](QTableView &v) {
            v.setAlternatingRowColors(true);
            // With a row missing, the two ways of painting must also agree on which rows get the
            // alternate colour.
            v.setRowHidden(1, true);
            v.setColumnHidden(2, true);
        });
        QTest::newRow("columns moved") << Setup([](QTableView &v) { v.horizontalHeader()->moveSection(3, 0); });
        QTest::newRow("scrolled") << Setup([](QTableView &v) {
            // Makes the columns together wider than the viewport, so that reaching the cell at row
            // 9, column 3 scrolls sideways as well as down.
            v.setColumnWidth(1, 300);
            v.setCurrentIndex(v.model()->index(9, 3));
            v.scrollTo(v.model()->index(9, 3));
        });
        QTest::newRow("dotted grid") << Setup([](QTableView &v) { v.setGridStyle(Qt::DotLine); });
        QTest::newRow("no grid") << Setup([](QTableView &v) { v.setShowGrid(false); });
        QTest::newRow("no titles or row numbers") << Setup([](QTableView &v) {
            v.horizontalHeader()->hide();
            v.verticalHeader()->hide();
        });
    }

    void paintedAsTheTableViewPaints()
    {
        QFETCH(Setup, setup);
        QStandardItemModel *model = goods(this);
        QTableView table;
        CellsView cells;
        // Both views share the model but have selections and headers of their own, so the setup is
        // applied to each.
        const QImage expected = shown(table, model, setup);
        const QImage painted = shown(cells, model, setup);
        QVERIFY(!expected.isNull());
        // Checked before the pixels, since the loop reads both images at the same coordinates.
        QCOMPARE(painted.size(), expected.size());
        // Grows to the bounds of all differing pixels, so the failure message tells where to look.
        QRect differs;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                if (painted.pixel(x, y) != expected.pixel(x, y))
                    differs |= QRect(x, y, 1, 1);
        QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("pixels differ in %1,%2 %3x%4")
                                                   .arg(differs.x()).arg(differs.y())
                                                   .arg(differs.width()).arg(differs.height())));
        delete model;
    }

    void aCellCrossedTwiceIsDrawnOnce()
    {
        QStandardItemModel *model = goods(this);
        CellsView view;
        // Called only to have the view laid out, so that visualRect() and the viewport size are
        // real. The image is not used.
        shown(view, model, [](QTableView &) {});
        const QRect cell = view.visualRect(model->index(2, 1));
        // The row's upper and lower halves: two rectangles, each crossing every cell of it.
        const QRect row(0, cell.top(), view.viewport()->width(), cell.height());
        // For a cell 31 high the upper part takes 16 lines and the lower one the remaining 15,
        // without overlap. The lower part starts one pixel further right, because two parts of
        // equal width would be merged into one rectangle.
        const QRegion twice = QRegion(row.adjusted(0, 0, 0, -cell.height() / 2))
                              + QRegion(row.adjusted(1, cell.height() - cell.height() / 2, 0, 0));
        QCOMPARE(twice.rectCount(), 2);
        const auto paint = [&](const QRegion &region) {
            QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            // The clip is the same for both pictures, so they can differ only through the region
            // handed to paintCells().
            painter.setClipRegion(twice);
            view.paintCells(painter, region);
            return image;
        };
        // The smoothed edge of a glyph is partly transparent: black at half cover leaves white at
        // about 128 when drawn once, but at about 64 when drawn twice. A second drawing of a cell
        // would therefore change the pixels.
        QCOMPARE(paint(twice), paint(QRegion(row)));
        delete model;
    }
};

QTEST_MAIN(GridCellsTest)
#include "test_grid_cells.moc"
