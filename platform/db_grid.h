#pragma once
// The data grid: a table view over a data list, reached through a data source.
//
// Columns name a field, a title and a width (0: the grid's default width); without columns the
// grid shows every field of its list. Leading columns can be frozen: they stay in place while
// the other columns scroll sideways. The grid follows its list's current row and moving in the
// grid moves the list's current row. With multi-selection on, whole rows are selected (Ctrl and
// Shift with the mouse or arrows) and the selection can be walked in the order it was made;
// moving the list's current row leaves the selection alone then. The selection stays visible
// while the grid has no focus. An optional footer row is a strip below the rows in the footer
// colour.
//
// Columns can be widened and narrowed by the user, frozen ones too, and moved (the frozen ones
// stay in front); the last column takes the width that is left over. A value that its cell
// cuts shows its whole text as a tool tip. Tab and Shift+Tab leave the grid (the arrow keys
// move within it). The user's layout (widths, order, hidden columns) can be saved as text and
// restored, and the designed layout brought back.
//
// DbGrid is its own type so that a window can tell these grids from plain table views (they
// take a footer colour as well as a background colour).

#include "data_source.h"
#include "text_widths.h"

#include <QAbstractTableModel>
class QAction;

#include <QColor>
#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <functional>

namespace plat {

// The model adapter: one row per visible row of the list, one column per field shown.
class DataListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataListModel(QObject *parent = nullptr);

    void setDataList(DataList *list);
    DataList *dataList() const { return m_list; }
    // The fields shown, in column order, with their titles; none: every field of the list.
    void setColumns(const QStringList &fields, const QStringList &titles);
    QString fieldAt(int column) const;
    void setReadOnly(bool on) { m_readOnly = on; }
    // True while rows are being added, removed or replaced: a view's current index moves then
    // on its own and must not move the list.
    bool isChangingRows() const { return m_changingRows > 0; }
    // Where a failed edit (a value the field does not take) is reported.
    void setErrorReporter(std::function<void(const QString &)> report) { m_report = std::move(report); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // A view that shows the last row held asks for the next page of the list.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    void resetFromList();
    void rowAppended(int row);
    void rowsFetched(int first, int count);
    void rowRemoved(int row);
    void rowChanged(int row);
    QStringList shownFields() const;

    QPointer<DataList> m_list;
    QList<QMetaObject::Connection> m_connections;
    QStringList m_fields;
    QStringList m_titles;
    QStringList m_shown; // the fields of the columns, as the views know them
    int m_rows = 0;      // the row count as the views know it
    int m_changingRows = 0;
    bool m_readOnly = false;
    std::function<void(const QString &)> m_report;
};

struct DbGridColumn {
    QString field;
    QString title;
    int width = 0; // 0: the grid's default column width
    // Widened, whenever the rows are read, to the widest value it shows (codes that must be
    // read whole), unless the user has sized it.
    bool fitValues = false;
    // Not shown in the designed layout; the user can show it (and the design hides it again).
    bool hidden = false;
};

class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(QWidget *parent = nullptr);
    ~DbGrid() override;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    DataList *dataList() const { return m_source ? m_source->dataList() : nullptr; }
    DataListModel *listModel() const { return m_model; }

    void setColumns(const QList<DbGridColumn> &columns);
    void addColumn(const QString &field, const QString &title, int width = 0);
    // The columns as designed (the user's widths and order are the layout's, below).
    QList<DbGridColumn> columns() const { return m_columns; }
    // Widens the column of `field` to its widest value whenever the rows are read.
    void setColumnFitsValues(const QString &field, bool on = true);
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const { return !isColumnHidden(column); }
    void setDefaultColumnWidth(int width);
    int defaultColumnWidth() const { return m_defaultWidth; }

    // The leading columns that stay visible while the grid scrolls sideways.
    void setFrozenColumns(int count);
    int frozenColumns() const { return m_frozenCount; }
    // How wide the frozen columns are together.
    int frozenWidth() const;
    // While the grid is scrolled sideways, the frozen columns' titles over the left of the
    // header (where they are widened and narrowed); null until the grid is first scrolled.
    QWidget *frozenHeader() const { return m_frozenHeader; }
    // A frozen cell's place is where it stays, also while the grid is scrolled sideways.
    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;

    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }

    void setFooterVisible(bool on);
    bool isFooterVisible() const { return m_footerVisible; }
    QWidget *footer() const { return m_footer; }

    void setMultiSelect(bool on);
    bool isMultiSelect() const { return m_multiSelect; }
    // The selected rows, in the order they were selected.
    QList<int> selectedRowsInOrder() const;
    // True after "select all" (Ctrl+A) until the selection changes otherwise: the selection is
    // then the list's whole result, also the rows not yet read (which are selected as they
    // come in).
    bool isWholeResultSelected() const { return m_multiSelect && m_wholeSelected; }
    void selectAll() override;

    // The filter of the grid's list in words, with the grid's column titles (see
    // FilterExpression::inWords); empty while the list is not filtered or lets every row pass.
    QString filterInWords() const;

    // The whole text of the cell when the cell cuts it (what its tool tip shows), else empty.
    QString cutCellText(const QTableView *view, const QModelIndex &index) const;

    // The user's layout as text: the columns in their order, each with its width and whether
    // it is hidden. Restoring takes what fits the grid's columns and ignores the rest (fields
    // the grid no longer has, a malformed text); true when something was taken.
    QString saveLayout() const;
    bool restoreLayout(const QString &layout);
    // Back to the designed widths and order, every column shown (also in the headers' menu).
    void resetLayout();
    QAction *resetLayoutAction() const { return m_resetAction; }

    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }
    void setFooterColor(const QColor &color);
    QColor footerColor() const { return m_footerColor; }

signals:
    // The user widened, narrowed, moved, hid or showed a column.
    void layoutChanged();
    // The rows selected changed (with multi-selection on), also when reading rows cleared them.
    void selectedRowsChanged();

protected:
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void scrollContentsBy(int dx, int dy) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;

private:
    void applyColumns();
    void applyPalette();
    void updateFrozenGeometry();
    void listCurrentChanged(int row);
    void gridCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void selectionChangedInOrder(const QItemSelection &selected, const QItemSelection &deselected);
    void applyColumnLayout();
    int designedWidth(int column) const;
    QSet<int> designedHidden() const;
    int widestValue(int column) const;
    void userResized(int column, int size);
    void sectionMoved(int logical, int oldVisual, int newVisual);
    void report(const QString &message) const;
    int footerHeight() const;
    // How much of the viewport's left the frozen columns are drawn over (0 while unscrolled).
    int pinnedWidth() const;
    int pinnedPosition(int column) const;
    void paintFrozenColumns(const QRegion &region);

    QPointer<DataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    DataListModel *m_model = nullptr;
    QWidget *m_frozenHeader = nullptr;
    QAction *m_resetAction = nullptr;
    QWidget *m_footer = nullptr;
    QList<DbGridColumn> m_columns;
    QSet<int> m_hidden;
    QHash<QString, int> m_userWidths; // by field, lower case: widths the user gave (or restored)
    QStringList m_order;              // fields in the user's order, lower case; empty: designed
    int m_userSizing = 0;             // a header is being dragged by the user
    bool m_applying = false;          // the grid itself lays columns out
    QList<QPersistentModelIndex> m_selectionOrder;
    QColor m_background;
    QColor m_footerColor;
    int m_defaultWidth = 64;
    int m_frozenCount = 0;
    bool m_readOnly = false;
    bool m_footerVisible = false;
    bool m_multiSelect = false;
    bool m_wholeSelected = false;
    bool m_freshRows = false;    // the model was reset since the list's current row was shown
    bool m_quietCurrent = false;
    bool m_selectingAll = false;
    bool m_syncing = false;
    bool m_inGeometry = false;
    bool m_geometriesPending = false; // laid out when shown
    mutable TextWidths m_widths; // of values fitted into their columns
};

} // namespace plat
