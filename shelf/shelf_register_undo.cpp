// The register's undo: each recorded change is undone in one transaction, after a test that
// the rows it concerns are as the change left them.

#include "shelf_register.h"

#include "common/operation_refused.h"
#include "row_statements.h"

#include "host_link/library_connection.h"
#include "platform/code_key.h"
#include "platform/error.h"

#include <QHash>

namespace vorbel {
namespace {

using plat::codeKey;

// The goods rows of a list of codes ("%1"), with what the change wrote: its quantity.
const QString kWrittenRows = QStringLiteral("select InCode, Qty from shelfspdz where ShelfCode=:ShelfCode and InCode in (%1) ");
// The rows an add wrote: none of them has a quantity.
const QString kDeleteWritten =
    QStringLiteral("delete from shelfspdz where ShelfCode=:ShelfCode and Qty is null and InCode in (%1) ");

// Codes for a message: the first few, and how many there are in all.
QString named(const QStringList &codes)
{
    constexpr int kShown = 5;
    if (codes.size() <= kShown)
        return codes.join(QStringLiteral("、"));
    return QStringLiteral("%1等%2种").arg(codes.mid(0, kShown).join(QStringLiteral("、"))).arg(codes.size());
}

OperationRefused refusal(const UndoEntry &entry, const QString &what)
{
    return OperationRefused(QStringLiteral("不能撤销“%1”，此后数据已被修改：%2").arg(entry.description(), what));
}

} // namespace

void ShelfRegister::undoLast()
{
    if (m_undo.isEmpty())
        return;
    const UndoEntry entry = m_undo.newest();
    try {
        // A row written by another workstation at the same moment (a key taken) is told as a
        // change since, the server's text under it; the next try then names it.
        inTransaction([&] { runUndo(entry); }, [&] { showUndone(entry, true); },
                      QStringLiteral("不能撤销“%1”，此后数据已被修改。").arg(entry.description()));
    } catch (const OperationRefused &) {
        // The data changed since: this change can no longer be undone.
        m_undo.dropNewest();
        emit undoChanged();
        throw;
    }
    m_undo.dropNewest();
    emit undoChanged();
    showUndone(entry, false);
    emit undone(entry.description());
}

void ShelfRegister::runUndo(const UndoEntry &entry)
{
    switch (entry.kind) {
    case UndoEntry::Kind::AddGoods:
        undoAddGoods(entry);
        break;
    case UndoEntry::Kind::RemoveGoods:
    case UndoEntry::Kind::RemoveAllGoods:
        restoreGoods(entry);
        break;
    case UndoEntry::Kind::DeleteShelf:
        restoreShelf(entry);
        break;
    }
}

void ShelfRegister::undoAddGoods(const UndoEntry &entry)
{
    const rowsql::Params shelf{{QStringLiteral("ShelfCode"), entry.shelfCode}};
    // Every row the add wrote must still be there as written.
    const StoredRows held = rowsql::readCodes(m_temp, kWrittenRows, entry.goodsCodes, shelf);
    const int code = held.column(QStringLiteral("InCode"));
    const int qty = held.column(QStringLiteral("Qty"));
    QHash<QString, bool> asWritten;
    for (const auto &row : held.rows)
        asWritten.insert(codeKey(row.at(code).toString()), row.at(qty).isNull());
    QStringList gone, changed;
    for (const QString &goods : entry.goodsCodes) {
        const auto it = asWritten.constFind(codeKey(goods));
        if (it == asWritten.constEnd())
            gone << goods;
        else if (!*it)
            changed << goods;
    }
    if (!gone.isEmpty() && !lockShelfForAdding(entry.shelfCode, QString(), nullptr))
        throw refusal(entry, QStringLiteral("货架%1已被删除。").arg(entry.shelfCode));
    QStringList what;
    if (!gone.isEmpty())
        what << QStringLiteral("商品%1已不在货架%2上").arg(named(gone), entry.shelfCode);
    if (!changed.isEmpty())
        what << QStringLiteral("货架%2上商品%1的数量已被修改").arg(named(changed), entry.shelfCode);
    if (!what.isEmpty())
        throw refusal(entry, what.join(QStringLiteral("；")) + QStringLiteral("。"));
    rowsql::forCodes(m_temp, kDeleteWritten, entry.goodsCodes, shelf,
                     [](plat::Query &remove, int count) { rowsql::expectChanged(remove, count); });
}

void ShelfRegister::restoreGoods(const UndoEntry &entry)
{
    // The shelf held, as an add holds it: its delete cannot slip in before the rows are back.
    if (!lockShelfForAdding(entry.shelfCode, QString(), nullptr))
        throw refusal(entry, QStringLiteral("货架%1已被删除。").arg(entry.shelfCode));
    const StoredRows again = rowsql::readCodes(m_temp, kWrittenRows, entry.goodsRows.texts(QStringLiteral("InCode")),
                                               {{QStringLiteral("ShelfCode"), entry.shelfCode}});
    if (!again.isEmpty())
        throw refusal(entry, QStringLiteral("商品%1已重新放到货架%2上。")
                                 .arg(named(again.texts(QStringLiteral("InCode"))), entry.shelfCode));
    rowsql::insert(m_temp, QStringLiteral("shelfspdz"), entry.goodsRows);
}

void ShelfRegister::restoreShelf(const UndoEntry &entry)
{
    if (entry.shelfRow.isEmpty())
        throw plat::Error(QStringLiteral("The deleted shelf was not recorded"));
    if (shelfExists(entry.shelfCode))
        throw refusal(entry, QStringLiteral("已有编号为%1的货架。").arg(entry.shelfCode));
    const StoredRows orphans = rowsql::read(m_temp, kShelfGoodsCodes, {{QStringLiteral("ShelfCode"), entry.shelfCode}});
    if (!orphans.isEmpty())
        throw refusal(entry, QStringLiteral("已有商品%1记在货架编号%2下。")
                                 .arg(named(orphans.texts(QStringLiteral("InCode"))), entry.shelfCode));
    rowsql::insert(m_temp, QStringLiteral("shelf"), entry.shelfRow);
    rowsql::insert(m_temp, QStringLiteral("shelfspdz"), entry.goodsRows);
}

void ShelfRegister::showUndone(const UndoEntry &entry, bool failed)
{
    // After a failure anything may have changed (the shelf itself may be gone): both lists
    // are read again, the same shelf current where it still is.
    if (entry.kind == UndoEntry::Kind::DeleteShelf || failed) {
        const QString current = entry.kind == UndoEntry::Kind::DeleteShelf ? entry.shelfCode : currentShelfCode();
        reread();
        m_shelves->locate(QStringLiteral("ShelfCode"), current, false, false);
        return;
    }
    if (!isCurrentShelf(entry.shelfCode))
        return; // the goods list shows another shelf
    rereadGoods();
    if (entry.kind != UndoEntry::Kind::AddGoods && !entry.goodsCodes.isEmpty())
        m_goods->locate(QStringLiteral("InCode"), entry.goodsCodes.constFirst(), false, false);
}

} // namespace vorbel
