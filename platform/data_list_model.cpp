/*
 * Presents a data list to Qt's views as a flat table. Cell values are read from the list on
 * demand, while the row count and column names are kept as the views last heard them and change
 * only between Qt's begin and end calls. The list signals a row change after making it, so each
 * handler compares the list's count with its own: a difference that fits the signal becomes an
 * insert or removal, anything else a full reset. Errors raised by the list are caught here, since
 * exceptions must not pass through Qt's event handling.
 */
#include "data_list_model.h"
#include "error.h"

namespace plat {

DataListModel::DataListModel(QObject *parent) : QAbstractTableModel(parent) {}

void DataListModel::setDataList(DataList *list)
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_list = list;
    if (list) {
        // By the time destroyed is emitted Qt has cleared the QPointer, so the reset finds no list
        // and the views drop to zero rows.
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
    // Raised before the begin call, because views already react to the signals sent from there; a
    // counter, so nested changes keep isChangingRows() true until the outermost ends.
    ++m_changingRows;
    beginResetModel();
    m_rows = m_list ? m_list->recordCount() : 0;
    m_shown = shownFields();
    endResetModel();
    --m_changingRows;
}

void DataListModel::rowAppended(int row)
{
    // With 10 rows known, only row 10 and a list count of 11 pass; a count of 12 means another
    // change came in between, and a single insert would leave the views one row short.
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
    // `first` may lie before the end, as fetched rows go in ahead of appended ones: with 256 read
    // and 1 appended, a page of 512 takes rows 256 to 767 and the count goes from 257 to 769.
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
        // The new rows are not inserted here; they arrive through rowsInserted, handled by
        // rowsFetched().
        m_list->fetchMore();
    } catch (const Error &e) {
        if (m_report)
            m_report(e.message());
    }
}

void DataListModel::fetchAll()
{
    if (!m_list || !m_list->canFetchMore())
        return;
    try {
        m_list->fetchAll();
    } catch (const Error &e) {
        if (m_report)
            m_report(e.message());
    }
}

void DataListModel::rowRemoved(int row)
{
    // `row` is numbered as before the removal, so the old count bounds it.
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
    // Checked against the list's live count, which may already be smaller than m_rows when a view
    // asks before the removal is signalled.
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
    // Titles go by position and may be fewer than the fields; a missing or empty one falls back to
    // the field's name.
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
        // setFieldValue() writes to the current row, so the list must move first; that posts a row
        // being edited elsewhere, and a failure there also ends in the report below.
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

} // namespace plat
