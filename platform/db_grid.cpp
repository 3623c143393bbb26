#include "db_grid.h"
#include "error.h"

#include <QAction>
#include <QHeaderView>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QApplication>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstdio>

namespace plat {

// ---- DataListModel ----

DataListModel::DataListModel(QObject *parent) : QAbstractTableModel(parent) {}

void DataListModel::setDataList(DataList *list)
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_list = list;
    if (list) {
        m_connections << connect(list, &DataList::rowsReset, this, &DataListModel::resetFromList)
                      << connect(list, &DataList::rowAppended, this, &DataListModel::rowAppended)
                      << connect(list, &DataList::rowsInserted, this, &DataListModel::rowsFetched)
                      << connect(list, &DataList::rowRemoved, this, &DataListModel::rowRemoved)
                      << connect(list, &DataList::rowChanged, this, &DataListModel::rowChanged)
                      << connect(list, &QObject::destroyed, this, &DataListModel::resetFromList);
    }
    resetFromList();
}

void DataListModel::setColumns(const QStringList &fields, const QStringList &titles)
{
    m_fields = fields;
    m_titles = titles;
    resetFromList();
}

QStringList DataListModel::shownFields() const
{
    if (!m_fields.isEmpty())
        return m_fields;
    return m_list ? m_list->fieldNames() : QStringList();
}

QString DataListModel::fieldAt(int column) const
{
    return column >= 0 && column < m_shown.size() ? m_shown.at(column) : QString();
}

void DataListModel::resetFromList()
{
    ++m_changingRows;
    beginResetModel();
    m_rows = m_list ? m_list->recordCount() : 0;
    m_shown = shownFields();
    endResetModel();
    --m_changingRows;
}

void DataListModel::rowAppended(int row)
{
    if (!m_list || row != m_rows || m_list->recordCount() != m_rows + 1) {
        resetFromList();
        return;
    }
    ++m_changingRows;
    beginInsertRows(QModelIndex(), row, row);
    ++m_rows;
    endInsertRows();
    --m_changingRows;
}

void DataListModel::rowsFetched(int first, int count)
{
    if (!m_list || count <= 0 || first < 0 || first > m_rows || m_list->recordCount() != m_rows + count) {
        resetFromList();
        return;
    }
    ++m_changingRows;
    beginInsertRows(QModelIndex(), first, first + count - 1);
    m_rows += count;
    endInsertRows();
    --m_changingRows;
}

bool DataListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_list && m_list->canFetchMore();
}

void DataListModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_list || !m_list->canFetchMore())
        return;
    try {
        m_list->fetchMore();
    } catch (const Error &e) {
        if (m_report)
            m_report(e.message());
    }
}

void DataListModel::rowRemoved(int row)
{
    if (!m_list || row < 0 || row >= m_rows || m_list->recordCount() != m_rows - 1) {
        resetFromList();
        return;
    }
    ++m_changingRows;
    beginRemoveRows(QModelIndex(), row, row);
    --m_rows;
    endRemoveRows();
    --m_changingRows;
}

void DataListModel::rowChanged(int row)
{
    if (!m_list || m_list->recordCount() != m_rows) {
        resetFromList();
        return;
    }
    if (m_rows == 0 || m_shown.isEmpty())
        return;
    const int last = int(m_shown.size()) - 1;
    if (row < 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, last));
    else if (row < m_rows)
        emit dataChanged(index(row, 0), index(row, last));
}

int DataListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant DataListModel::data(const QModelIndex &index, int role) const
{
    // A view asks for many roles a cell; only these are served, so the others cost no look-up.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole)
        return QVariant();
    if (!m_list || !index.isValid() || index.row() >= m_list->recordCount() || index.column() >= m_shown.size())
        return QVariant();
    const QString &field = m_shown.at(index.column());
    const int f = m_list->fieldIndex(field);
    if (f < 0)
        return QVariant();
    try {
        switch (role) {
        case Qt::DisplayRole:
            return m_list->displayText(index.row(), f);
        case Qt::EditRole:
            return m_list->fieldValue(index.row(), f);
        case Qt::TextAlignmentRole:
            if (m_list->fieldDef(f).kind == FieldKind::Number)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return QVariant();
        }
    } catch (const Error &) {
        // Only while the list's calculated-fields handler runs are its rows numbered otherwise;
        // the view asks again once it has finished.
        return QVariant();
    }
}

QVariant DataListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_shown.size())
        return QVariant();
    if (section < m_titles.size() && !m_titles.at(section).isEmpty())
        return m_titles.at(section);
    return m_shown.at(section);
}

Qt::ItemFlags DataListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!m_readOnly && m_list && m_list->isOpen()) {
        const int field = m_list->fieldIndex(fieldAt(index.column()));
        if (field >= 0 && !m_list->fieldDef(field).calculated)
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool DataListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !m_list || !index.isValid() || m_readOnly)
        return false;
    try {
        if (m_list->currentRow() != index.row())
            m_list->moveTo(index.row());
        m_list->setFieldValue(fieldAt(index.column()), value);
        return true;
    } catch (const Error &e) {
        if (m_report)
            m_report(e.message());
        return false;
    }
}

// ---- DbGrid ----

namespace {

// The footer row: a strip in the footer colour below the rows, with the column lines.
class FooterStrip : public QWidget {
public:
    FooterStrip(DbGrid *grid) : QWidget(grid), m_grid(grid)
    {
        setAccessibleName(QStringLiteral("表尾"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor colour = m_grid->footerColor().isValid() ? m_grid->footerColor()
                                                              : palette().color(QPalette::Button);
        p.fillRect(rect(), colour);
        p.setPen(palette().color(QPalette::Mid));
        const QHeaderView *header = m_grid->horizontalHeader();
        const int frozen = m_grid->frozenColumns();
        int frozenRight = 0;
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            if (c < frozen) {
                frozenRight += header->sectionSize(c);
                continue;
            }
            const int x = header->sectionViewportPosition(c) + header->sectionSize(c) - 1;
            if (x >= frozenRight)
                p.drawLine(x, 0, x, height());
        }
        if (frozen > 0) {
            p.fillRect(0, 0, frozenRight, height(), colour);
            int x = 0;
            for (int c = 0; c < frozen && c < header->count(); ++c) {
                if (header->isSectionHidden(c))
                    continue;
                x += header->sectionSize(c);
                p.drawLine(x - 1, 0, x - 1, height());
            }
        }
        p.drawLine(0, 0, width(), 0);
    }

private:
    DbGrid *m_grid;
};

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

// A tool tip with the whole text of a cell that cuts it; none over a cell that shows it all.
bool showCellToolTip(const DbGrid *grid, QTableView *view, QEvent *event)
{
    auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = view->indexAt(help->pos());
    const QString text = grid->cutCellText(view, index);
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(help->globalPos(), text, view->viewport(), view->visualRect(index));
    return true;
}

// The rows read when a column is fitted to its values: enough for every screenful a user
// looks at, bounded for very long lists.
constexpr int kFitRows = 500;

// Draws a cell's panel as the style does and its one line of text itself: the style's own way
// lays the text out three times a cell (its size, its elision, its drawing).
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (opt.features & (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator)
            || opt.text.contains(QLatin1Char('\n'))) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        const QString text = opt.text;
        opt.text.clear();
        // A plain cell has no panel: the view has filled its background already.
        const bool plain = !(opt.state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver))
                           && opt.backgroundBrush.style() == Qt::NoBrush;
        if (!plain)
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        if (text.isEmpty())
            return;
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect room = opt.rect.adjusted(margin, 0, -margin, 0);
        // Most values fit with room to spare, and eliding lays the text out once more: only a
        // value that may not fit is elided (kerning can widen a text by a pixel or so).
        const bool fits = m_widths.width(opt.font, text) + 2 <= room.width();
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                                 : QPalette::Inactive;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                       : QPalette::Text));
        painter->setClipRect(room, Qt::IntersectClip);
        painter->drawText(room, int(opt.displayAlignment) | Qt::TextSingleLine,
                          fits ? text : opt.fontMetrics.elidedText(text, opt.textElideMode, room.width()));
        painter->restore();
    }

private:
    mutable TextWidths m_widths;
};

// The titles of the frozen columns while the grid is scrolled sideways: the header's own copies
// of them have scrolled away, so they are drawn again in place, and their right edges widen
// and narrow them as the header's would. A plain widget over the left of the header: a second
// view for a few columns costs more than all the rest of a grid when a window opens.
class FrozenHeader : public QWidget {
public:
    FrozenHeader(DbGrid *grid) : QWidget(grid), m_grid(grid)
    {
        setMouseTracking(true);
        setAccessibleName(QStringLiteral("固定列"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QHeaderView *header = m_grid->horizontalHeader();
        QPainter p(this);
        p.setFont(header->font());
        // paintSection is the header's own drawing of a section, so these look as its others do.
        using Paint = void (QHeaderView::*)(QPainter *, const QRect &, int) const;
        const Paint paintSection = &Access::paintSection;
        for (int c = 0; c < m_grid->frozenColumns() && c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QRect rect(header->sectionPosition(c), 0, header->sectionSize(c), height());
            p.save();
            (header->*paintSection)(&p, rect, c);
            p.restore();
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_resizing = event->button() == Qt::LeftButton ? edgeAt(event->position().toPoint().x()) : -1;
        if (m_resizing >= 0) {
            m_from = event->position().toPoint().x();
            m_width = m_grid->columnWidth(m_resizing);
        }
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        const int x = event->position().toPoint().x();
        if (m_resizing >= 0 && (event->buttons() & Qt::LeftButton)) {
            QHeaderView *header = m_grid->horizontalHeader();
            header->resizeSection(m_resizing, qMax(header->minimumSectionSize(), m_width + x - m_from));
            return;
        }
        if (edgeAt(x) >= 0)
            setCursor(Qt::SplitHCursor);
        else
            unsetCursor();
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_resizing = -1; }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        // As on the header: a double click on an edge fits the column to its contents.
        const int column = event->button() == Qt::LeftButton ? edgeAt(event->position().toPoint().x()) : -1;
        if (column >= 0)
            m_grid->resizeColumnToContents(column);
    }

private:
    struct Access : QHeaderView {
        using QHeaderView::paintSection;
    };
    // The frozen column whose right edge is under x, or -1.
    int edgeAt(int x) const
    {
        const QHeaderView *header = m_grid->horizontalHeader();
        const int grip = header->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, header);
        for (int c = 0; c < m_grid->frozenColumns() && c < header->count(); ++c) {
            if (header->isSectionHidden(c) || header->sectionResizeMode(c) != QHeaderView::Interactive)
                continue;
            const int right = header->sectionPosition(c) + header->sectionSize(c);
            if (x >= right - grip && x <= right + grip)
                return c;
        }
        return -1;
    }

    DbGrid *m_grid;
    int m_resizing = -1;
    int m_from = 0;
    int m_width = 0;
};

} // namespace

DbGrid::DbGrid(QWidget *parent) : QTableView(parent)
{
    m_model = new DataListModel(this);
    m_model->setErrorReporter([this](const QString &message) { report(message); });
    setModel(m_model);
    setItemDelegate(new CellDelegate(this));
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

    m_footer = new FooterStrip(this);
    m_footer->hide();

    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (m_userSizing && !m_applying)
            userResized(column, size);
        if (column < m_frozenCount)
            viewport()->update(); // the frozen columns are drawn in place of the others
        updateFrozenGeometry();
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &DbGrid::sectionMoved);
    // Which resizes are the user's: those while a header is pressed (a drag, a double click).
    horizontalHeader()->viewport()->installEventFilter(this);
    // The headers' menu leads back to the designed columns.
    m_resetAction = new QAction(QStringLiteral("恢复默认列(&D)"), this);
    m_resetAction->setObjectName(QStringLiteral("actDefaultColumns"));
    connect(m_resetAction, &QAction::triggered, this, &DbGrid::resetLayout);
    horizontalHeader()->setContextMenuPolicy(Qt::ActionsContextMenu);
    horizontalHeader()->addAction(m_resetAction);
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
    m_hidden = designedHidden();
    m_userWidths.clear();
    m_order.clear();
    applyColumns();
}

void DbGrid::setColumnFitsValues(const QString &field, bool on)
{
    for (DbGridColumn &c : m_columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            c.fitValues = on;
    applyColumnLayout();
}

void DbGrid::addColumn(const QString &field, const QString &title, int width)
{
    m_columns.append(DbGridColumn{field, title, width});
    applyColumns();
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
    // The room a cell's text has: the style's margin on each side and the grid line.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
    const DataList *list = m_model->dataList();
    const int field = list ? list->fieldIndex(m_model->fieldAt(column)) : -1;
    const int rows = field < 0 ? 0 : std::min({m_model->rowCount(), list->recordCount(), kFitRows});
    int widest = 0;
    try {
        for (int r = 0; r < rows; ++r)
            widest = qMax(widest, m_widths.width(font(), list->displayText(r, field)));
    } catch (const Error &) {
        return 0; // as a cell: while the calculated-fields handler runs, rows are numbered otherwise
    }
    return widest > 0 ? widest + margin : 0;
}

void DbGrid::applyColumnLayout()
{
    // The header forgets its sizes and order whenever the rows are replaced: they are laid out
    // anew from the design and the user's layout.
    m_applying = true;
    const int count = m_model->columnCount();
    for (int c = 0; c < count; ++c) {
        const QString field = m_model->fieldAt(c).toLower();
        int width = m_userWidths.value(field, 0);
        if (width <= 0) {
            width = designedWidth(c);
            if (c < m_columns.size() && m_columns.at(c).fitValues)
                width = qMax(width, widestValue(c));
        }
        setColumnWidth(c, width);
        setColumnHidden(c, m_hidden.contains(c));
    }
    // The order: the frozen columns, then the user's order, then the rest as designed.
    QList<int> order;
    for (int c = 0; c < qMin(m_frozenCount, count); ++c)
        order << c;
    for (const QString &field : std::as_const(m_order)) {
        int c = 0;
        while (c < count && m_model->fieldAt(c).compare(field, Qt::CaseInsensitive) != 0)
            ++c;
        if (c < count && !order.contains(c))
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

void DbGrid::setColumnVisible(int column, bool visible)
{
    if (visible)
        m_hidden.remove(column);
    else
        m_hidden.insert(column);
    applyColumnLayout();
    emit layoutChanged();
}

void DbGrid::userResized(int column, int size)
{
    const QString field = m_model->fieldAt(column).toLower();
    if (field.isEmpty() || m_userWidths.value(field) == size)
        return;
    // The last column takes whatever width is left over: that is no width of the user's.
    QHeaderView *header = horizontalHeader();
    int last = header->count() - 1;
    while (last >= 0 && header->isSectionHidden(header->logicalIndex(last)))
        --last;
    if (last >= 0 && header->logicalIndex(last) == column)
        return;
    m_userWidths.insert(field, size);
    emit layoutChanged();
}

void DbGrid::sectionMoved(int logical, int oldVisual, int newVisual)
{
    if (m_applying)
        return;
    QHeaderView *header = horizontalHeader();
    if (logical < m_frozenCount || newVisual < m_frozenCount) {
        // The frozen columns stay in front, in their order.
        m_applying = true;
        header->moveSection(newVisual, oldVisual);
        m_applying = false;
        return;
    }
    m_order.clear();
    for (int v = 0; v < header->count(); ++v)
        m_order << m_model->fieldAt(header->logicalIndex(v)).toLower();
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

QString DbGrid::cutCellText(const QTableView *view, const QModelIndex &index) const
{
    if (!view || !index.isValid())
        return QString();
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return QString();
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int room = view->visualRect(index).width() - 2 * margin;
    return view->fontMetrics().horizontalAdvance(text) > room ? text : QString();
}

QString DbGrid::filterInWords() const
{
    const DataList *list = dataList();
    if (!list || !list->isFiltered() || list->filter().trimmed().isEmpty())
        return QString();
    try {
        return FilterExpression::parse(list->filter()).inWords([this](const QString &field) {
            for (int c = 0; c < m_model->columnCount(); ++c)
                if (m_model->fieldAt(c).compare(field, Qt::CaseInsensitive) == 0)
                    return m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            return field;
        });
    } catch (const Error &) {
        return QString(); // a list holds only filters that parse
    }
}

QString DbGrid::saveLayout() const
{
    QJsonArray columns;
    const QHeaderView *header = horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        const QString field = m_model->fieldAt(c);
        columns.append(QJsonObject{{QStringLiteral("field"), field},
                                   {QStringLiteral("width"), m_userWidths.value(field.toLower(), 0)},
                                   {QStringLiteral("hidden"), m_hidden.contains(c)}});
    }
    return QString::fromUtf8(QJsonDocument(columns).toJson(QJsonDocument::Compact));
}

bool DbGrid::restoreLayout(const QString &layout)
{
    const QJsonDocument document = QJsonDocument::fromJson(layout.toUtf8());
    if (!document.isArray())
        return false;
    QHash<QString, int> widths;
    QStringList order;
    QSet<int> hidden;
    const int count = m_model->columnCount();
    for (const QJsonValue &value : document.array()) {
        const QJsonObject o = value.toObject();
        const QString field = o.value(QStringLiteral("field")).toString();
        int c = 0;
        while (c < count && m_model->fieldAt(c).compare(field, Qt::CaseInsensitive) != 0)
            ++c;
        if (field.isEmpty() || c >= count)
            continue;
        order << field.toLower();
        const int width = o.value(QStringLiteral("width")).toInt(0);
        if (width > 0)
            widths.insert(field.toLower(), qBound(8, width, 2000));
        if (o.value(QStringLiteral("hidden")).toBool(false))
            hidden.insert(c);
    }
    if (order.isEmpty())
        return false;
    if (hidden.size() >= count)
        hidden.clear(); // a layout that hides everything would leave an empty grid
    m_userWidths = widths;
    m_order = order;
    m_hidden = hidden;
    applyColumnLayout();
    return true;
}

void DbGrid::resetLayout()
{
    m_userWidths.clear();
    m_order.clear();
    m_hidden = designedHidden();
    applyColumnLayout();
    emit layoutChanged();
}

QSet<int> DbGrid::designedHidden() const
{
    QSet<int> hidden;
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).hidden)
            hidden.insert(c);
    return hidden;
}

void DbGrid::setDefaultColumnWidth(int width)
{
    m_defaultWidth = width;
    horizontalHeader()->setDefaultSectionSize(width);
    applyColumnLayout();
}

void DbGrid::setFrozenColumns(int count)
{
    m_frozenCount = qMax(0, count);
    applyColumnLayout();
}

int DbGrid::frozenWidth() const
{
    int width = 0;
    for (int c = 0; c < m_frozenCount && c < m_model->columnCount(); ++c)
        if (!isColumnHidden(c))
            width += columnWidth(c);
    return width;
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
    // Unscrolled, the frozen columns are where the grid draws them anyway.
    if (m_frozenCount == 0 || horizontalScrollBar()->value() == 0 || isRightToLeft())
        return 0;
    return qMin(frozenWidth(), viewport()->width());
}

int DbGrid::pinnedPosition(int column) const
{
    // The frozen columns lead the header's order: where they begin unscrolled is where they stay.
    return horizontalHeader()->sectionPosition(column);
}

void DbGrid::paintEvent(QPaintEvent *event)
{
    const int pinned = pinnedWidth();
    if (pinned <= 0) {
        QTableView::paintEvent(event);
        return;
    }
    // The columns that scroll under the frozen ones are not painted there first.
    const QRect frozenArea(0, 0, pinned, viewport()->height());
    const QRegion rest = event->region() - frozenArea;
    if (!rest.isEmpty()) {
        QPaintEvent under(rest);
        QTableView::paintEvent(&under);
    }
    const QRegion frozen = event->region() & frozenArea;
    if (!frozen.isEmpty())
        paintFrozenColumns(frozen);
}

void DbGrid::paintFrozenColumns(const QRegion &region)
{
    // Drawn as the table view draws its cells: the same option, delegate and grid lines.
    QPainter painter(viewport());
    painter.setClipRegion(region);
    const QRect area = region.boundingRect();
    painter.fillRect(area, viewport()->palette().brush(viewport()->backgroundRole()));
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int gridSize = showGrid() ? 1 : 0;
    const QHeaderView *rows = verticalHeader();
    const int last = rows->count() - 1;
    if (last < 0 || m_model->columnCount() == 0)
        return;
    int top = rows->visualIndexAt(area.top());
    int bottom = rows->visualIndexAt(area.bottom());
    if (top < 0)
        return;
    if (bottom < 0)
        bottom = last;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    QList<int> columns;
    for (int c = 0; c < m_frozenCount && c < m_model->columnCount(); ++c)
        if (!isColumnHidden(c))
            columns << c;
    for (int visual = top; visual <= bottom; ++visual) {
        const int row = rows->logicalIndex(visual);
        if (rows->isSectionHidden(row))
            continue;
        const int y = rowViewportPosition(row);
        const int height = rowHeight(row) - gridSize;
        for (int c : std::as_const(columns)) {
            const QModelIndex index = m_model->index(row, c);
            QStyleOptionViewItem cell = option;
            cell.rect = QRect(pinnedPosition(c), y, columnWidth(c) - gridSize, height);
            if (alternatingRowColors()) {
                if (visual & 1)
                    cell.features |= QStyleOptionViewItem::Alternate;
                else
                    cell.features &= ~QStyleOptionViewItem::Alternate;
            }
            if (selectionModel()->isSelected(index))
                cell.state |= QStyle::State_Selected;
            if (cell.state & QStyle::State_Enabled) {
                if (m_model->flags(index) & Qt::ItemIsEnabled) {
                    cell.palette.setCurrentColorGroup(QPalette::Normal);
                } else {
                    cell.state &= ~QStyle::State_Enabled;
                    cell.palette.setCurrentColorGroup(QPalette::Disabled);
                }
            }
            if (focus && index == current)
                cell.state |= QStyle::State_HasFocus;
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, &painter, this);
            itemDelegateForIndex(index)->paint(&painter, cell, index);
        }
    }
    if (!showGrid())
        return;
    const int gridHint = style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this);
    painter.setPen(QPen(QColor::fromRgba(static_cast<QRgb>(gridHint)), 1, gridStyle()));
    for (int visual = top; visual <= bottom; ++visual) {
        const int row = rows->logicalIndex(visual);
        if (rows->isSectionHidden(row))
            continue;
        const int y = rowViewportPosition(row) + rowHeight(row) - gridSize;
        painter.drawLine(QLineF(area.left(), y, area.right(), y).translated(0.5, 0.5));
    }
    // The column lines end with the last row, as the table view's do.
    const int linesEnd = qMin(area.bottom(), rows->length() - verticalOffset() - 1);
    for (int c : std::as_const(columns)) {
        const int x = pinnedPosition(c) + columnWidth(c) - gridSize;
        painter.drawLine(QLineF(x, area.top(), x, linesEnd).translated(0.5, 0.5));
    }
}

QRect DbGrid::visualRect(const QModelIndex &index) const
{
    QRect rect = QTableView::visualRect(index);
    if (index.isValid() && index.column() < m_frozenCount && pinnedWidth() > 0)
        rect.moveLeft(pinnedPosition(index.column()));
    return rect;
}

QModelIndex DbGrid::indexAt(const QPoint &point) const
{
    const int pinned = pinnedWidth();
    if (pinned > 0 && point.x() >= 0 && point.x() < pinned) {
        const int row = rowAt(point.y());
        for (int c = 0; row >= 0 && c < m_frozenCount && c < m_model->columnCount(); ++c) {
            if (isColumnHidden(c))
                continue;
            const int left = pinnedPosition(c);
            if (point.x() >= left && point.x() < left + columnWidth(c))
                return m_model->index(row, c);
        }
        return QModelIndex();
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
        if (!range.isValid() || range.left() >= m_frozenCount)
            continue;
        const int top = rowViewportPosition(range.top());
        const int bottom = rowViewportPosition(range.bottom()) + rowHeight(range.bottom());
        region += QRect(0, top, pinned, bottom - top);
    }
    return region;
}

void DbGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0 && m_frozenCount > 0) {
        // Moved sideways, the frozen columns were moved with the rest: they are drawn again
        // where they stay, as are their titles and the editors over them.
        viewport()->update();
        updateFrozenGeometry();
        updateEditorGeometries();
    }
}

bool DbGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip)
        return showCellToolTip(this, this, event);
    return QTableView::viewportEvent(event);
}

void DbGrid::listCurrentChanged(int row)
{
    m_syncing = true;
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0) {
        selectionModel()->clearCurrentIndex();
        if (!m_multiSelect)
            selectionModel()->clearSelection();
    } else {
        int column = currentIndex().isValid() ? currentIndex().column() : 0;
        while (column < m_model->columnCount() - 1 && isColumnHidden(column))
            ++column;
        const QModelIndex index = m_model->index(row, column);
        const auto flags = m_multiSelect ? QItemSelectionModel::NoUpdate
                                         : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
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
    m_syncing = false;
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
        // rows' area, or the last row is scrolled to the bottom of the old, taller one.
        const QRect vg = viewport()->geometry();
        QRect header = verticalHeader()->geometry();
        header.setTop(vg.top());
        header.setHeight(vg.height());
        verticalHeader()->setGeometry(header);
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
        m_frozenHeader->setContextMenuPolicy(Qt::ActionsContextMenu);
        m_frozenHeader->addAction(m_resetAction);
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
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    if (m_frozenCount > 0 && cursorAction == MoveLeft && current.column() >= m_frozenCount) {
        const int left = visualRect(current).left();
        if (left < frozenWidth())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - frozenWidth());
    }
    return current;
}

void DbGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (m_frozenCount > 0 && index.isValid() && index.column() < m_frozenCount) {
        // A frozen cell is always in view sideways: only scroll up or down.
        const int sideways = horizontalScrollBar()->value();
        QTableView::scrollTo(index, hint);
        horizontalScrollBar()->setValue(sideways);
        return;
    }
    QTableView::scrollTo(index, hint);
    if (m_frozenCount > 0 && index.isValid()) {
        const int left = visualRect(index).left();
        if (left < frozenWidth())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (frozenWidth() - left));
    }
}

} // namespace plat
