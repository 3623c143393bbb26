/*
 * Feeds one group of a shelf check to Qt's views as a table whose columns depend on the group.
 * Cell texts are read from the check when a view asks for them; the model itself holds just the
 * row count. That count is taken from the check at construction, then moved by the check's insert
 * and remove signals, or read anew on a reset. Signals for another group are dropped, so several
 * models can follow one check.
 */
#include "check_group_model.h"

namespace vorbel {
namespace {

struct Column {
    const char *field;
    const char *title;
};

// Goods by their code, name, bar code and specs; those found out of place with the
// shelves that hold them; unknown codes as scanned.
const QList<Column> &columnsOf(CheckGroup group)
{
    // The order here is the order of the columns. Each field of the two goods lists needs its
    // branch in goodsText(), which gives an empty text for a field it does not know.
    static const QList<Column> goods{{"InCode", "商品编码"}, {"fname", "商品名称"}, {"barcode", "商品条码"}, {"specs", "规格"}};
    static const QList<Column> foreign{{"InCode", "商品编码"}, {"fname", "商品名称"}, {"barcode", "商品条码"}, {"Shelves", "所在货架"}};
    static const QList<Column> unknown{{"Scanned", "扫描的条码"}, {"ScanTime", "扫描时间"}};
    switch (group) {
    case CheckGroup::Checked:
    case CheckGroup::Missing: return goods;
    case CheckGroup::Foreign: return foreign;
    case CheckGroup::Unknown: break;
    }
    return unknown;
}

} // namespace

CheckGroupModel::CheckGroupModel(ShelfCheck *check, CheckGroup group, QObject *parent)
    : QAbstractTableModel(parent), m_check(check), m_group(group)
{
    // From here on the count changes with the check's signals alone, so a change made without a
    // signal would leave the views with a wrong number of rows.
    m_rows = check->count(group);
    connect(check, &ShelfCheck::rowInserted, this, &CheckGroupModel::inserted);
    connect(check, &ShelfCheck::rowRemoved, this, &CheckGroupModel::removed);
    connect(check, &ShelfCheck::groupsReset, this, &CheckGroupModel::reset);
}

QStringList CheckGroupModel::fields() const
{
    QStringList out;
    for (const Column &c : columnsOf(m_group))
        out << QLatin1String(c.field);
    return out;
}

QString CheckGroupModel::goodsText(const CheckGoods &goods, const QString &field)
{
    if (field == QLatin1String("InCode"))
        return goods.inCode;
    if (field == QLatin1String("fname"))
        return goods.fname;
    if (field == QLatin1String("barcode"))
        return goods.barcode;
    if (field == QLatin1String("specs"))
        return goods.specs;
    if (field == QLatin1String("Shelves"))
        return goods.shelves.isEmpty() ? QStringLiteral("未分配") : goods.shelves.join(QStringLiteral("、"));
    return QString();
}

int CheckGroupModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and a cell has no rows below it.
    return parent.isValid() ? 0 : m_rows;
}

int CheckGroupModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columnsOf(m_group).size());
}

QVariant CheckGroupModel::data(const QModelIndex &index, int role) const
{
    // m_check turns null when the check is destroyed, while m_rows still holds the last count;
    // cells are then empty.
    if (!m_check || !index.isValid() || index.row() >= m_rows || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QVariant();
    const QString field = QLatin1String(columnsOf(m_group).at(index.column()).field);
    if (m_group == CheckGroup::Unknown) {
        const CheckScan &scan = m_check->unknownAt(index.row());
        return field == QLatin1String("Scanned") ? scan.code : scan.at.toString(QStringLiteral("HH:mm:ss"));
    }
    return goodsText(m_check->goodsAt(m_group, index.row()), field);
}

QVariant CheckGroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    return QString::fromUtf8(columnsOf(m_group).at(section).title);
}

void CheckGroupModel::inserted(CheckGroup group, int row)
{
    if (group != m_group)
        return;
    // Qt needs the count to change between the begin and end calls, so that a view sees the old
    // number before and the new one after.
    beginInsertRows(QModelIndex(), row, row);
    ++m_rows;
    endInsertRows();
}

void CheckGroupModel::removed(CheckGroup group, int row)
{
    if (group != m_group)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    --m_rows;
    endRemoveRows();
}

void CheckGroupModel::reset()
{
    beginResetModel();
    m_rows = m_check ? m_check->count(m_group) : 0;
    endResetModel();
}

} // namespace vorbel
