/*
 * Puts a recorded shelf change into words, works out the rights its undo needs, and keeps the
 * changes newest first up to a fixed depth. description() names the goods through goodsNamed(),
 * and toolTip() builds on description(). rights() judges a check fix by the rows it holds and the
 * other kinds by kind alone.
 */
#include "undo_history.h"

namespace vorbel {
namespace {

// One goods by its code, several by the first code and their number.
QString goodsNamed(const QStringList &codes)
{
    // One code "G1" stays "G1"; G1, G2 and G3 become "G1等3种".
    if (codes.size() == 1)
        return codes.constFirst();
    if (codes.isEmpty())
        return QString();
    return QStringLiteral("%1等%2种").arg(codes.constFirst()).arg(codes.size());
}

} // namespace

int StoredRows::column(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList StoredRows::texts(const QString &name) const
{
    const int c = column(name);
    QStringList out;
    // An unknown column gives an empty list, not one blank per row.
    if (c < 0)
        return out;
    out.reserve(rows.size());
    for (const auto &row : rows)
        out << row.at(c).toString();
    return out;
}

QString UndoEntry::description() const
{
    switch (kind) {
    case Kind::AddGoods:
        return QStringLiteral("向货架%1增加商品%2").arg(shelfCode, goodsNamed(goodsCodes));
    case Kind::RemoveGoods:
        return QStringLiteral("从货架%1删除商品%2").arg(shelfCode, goodsNamed(goodsCodes));
    case Kind::RemoveAllGoods:
        return QStringLiteral("删除货架%1的所有商品").arg(shelfCode);
    case Kind::DeleteShelf:
        return QStringLiteral("删除货架%1").arg(shelfCode);
    case Kind::CheckFix:
        return QStringLiteral("按盘点结果修改货架%1").arg(shelfCode);
    }
    // Reached only by a value outside the enumeration.
    return QString();
}

QList<UndoEntry::Right> UndoEntry::rights() const
{
    switch (kind) {
    case Kind::AddGoods:
        return {Right::Add};
    case Kind::CheckFix: {
        QList<Right> needed;
        if (!goodsCodes.isEmpty() || !movedRows.isEmpty())
            needed << Right::Add;
        if (!goodsRows.isEmpty())
            needed << Right::Delete;
        return needed;
    }
    case Kind::RemoveGoods:
    case Kind::RemoveAllGoods:
    case Kind::DeleteShelf:
        break;
    }
    return {Right::Delete};
}

QString UndoEntry::toolTip() const
{
    return QStringLiteral("撤销：") + description();
}

// A depth of 0 or less becomes 1, so the newest change is kept.
UndoHistory::UndoHistory(int depth) : m_depth(qMax(1, depth)) {}

void UndoHistory::push(UndoEntry entry)
{
    m_entries.prepend(std::move(entry));
    // At depth 20 the 21st push drops the oldest entry.
    while (m_entries.size() > m_depth)
        m_entries.removeLast();
}

void UndoHistory::dropNewest()
{
    if (!m_entries.isEmpty())
        m_entries.removeFirst();
}

} // namespace vorbel
