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
// stay in front, while the pane leaves room beside them); the last column takes the width that
// is left over. A value that its cell cuts shows its whole text as a tool tip. Tab and
// Shift+Tab leave the grid (the arrow keys move within it; Ctrl+End goes to the list's last
// row). A click on a title sorts the list by that column on the server; typing jumps along
// the sorted column; Ctrl+C copies rows for a spreadsheet; a right click opens the grid's
// menu. The grid with the focus shows tinted titles. The user's layout (widths, order, hidden
// columns, the sort) can be saved as text and restored, and the designed layout brought back.
//
// Its parts: the list-to-model adapter (data_list_model.h), the cell delegate
// (cell_delegate.h), the painting of its rows (grid_cells.h), the frozen columns
// (frozen_columns.h, frozen_header.h), the footer row
// (grid_footer.h), the menu (grid_menu.h), the user's layout (grid_column_layout.h) and the
// rows as text (grid_text.h).
//
// DbGrid is its own type so that a window can tell these grids from plain table views (they
// take a footer colour as well as a background colour).

#include "data_list_model.h"
#include "data_source.h"
#include "frozen_columns.h"
#include "grid_column_layout.h"
#include "grid_menu.h"

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

class QAction;

namespace plat {

class CellDelegate;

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
    DataList *dataList() const { return m_source ? m_source->dataList() : nullptr; }
    DataListModel *listModel() const { return m_model; }

    void setColumns(const QList<DbGridColumn> &columns);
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
    int frozenColumns() const { return m_frozen.count(); }
    // Which the frozen columns are and where they stay.
    const FrozenColumns &frozen() const { return m_frozen; }
    // How wide the frozen columns are together.
    int frozenWidth() const { return m_frozen.width(); }
    // While the grid is scrolled sideways, the frozen columns' titles over the left of the
    // header (where they are widened and narrowed); null until the grid is first scrolled.
    QWidget *frozenHeader() const { return m_frozenHeader; }
    // A frozen cell's place is where it stays, also while the grid is scrolled sideways.
    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    // A frozen cell scrolls up or down only; another is never left under the frozen ones.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }

    void setFooterVisible(bool on);
    bool isFooterVisible() const { return m_footerVisible; }
    QWidget *footer() const { return m_footer; }

    void setMultiSelect(bool on);
    bool isMultiSelect() const { return m_multiSelect; }
    // With multi-selection on: whether a move of the list's current row that the grid did not
    // make (the navigator, a search, rows read anew) selects that row alone, as one row is
    // selected without multi-selection, so that the row a command acts on is the one marked.
    // Off (the default), such moves leave the selection as it is.
    void setSelectionFollowsList(bool on);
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
    QString cutCellText(const QModelIndex &index) const;

    // The user's layout: every column in the order shown, each with the width the user gave it
    // and whether it is hidden.
    GridColumnLayout columnLayout() const;
    // Takes what fits the grid's columns and ignores the rest (fields the grid no longer has);
    // a layout that would hide every column shows them all. True when something was taken.
    bool setColumnLayout(const GridColumnLayout &layout);
    // The same in the layout's text form (a malformed text takes nothing).
    QString saveLayout() const { return columnLayout().toText(); }
    bool restoreLayout(const QString &text) { return setColumnLayout(GridColumnLayout::fromText(text)); }
    // Back to the designed widths and order, every column shown (also in the headers' menu).
    void resetLayout();

    // ---- Sorting ----
    // A click on a column's title sorts the list by that column on the server, a second click
    // the other way round; the title shows the arrow. A column that the list cannot be read in
    // the order of (a value looked up row by row) does not sort. The sort is part of the
    // user's layout; resetLayout drops it (the list's own order again).
    void sortByColumn(int column);
    void sortByColumn(int column, Qt::SortOrder order);
    // The column sorted by, or -1 (the list's own order).
    int sortColumn() const { return columnOfField(m_sortField); }
    Qt::SortOrder sortOrder() const { return m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder; }

    // ---- The grid's menu (right click on its rows or titles, or the menu key) ----
    // Adds an entry: after the others of its group, or before `before`.
    void addMenuAction(GridMenu::Group group, QAction *action, QAction *before = nullptr);
    // Its entries, in order: "复制", what the window added, "清除过滤", "恢复默认列" ...
    QList<QAction *> menuActions() const { return m_menu.actions(); }
    // Shows the menu at a place on the screen; entries that cannot act now are disabled.
    void showMenu(const QPoint &globalPos);
    // The grid's own entries.
    QAction *copyAction() const { return m_copyAction; }
    QAction *clearFilterAction() const { return m_clearFilterAction; }
    QAction *defaultColumnsAction() const { return m_resetAction; }

    // Copies the selected rows, under the titles of the columns shown, as tab-separated text
    // (Ctrl+C); with no row selected, the current cell's value alone. A whole result selected
    // is read to its end first.
    void copySelection();
    // Shows every row of the list again (its filter goes).
    void clearFilter();
    // Type-ahead: typing jumps to the next row whose value in the sorted column (without a
    // sort, the current column) begins with what was typed, blind to case; keys typed in quick
    // succession add to the text. Rows not read yet are read while they may hold the next
    // match of the sorted column.
    void keyboardSearch(const QString &search) override;

    // What the grid lists, as the dialogs that work on it name it in their captions
    // ("本货架商品"); empty: they name no list.
    void setCaption(const QString &caption) { m_caption = caption; }
    QString caption() const { return m_caption; }
    // True while the grid is the one the user works in: it has the keyboard focus, or had it
    // last before a menu or a dialog over the window took it. Its titles are tinted then, so
    // that which grid a tool or a key acts on can be seen.
    bool isActiveGrid() const { return m_active; }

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
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void scrollContentsBy(int dx, int dy) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;


private:
    void applyColumns();
    void applyPalette();
    void showActive(bool on);
    // Sorts the list by `field` (empty: its own order) and shows the arrow where it sorts.
    void applySort(const QString &field, bool descending);
    void showSortIndicator();
    void updateFrozenGeometry();
    void listCurrentChanged(int row);
    void gridCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void selectionChangedInOrder(const QItemSelection &selected, const QItemSelection &deselected);
    void applyColumnLayout();
    int designedWidth(int column) const;
    bool designedHidden(int column) const;
    int widestValue(int column) const;
    void userResized(int column, int size);
    void sectionMoved(int logical, int oldVisual, int newVisual);
    void report(const QString &message) const;
    int footerHeight() const;
    // How much of the viewport's left the frozen columns are drawn over (0 while unscrolled).
    int pinnedWidth() const;
    // The user's column of `field`; the first change of the user's makes the layout cover every
    // column, in the order shown.
    GridColumnLayout::Column &userColumn(const QString &field);
    // The column that shows `field` (blind to case), or -1.
    int columnOfField(const QString &field) const;

    QPointer<DataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    DataListModel *m_model = nullptr;
    CellDelegate *m_delegate = nullptr;
    FrozenColumns m_frozen;
    QWidget *m_frozenHeader = nullptr;
    QAction *m_resetAction = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_clearFilterAction = nullptr;
    GridMenu m_menu;
    QWidget *m_footer = nullptr;
    QList<DbGridColumn> m_columns;
    GridColumnLayout m_userLayout; // empty: as designed
    int m_userSizing = 0;          // a header is being dragged by the user
    bool m_applying = false;          // the grid itself lays columns out
    QList<QPersistentModelIndex> m_selectionOrder;
    QPersistentModelIndex m_hover; // the cell under the mouse, while the style marks it
    QString m_typed;             // type-ahead: what was typed so far
    QElapsedTimer m_typedAt;     // when it was typed last
    QString m_sortField;         // the column sorted by (empty: the list's own order)
    bool m_sortDescending = false;
    QString m_caption;
    QColor m_background;
    QColor m_footerColor;
    int m_defaultWidth = 64;
    bool m_readOnly = false;
    bool m_footerVisible = false;
    bool m_multiSelect = false;
    bool m_selectionFollowsList = false;
    bool m_active = false;
    bool m_wholeSelected = false;
    bool m_freshRows = false;    // the model was reset since the list's current row was shown
    bool m_quietCurrent = false;
    bool m_selectingAll = false;
    bool m_syncing = false;
    bool m_inGeometry = false;
    bool m_geometriesPending = false; // laid out when shown
};

} // namespace plat
