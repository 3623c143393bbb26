#include "db_grid.h"
#include "cell_delegate.h"
#include "error.h"
#include "frozen_header.h"
#include "grid_cells.h"
#include "grid_footer.h"
#include "grid_text.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QToolTip>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace plat {

namespace {

// The selection looks the same with and without the focus, whatever palette a window sets.
void holdSelectionColours(QWidget *w)
{
    QPalette p = w->palette();
    const QColor highlight = p.color(QPalette::Active, QPalette::Highlight);
    const QColor text = p.color(QPalette::Active, QPalette::HighlightedText);
    if (p.color(QPalette::Inactive, QPalette::Highlight) == highlight
        && p.color(QPalette::Inactive, QPalette::HighlightedText) == text)
        return;
    p.setColor(QPalette::Inactive, QPalette::Highlight, highlight);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
    w->setPalette(p);
}

// The rows read when a column is fitted to its values: enough for every screenful a user
// looks at, bounded for very long lists.
constexpr int kFitRows = 500;

} // namespace

DbGrid::DbGrid(QWidget *parent) : QTableView(parent), m_frozen(horizontalHeader())
{
    m_model = new DataListModel(this);
    m_model->setErrorReporter([this](const QString &message) { report(message); });
    setModel(m_model);
    m_delegate = new CellDelegate(this);
    setItemDelegate(m_delegate);
    setAccessibleName(QStringLiteral("数据表格"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Tab goes on to the next control; the arrow keys move within the grid.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setDefaultSectionSize(m_defaultWidth);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    m_footer = new GridFooter(this);
    m_footer->hide();

    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (m_userSizing && !m_applying)
            userResized(column, size);
        if (m_frozen.isFrozen(column))
            viewport()->update(); // the frozen columns are drawn in place of the others
        updateFrozenGeometry();
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &DbGrid::sectionMoved);
    // Which resizes are the user's: those while a header is pressed (a drag, a double click).
    horizontalHeader()->viewport()->installEventFilter(this);
    // The grid's menu, on its rows and on its titles.
    m_copyAction = new QAction(QStringLiteral("复制(&C)"), this);
    m_copyAction->setObjectName(QStringLiteral("actCopy"));
    m_copyAction->setShortcut(QKeySequence::Copy);
    m_copyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_copyAction, &QAction::triggered, this, &DbGrid::copySelection);
    addAction(m_copyAction);
    m_clearFilterAction = new QAction(QStringLiteral("清除过滤(&L)"), this);
    m_clearFilterAction->setObjectName(QStringLiteral("actClearFilter"));
    connect(m_clearFilterAction, &QAction::triggered, this, &DbGrid::clearFilter);
    m_resetAction = new QAction(QStringLiteral("恢复默认列(&D)"), this);
    m_resetAction->setObjectName(QStringLiteral("actDefaultColumns"));
    connect(m_resetAction, &QAction::triggered, this, &DbGrid::resetLayout);
    m_menu.add(GridMenu::Group::Copy, m_copyAction);
    m_menu.add(GridMenu::Group::Search, m_clearFilterAction);
    m_menu.add(GridMenu::Group::Columns, m_resetAction);
    // A click on a title sorts by its column.
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, qOverload<int>(&DbGrid::sortByColumn));
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { showMenu(horizontalHeader()->mapToGlobal(at)); });
    connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        // Rows read into a wholly selected result are part of the selection.
        if (!isWholeResultSelected() || m_model->columnCount() == 0)
            return;
        m_selectingAll = true;
        selectionModel()->select(QItemSelection(m_model->index(first, 0), m_model->index(last, m_model->columnCount() - 1)),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_selectingAll = false;
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this]() {
        m_freshRows = true;
        m_wholeSelected = false;
        const bool hadSelection = !m_selectionOrder.isEmpty();
        m_selectionOrder.clear();
        applyColumnLayout();
        showSortIndicator();
        if (hadSelection)
            emit selectedRowsChanged();
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &DbGrid::gridCurrentChanged);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &DbGrid::selectionChangedInOrder);
    applyPalette();
}

DbGrid::~DbGrid() = default;

void DbGrid::report(const QString &message) const
{
    if (m_source)
        m_source->reportError(message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

void DbGrid::setDataSource(DataSource *source)
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    m_model->setDataList(source ? source->dataList() : nullptr);
    if (source) {
        m_connections << connect(source, &DataSource::currentRowChanged, this, &DbGrid::listCurrentChanged)
                      << connect(source, &DataSource::dataListChanged, this, [this]() {
                             m_model->setDataList(dataList());
                             listCurrentChanged(dataList() ? dataList()->currentRow() : -1);
                         });
    }
    listCurrentChanged(dataList() ? dataList()->currentRow() : -1);
}

void DbGrid::setColumns(const QList<DbGridColumn> &columns)
{
    m_columns = columns;
    m_userLayout = GridColumnLayout();
    applyColumns();
}

void DbGrid::setColumnFitsValues(const QString &field, bool on)
{
    for (DbGridColumn &c : m_columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            c.fitValues = on;
    applyColumnLayout();
}

void DbGrid::applyColumns()
{
    QStringList fields, titles;
    for (const DbGridColumn &c : std::as_const(m_columns)) {
        fields << c.field;
        titles << c.title;
    }
    m_model->setColumns(fields, titles); // resets the model, which lays the columns out
    listCurrentChanged(dataList() ? dataList()->currentRow() : -1);
}

int DbGrid::designedWidth(int column) const
{
    return column < m_columns.size() && m_columns.at(column).width > 0 ? m_columns.at(column).width : m_defaultWidth;
}

int DbGrid::widestValue(int column) const
{
    const DataList *list = m_model->dataList();
    const int field = list ? list->fieldIndex(m_model->fieldAt(column)) : -1;
    const int rows = field < 0 ? 0 : std::min({m_model->rowCount(), list->recordCount(), kFitRows});
    int widest = 0;
    try {
        for (int r = 0; r < rows; ++r)
            widest = qMax(widest, m_delegate->textWidth(font(), list->displayText(r, field)));
    } catch (const Error &) {
        return 0; // as a cell: while the calculated-fields handler runs, rows are numbered otherwise
    }
    return widest > 0 ? CellDelegate::columnWidthFor(widest, this) : 0;
}

void DbGrid::applyColumnLayout()
{
    // The header forgets its sizes and order whenever the rows are replaced: they are laid out
    // anew from the design and the user's layout.
    m_applying = true;
    const int count = m_model->columnCount();
    for (int c = 0; c < count; ++c) {
        const GridColumnLayout::Column *user = m_userLayout.find(m_model->fieldAt(c));
        int width = user ? user->width : 0;
        if (width <= 0) {
            width = designedWidth(c);
            if (c < m_columns.size() && m_columns.at(c).fitValues)
                width = qMax(width, widestValue(c));
        }
        setColumnWidth(c, width);
        // The user's choice, else the design's.
        setColumnHidden(c, user ? user->hidden : designedHidden(c));
    }
    // The order: the frozen columns, then the user's order, then the rest as designed.
    QList<int> order;
    for (int c = 0; c < qMin(m_frozen.count(), count); ++c)
        order << c;
    for (const GridColumnLayout::Column &user : std::as_const(m_userLayout.columns)) {
        const int c = columnOfField(user.field);
        if (c >= 0 && !order.contains(c))
            order << c;
    }
    for (int c = 0; c < count; ++c)
        if (!order.contains(c))
            order << c;
    QHeaderView *header = horizontalHeader();
    for (int visual = 0; visual < order.size(); ++visual)
        if (header->visualIndex(order.at(visual)) != visual)
            header->moveSection(header->visualIndex(order.at(visual)), visual);
    m_applying = false;
    updateFrozenGeometry();
}

GridColumnLayout::Column &DbGrid::userColumn(const QString &field)
{
    if (m_userLayout.isEmpty())
        m_userLayout = columnLayout();
    if (!m_userLayout.find(field))
        m_userLayout.columns.append({field, 0, false});
    return *m_userLayout.find(field);
}

int DbGrid::columnOfField(const QString &field) const
{
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (m_model->fieldAt(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void DbGrid::setColumnVisible(int column, bool visible)
{
    const QString field = m_model->fieldAt(column);
    if (field.isEmpty())
        return;
    userColumn(field).hidden = !visible;
    applyColumnLayout();
    emit layoutChanged();
}

void DbGrid::userResized(int column, int size)
{
    const QString field = m_model->fieldAt(column);
    const GridColumnLayout::Column *user = m_userLayout.find(field);
    if (field.isEmpty() || (user && user->width == size))
        return;
    // The last column takes whatever width is left over: that is no width of the user's.
    QHeaderView *header = horizontalHeader();
    int last = header->count() - 1;
    while (last >= 0 && header->isSectionHidden(header->logicalIndex(last)))
        --last;
    if (last >= 0 && header->logicalIndex(last) == column)
        return;
    userColumn(field).width = size;
    emit layoutChanged();
}

void DbGrid::sectionMoved(int logical, int oldVisual, int newVisual)
{
    if (m_applying)
        return;
    QHeaderView *header = horizontalHeader();
    if (m_frozen.isFrozen(logical) || m_frozen.isFrozen(newVisual)) {
        // The frozen columns stay in front, in their order.
        m_applying = true;
        header->moveSection(newVisual, oldVisual);
        m_applying = false;
        return;
    }
    // The user's columns in the order now shown, each keeping its width and whether hidden.
    GridColumnLayout moved;
    for (int v = 0; v < header->count(); ++v) {
        const QString field = m_model->fieldAt(header->logicalIndex(v));
        moved.columns << userColumn(field);
    }
    m_userLayout = moved;
    emit layoutChanged();
}

bool DbGrid::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        ++m_userSizing;
        break;
    case QEvent::MouseButtonRelease:
        if (m_userSizing > 0) {
            // A double click resizes after its own press has been let go: count it first.
            QMetaObject::invokeMethod(this, [this] { m_userSizing = qMax(0, m_userSizing - 1); }, Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return QTableView::eventFilter(watched, event);
}

QString DbGrid::cutCellText(const QModelIndex &index) const
{
    if (!index.isValid())
        return QString();
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return QString();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return m_delegate->shownText(option, index) != text ? text : QString();
}

QString DbGrid::filterInWords() const
{
    const DataList *list = dataList();
    if (!list || !list->isFiltered() || list->filter().trimmed().isEmpty())
        return QString();
    try {
        return FilterExpression::parse(list->filter()).inWords([this](const QString &field) {
            const int c = columnOfField(field);
            return c >= 0 ? m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() : field;
        });
    } catch (const Error &) {
        return QString(); // a list holds only filters that parse
    }
}

GridColumnLayout DbGrid::columnLayout() const
{
    GridColumnLayout layout;
    const QHeaderView *header = horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        const QString field = m_model->fieldAt(c);
        const GridColumnLayout::Column *user = m_userLayout.find(field);
        layout.columns << GridColumnLayout::Column{field, user ? user->width : 0, isColumnHidden(c)};
    }
    layout.sortField = m_sortField;
    layout.sortDescending = m_sortDescending;
    return layout;
}

bool DbGrid::setColumnLayout(const GridColumnLayout &layout)
{
    GridColumnLayout taken;
    int hidden = 0;
    for (const GridColumnLayout::Column &c : layout.columns) {
        if (columnOfField(c.field) < 0 || taken.find(c.field))
            continue;
        taken.columns << c;
        hidden += c.hidden ? 1 : 0;
    }
    if (taken.isEmpty())
        return false;
    if (hidden >= m_model->columnCount()) {
        for (GridColumnLayout::Column &c : taken.columns) // an empty grid would show nothing
            c.hidden = false;
    }
    m_userLayout = taken;
    applyColumnLayout();
    if (columnOfField(layout.sortField) >= 0)
        applySort(layout.sortField, layout.sortDescending);
    return true;
}

void DbGrid::resetLayout()
{
    m_userLayout = GridColumnLayout();
    applySort(QString(), false);
    applyColumnLayout();
    emit layoutChanged();
}

bool DbGrid::designedHidden(int column) const
{
    return column < m_columns.size() && m_columns.at(column).hidden;
}

void DbGrid::setDefaultColumnWidth(int width)
{
    m_defaultWidth = width;
    horizontalHeader()->setDefaultSectionSize(width);
    applyColumnLayout();
}

void DbGrid::setFrozenColumns(int count)
{
    m_frozen.setCount(count);
    applyColumnLayout();
}

int DbGrid::footerHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void DbGrid::setReadOnly(bool on)
{
    m_readOnly = on;
    m_model->setReadOnly(on);
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers : QAbstractItemView::DoubleClicked
                                                                   | QAbstractItemView::EditKeyPressed
                                                                   | QAbstractItemView::AnyKeyPressed);
}

void DbGrid::setFooterVisible(bool on)
{
    m_footerVisible = on;
    m_footer->setVisible(on);
    updateGeometries();
}

void DbGrid::setSelectionFollowsList(bool on)
{
    m_selectionFollowsList = on;
    listCurrentChanged(dataList() ? dataList()->currentRow() : -1);
}

void DbGrid::setMultiSelect(bool on)
{
    m_multiSelect = on;
    const auto mode = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    setSelectionMode(mode);
    clearSelection();
    m_selectionOrder.clear();
    listCurrentChanged(dataList() ? dataList()->currentRow() : -1);
}

QList<int> DbGrid::selectedRowsInOrder() const
{
    // The selected rows are gathered once from the selection's ranges: asking the selection
    // model row by row costs rows times ranges, which a large scattered selection makes slow.
    QSet<int> selected;
    for (const QItemSelectionRange &range : selectionModel()->selection())
        if (range.left() == 0)
            for (int row = range.top(); row <= range.bottom(); ++row)
                selected.insert(row);
    QList<int> rows;
    rows.reserve(m_selectionOrder.size());
    for (const QPersistentModelIndex &index : m_selectionOrder)
        if (index.isValid() && selected.contains(index.row()))
            rows << index.row();
    return rows;
}

void DbGrid::selectAll()
{
    if (!m_multiSelect)
        return;
    m_selectingAll = true;
    QTableView::selectAll();
    m_selectingAll = false;
    m_wholeSelected = true;
}

void DbGrid::selectionChangedInOrder(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (!m_selectingAll && !deselected.isEmpty())
        m_wholeSelected = false;
    QSet<int> known;
    QList<QPersistentModelIndex> kept;
    for (const QPersistentModelIndex &index : std::as_const(m_selectionOrder)) {
        if (!index.isValid() || known.contains(index.row()) || !selectionModel()->isSelected(m_model->index(index.row(), 0)))
            continue;
        known.insert(index.row());
        kept << index;
    }
    for (const QItemSelectionRange &range : selected) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (known.contains(row))
                continue;
            known.insert(row);
            kept << QPersistentModelIndex(m_model->index(row, 0));
        }
    }
    m_selectionOrder = kept;
    emit selectedRowsChanged();
}

void DbGrid::setBackgroundColor(const QColor &color)
{
    m_background = color;
    applyPalette();
}

void DbGrid::setFooterColor(const QColor &color)
{
    m_footerColor = color;
    m_footer->update();
}

void DbGrid::applyPalette()
{
    QPalette p = palette();
    if (m_background.isValid())
        p.setColor(QPalette::Base, m_background);
    setPalette(p);
    holdSelectionColours(this);
}

void DbGrid::addMenuAction(GridMenu::Group group, QAction *action, QAction *before)
{
    m_menu.add(group, action, before);
}

void DbGrid::showMenu(const QPoint &globalPos)
{
    const DataList *list = dataList();
    const bool open = list && list->isOpen();
    m_copyAction->setEnabled(open && !list->isEmpty());
    m_clearFilterAction->setEnabled(open && list->isFiltered() && !list->filter().trimmed().isEmpty());
    std::unique_ptr<QMenu> menu(m_menu.build(this));
    menu->setObjectName(QStringLiteral("gridMenu"));
    menu->exec(globalPos);
}

void DbGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // From the keyboard the menu opens at the current cell.
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard && currentIndex().isValid())
        at = viewport()->mapToGlobal(visualRect(currentIndex()).center());
    showMenu(at);
    event->accept();
}

void DbGrid::sortByColumn(int column)
{
    const QString field = m_model->fieldAt(column);
    // The same column again: the other way round.
    const bool again = !field.isEmpty() && field.compare(m_sortField, Qt::CaseInsensitive) == 0;
    sortByColumn(column, again && !m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void DbGrid::sortByColumn(int column, Qt::SortOrder order)
{
    const QString field = m_model->fieldAt(column);
    const DataList *list = dataList();
    if (field.isEmpty() || (list && list->isOpen() && !list->canSortBy(field))) {
        showSortIndicator(); // a title that does not sort shows no arrow
        return;
    }
    applySort(field, order == Qt::DescendingOrder);
    emit layoutChanged();
}

void DbGrid::applySort(const QString &field, bool descending)
{
    if (DataList *list = dataList()) {
        try {
            list->setSortOrder(field, descending);
        } catch (const Error &e) {
            report(e.message());
        }
        m_sortField = list->sortField();
        m_sortDescending = list->isSortDescending();
    } else {
        m_sortField = field;
        m_sortDescending = descending;
    }
    showSortIndicator();
}

void DbGrid::showSortIndicator()
{
    // The list may have been given another order than the grid's (a list shared with code).
    if (const DataList *list = dataList()) {
        m_sortField = list->sortField();
        m_sortDescending = list->isSortDescending();
    }
    QHeaderView *header = horizontalHeader();
    const int column = columnOfField(m_sortField);
    header->setSortIndicatorShown(column >= 0);
    header->setSortIndicator(column, m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    if (m_frozenHeader)
        m_frozenHeader->update();
}

void DbGrid::keyboardSearch(const QString &search)
{
    DataList *list = dataList();
    if (search.isEmpty() || !list || !list->isOpen() || list->isEmpty() || m_model->columnCount() == 0)
        return;
    // Keys typed in quick succession make one text, found from the current row on; a new
    // text is looked for after it.
    const bool more = m_typedAt.isValid() && m_typedAt.elapsed() < QApplication::keyboardInputInterval();
    m_typed = more ? m_typed + search : search;
    m_typedAt.start();
    int column = columnOfField(m_sortField);
    const bool sorted = column >= 0;
    if (!sorted)
        column = currentIndex().isValid() ? currentIndex().column() : horizontalHeader()->logicalIndex(0);
    const int field = list->fieldIndex(m_model->fieldAt(column));
    if (field < 0)
        return;
    const QString typed = m_typed.toCaseFolded();
    const auto matches = [&](int row) { return list->displayText(row, field).toCaseFolded().startsWith(typed); };
    // The sorted column holds the texts in order: past a text that sorts after the typed one
    // (before it, descending) no further row of the rest can match.
    const auto beyond = [&](int row) {
        const int c = QString::compare(list->displayText(row, field).toCaseFolded().left(typed.size()), typed);
        return m_sortDescending ? c < 0 : c > 0;
    };
    const int current = qMax(0, list->currentRow());
    const int start = more ? current : current + 1;
    int found = -1;
    try {
        for (int row = start; found < 0; ++row) {
            if (row >= list->recordCount()) {
                if (!sorted || !list->canFetchMore())
                    break;
                list->fetchMore();
                if (row >= list->recordCount())
                    break;
            }
            if (matches(row))
                found = row;
            else if (sorted && beyond(row) && row > current)
                break;
        }
        for (int row = 0; found < 0 && row < qMin(start, list->recordCount()); ++row)
            if (matches(row))
                found = row;
    } catch (const Error &e) {
        report(e.message());
        return;
    }
    if (found >= 0)
        setCurrentIndex(m_model->index(found, column));
}

void DbGrid::keyPressEvent(QKeyEvent *event)
{
    // The view's own copy takes the current cell alone.
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DbGrid::copySelection()
{
    DataList *list = dataList();
    if (!list || !list->isOpen() || list->isEmpty())
        return;
    if (isWholeResultSelected())
        m_model->fetchAll(); // the rows read in are selected as they come
    // Whole rows are selected, though a row's hidden or moved columns may lie in other ranges.
    QSet<int> selected;
    for (const QItemSelectionRange &range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            selected.insert(row);
    QList<int> rows(selected.begin(), selected.end());
    std::sort(rows.begin(), rows.end());
    const QString text = rows.isEmpty() ? GridCellText(currentIndex()) : GridRowsText(*this, rows);
    if (!text.isEmpty() || !rows.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void DbGrid::clearFilter()
{
    DataList *list = dataList();
    if (!list || !list->isFiltered())
        return;
    try {
        list->setFiltered(false);
        list->setFilter(QString());
    } catch (const Error &e) {
        report(e.message());
    }
}

void DbGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    showActive(true);
}

void DbGrid::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    // A menu, a dialog or another program in front leaves it the grid the user works in, as
    // does an editor inside it.
    const Qt::FocusReason reason = event->reason();
    const QWidget *next = QApplication::focusWidget();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !(next && isAncestorOf(next)))
        showActive(false);
}

void DbGrid::showActive(bool on)
{
    if (m_active == on)
        return;
    m_active = on;
    QHeaderView *header = horizontalHeader();
    if (!on) {
        header->setPalette(QPalette()); // the window's colours again
    } else {
        // The titles' panel half-way to the selection colour: plainly marked, still readable.
        QPalette p = header->palette();
        const QColor plain = p.color(QPalette::Button);
        const QColor mark = palette().color(QPalette::Active, QPalette::Highlight);
        const QColor tint = QColor::fromRgbF((plain.redF() + mark.redF()) / 2, (plain.greenF() + mark.greenF()) / 2,
                                             (plain.blueF() + mark.blueF()) / 2);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            for (QPalette::ColorRole role : {QPalette::Button, QPalette::Window})
                p.setColor(group, role, tint);
        header->setPalette(p);
    }
    if (m_frozenHeader)
        m_frozenHeader->update();
}

void DbGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        holdSelectionColours(this);
    else if (event->type() == QEvent::FontChange && m_footer)
        applyColumnLayout(); // values fitted in the old font are measured again
}

int DbGrid::pinnedWidth() const
{
    return m_frozen.pinnedWidth(horizontalScrollBar()->value(), viewport()->width(), isRightToLeft());
}

void DbGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QList<GridCellColumn> shown;
    const QHeaderView *header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            shown.append({column, columnViewportPosition(column)});
    }
    const int pinned = pinnedWidth();
    if (pinned <= 0) {
        paintGridCells(*this, painter, event->region(), shown, option, m_hover);
        return;
    }
    // The columns that scroll under the frozen ones are not painted there first.
    const QRect frozenArea(0, 0, pinned, viewport()->height());
    const QRegion rest = event->region() - frozenArea;
    if (!rest.isEmpty())
        paintGridCells(*this, painter, rest, shown, option, m_hover);
    const QRegion frozen = event->region() & frozenArea;
    if (frozen.isEmpty())
        return;
    QList<GridCellColumn> frozenColumns;
    for (int column : m_frozen.shown())
        frozenColumns.append({column, m_frozen.left(column)});
    painter.setClipRegion(frozen);
    painter.fillRect(frozen.boundingRect(), viewport()->palette().brush(viewport()->backgroundRole()));
    paintGridCells(*this, painter, frozen, frozenColumns, option, m_hover);
}

QRect DbGrid::visualRect(const QModelIndex &index) const
{
    QRect rect = QTableView::visualRect(index);
    if (index.isValid() && m_frozen.isFrozen(index.column()) && pinnedWidth() > 0)
        rect.moveLeft(m_frozen.left(index.column()));
    return rect;
}

QModelIndex DbGrid::indexAt(const QPoint &point) const
{
    const int pinned = pinnedWidth();
    if (pinned > 0 && point.x() >= 0 && point.x() < pinned) {
        const int row = rowAt(point.y());
        const int column = row >= 0 ? m_frozen.columnAt(point.x()) : -1;
        return column >= 0 ? m_model->index(row, column) : QModelIndex();
    }
    return QTableView::indexAt(point);
}

QRegion DbGrid::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region = QTableView::visualRegionForSelection(selection);
    const int pinned = pinnedWidth();
    if (pinned <= 0)
        return region;
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || !m_frozen.isFrozen(range.left()))
            continue;
        const int top = rowViewportPosition(range.top());
        const int bottom = rowViewportPosition(range.bottom()) + rowHeight(range.bottom());
        region += QRect(0, top, pinned, bottom - top);
    }
    return region;
}

QItemSelectionModel::SelectionFlags DbGrid::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    const QItemSelectionModel::SelectionFlags flags = QTableView::selectionCommand(index, event);
    // With one row selected at a time, the current row is the selected one: Ctrl with a click
    // or a key (Ctrl+End on the row already current) never leaves it unselected.
    if (selectionMode() == SingleSelection && (flags & QItemSelectionModel::Deselect))
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return flags;
}

void DbGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0 && m_frozen.count() > 0) {
        // Moved sideways, the frozen columns were moved with the rest: they are drawn again
        // where they stay, as are their titles and the editors over them.
        viewport()->update();
        updateFrozenGeometry();
        updateEditorGeometries();
    }
}

bool DbGrid::viewportEvent(QEvent *event)
{
    // The cell under the mouse, for a style that marks it (the view tells hover events only then).
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverMove)
        m_hover = indexAt(static_cast<QHoverEvent *>(event)->position().toPoint());
    else if (event->type() == QEvent::HoverLeave)
        m_hover = QPersistentModelIndex();
    if (event->type() == QEvent::ToolTip) {
        // The whole text of a cell that cuts it; none over a cell that shows it all.
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = cutCellText(index);
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
        }
        return true;
    }
    return QTableView::viewportEvent(event);
}

void DbGrid::listCurrentChanged(int row)
{
    // A move the grid made itself (a click, a key) left the user's selection as it is.
    const bool gridMoved = m_syncing;
    const bool select = !m_multiSelect || (m_selectionFollowsList && !gridMoved);
    m_syncing = true;
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0) {
        selectionModel()->clearCurrentIndex();
        if (select)
            selectionModel()->clearSelection();
    } else {
        int column = currentIndex().isValid() ? currentIndex().column() : 0;
        while (column < m_model->columnCount() - 1 && isColumnHidden(column))
            ++column;
        const QModelIndex index = m_model->index(row, column);
        const auto flags = select ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                  : QItemSelectionModel::NoUpdate;
        // The first row of rows just read is shown from the top: the views lay the rows out
        // when they paint, not now (laying them out costs as much as reading a page).
        const bool top = m_freshRows && row == 0;
        m_quietCurrent = top;
        selectionModel()->setCurrentIndex(index, flags);
        m_quietCurrent = false;
        if (top)
            verticalScrollBar()->setValue(0);
        else
            scrollTo(index);
    }
    m_freshRows = false;
    m_syncing = gridMoved;
}

void DbGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (m_quietCurrent)
        viewport()->update();
    else
        QTableView::currentChanged(current, previous);
}

void DbGrid::gridCurrentChanged(const QModelIndex &current, const QModelIndex &)
{
    if (m_syncing || m_model->isChangingRows() || !current.isValid())
        return;
    DataList *list = dataList();
    if (!list || !list->isOpen() || current.row() == list->currentRow())
        return;
    m_syncing = true;
    try {
        list->moveTo(current.row());
    } catch (const Error &e) {
        report(e.message());
    }
    m_syncing = false;
    // Moving posts a row being edited, which the filter may hide: show where the list is.
    if (list->currentRow() != current.row())
        listCurrentChanged(list->currentRow());
}

void DbGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    if (m_geometriesPending)
        updateGeometries();
}

void DbGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
}

void DbGrid::updateGeometries()
{
    // Changing the margins below resizes the viewport, which asks for this again: that call
    // would put the base class's margins back, so it is left out.
    if (m_inGeometry)
        return;
    // Until the grid is shown its columns and rows change many times (columns set, list bound,
    // rows read) and nobody sees the headers and scroll bars: they are laid out once it is.
    if (!isVisible()) {
        m_geometriesPending = true;
        return;
    }
    m_geometriesPending = false;
    m_inGeometry = true;
    QTableView::updateGeometries();
    if (m_footerVisible) {
        // The base class gives the viewport the whole height below the header; the footer
        // takes a row of it, so the scroll range is counted again for the smaller viewport.
        QMargins margins = viewportMargins();
        margins.setBottom(footerHeight());
        if (margins != viewportMargins()) // setting them lays the children out again
            setViewportMargins(margins);
        // The vertical header scrolls the rows (also while hidden): it must be as tall as the
        // rows' area, or the last row is scrolled to the bottom of the old, taller one. Its
        // scrolled area counts, and a hidden header lays that out only once shown: sized here.
        const QRect vg = viewport()->geometry();
        QRect header = verticalHeader()->geometry();
        header.setTop(vg.top());
        header.setHeight(vg.height());
        verticalHeader()->setGeometry(header);
        if (verticalHeader()->isHidden()) {
            QWidget *rows = verticalHeader()->viewport();
            rows->resize(rows->width(), vg.height());
        }
        const int rowCount = verticalHeader()->count();
        const int available = viewport()->height();
        int fitting = 0;
        for (int height = 0, row = rowCount - 1; row >= 0; --row) {
            if (verticalHeader()->isSectionHidden(row))
                continue;
            height += rowHeight(row);
            if (height > available)
                break;
            ++fitting;
        }
        if (verticalScrollMode() == QAbstractItemView::ScrollPerItem) {
            verticalScrollBar()->setPageStep(qMax(1, fitting));
            verticalScrollBar()->setRange(0, rowCount - fitting);
        }
    }
    m_inGeometry = false;
    updateFrozenGeometry();
}

void DbGrid::updateFrozenGeometry()
{
    const QRect vp = viewport()->geometry();
    if (m_footer && m_footerVisible) {
        m_footer->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), footerHeight());
        m_footer->update();
    }
    // The frozen titles are drawn over the header only while the header's own have scrolled
    // away; made when first needed, as most grids are never scrolled sideways.
    const int pinned = pinnedWidth();
    if (pinned <= 0 || horizontalHeader()->isHidden()) {
        if (m_frozenHeader)
            m_frozenHeader->hide();
        return;
    }
    if (!m_frozenHeader) {
        m_frozenHeader = new FrozenHeader(this);
        m_frozenHeader->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_frozenHeader, &QWidget::customContextMenuRequested, this,
                [this](const QPoint &at) { showMenu(m_frozenHeader->mapToGlobal(at)); });
        m_frozenHeader->installEventFilter(this);
    }
    const QRect header = horizontalHeader()->geometry();
    m_frozenHeader->setGeometry(header.left(), header.top(), qMin(pinned, header.width()), header.height());
    m_frozenHeader->show();
    m_frozenHeader->raise();
    m_frozenHeader->update();
}

QModelIndex DbGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Ctrl+End goes to the list's last row, not to the last row read so far.
    if (cursorAction == MoveEnd && (modifiers & Qt::ControlModifier))
        m_model->fetchAll();
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    const int frozen = m_frozen.stayIn(viewport()->width()) ? frozenWidth() : 0;
    if (frozen > 0 && cursorAction == MoveLeft && current.column() >= m_frozen.count()) {
        const int left = visualRect(current).left();
        if (left < frozen)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - frozen);
    }
    return current;
}

void DbGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const bool frozenStay = m_frozen.stayIn(viewport()->width());
    if (frozenStay && index.isValid() && m_frozen.isFrozen(index.column())) {
        // A frozen cell is always in view sideways: only scroll up or down.
        const int sideways = horizontalScrollBar()->value();
        QTableView::scrollTo(index, hint);
        horizontalScrollBar()->setValue(sideways);
        return;
    }
    QTableView::scrollTo(index, hint);
    if (frozenStay && index.isValid()) {
        // Not under the frozen columns either.
        const int left = visualRect(index).left();
        if (left < frozenWidth())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (frozenWidth() - left));
    }
}

} // namespace plat
