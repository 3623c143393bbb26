// The register's undo: each recorded change is undone in one transaction, after a test that
// the rows it concerns are as the change left them.

#include "shelf_register.h"

#include "common/operation_refused.h"
#include "row_statements.h"

#include "host_link/library_connection.h"
#include "platform/code_key.h"
#include "platform/error.h"

#include <QHash>
#include <QMap>
#include <QSet>

namespace vorbel {
namespace {

using plat::codeKey;

// The goods rows of a list of codes ("%1"), with what the change wrote: its quantity.
const QString kWrittenRows = QStringLiteral("select InCode, Qty from shelfspdz where ShelfCode=:ShelfCode and InCode in (%1) ");
// The rows an add wrote: none of them has a quantity.
const QString kDeleteWritten =
    QStringLiteral("delete from shelfspdz where ShelfCode=:ShelfCode and Qty is null and InCode in (%1) ");
// The rows of a list of goods on shelves other than this one.
const QString kRowsElsewhere =
    QStringLiteral("select ShelfCode, InCode from shelfspdz where ShelfCode<>:ShelfCode and InCode in (%1) ");

// Codes for a message: the first few, and how many there are in all.
QString named(const QStringList &codes)
{
    constexpr int kShown = 5;
    if (codes.size() <= kShown)
        return codes.join(QStringLiteral("、"));
    return QStringLiteral("%1等%2种").arg(codes.mid(0, kShown).join(QStringLiteral("、"))).arg(codes.size());
}

// How the rows an add wrote on `shelf` stand now, by what kWrittenRows read of them (`held`):
// the goods no longer there and those whose row was changed, in words, and the rows held by
// code, each with whether it still has no quantity.
struct WrittenRows {
    QHash<QString, bool> asWritten;
    QStringList changes;
    bool someGone = false;
};
WrittenRows writtenRows(const StoredRows &held, const QStringList &written, const QString &shelf)
{
    WrittenRows out;
    const int code = held.column(QStringLiteral("InCode"));
    const int qty = held.column(QStringLiteral("Qty"));
    for (const auto &row : held.rows)
        out.asWritten.insert(codeKey(row.at(code).toString()), row.at(qty).isNull());
    QStringList gone, changed;
    for (const QString &goods : written) {
        const auto it = out.asWritten.constFind(codeKey(goods));
        if (it == out.asWritten.constEnd())
            gone << goods;
        else if (!*it)
            changed << goods;
    }
    out.someGone = !gone.isEmpty();
    if (out.someGone)
        out.changes << QStringLiteral("商品%1已不在货架%2上").arg(named(gone), shelf);
    if (!changed.isEmpty())
        out.changes << QStringLiteral("货架%2上商品%1的数量已被修改").arg(named(changed), shelf);
    return out;
}

// A column of stored rows as codes, without the blanks a fixed-width column pads them with.
QStringList codesOf(const StoredRows &rows, const QString &column)
{
    QStringList codes = rows.texts(column);
    for (QString &code : codes) {
        qsizetype end = code.size();
        while (end > 0 && code.at(end - 1) == QLatin1Char(' '))
            --end;
        code.truncate(end);
    }
    return codes;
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
    case UndoEntry::Kind::CheckFix:
        undoCheckFix(entry);
        break;
    }
}

void ShelfRegister::undoAddGoods(const UndoEntry &entry)
{
    const rowsql::Params shelf{{QStringLiteral("ShelfCode"), entry.shelfCode}};
    // Every row the add wrote must still be there as written.
    const StoredRows held = rowsql::readCodes(m_temp, kWrittenRows, entry.goodsCodes, shelf);
    const WrittenRows now = writtenRows(held, entry.goodsCodes, entry.shelfCode);
    if (now.someGone && !lockShelfForAdding(entry.shelfCode, QString(), nullptr))
        throw refusal(entry, QStringLiteral("货架%1已被删除。").arg(entry.shelfCode));
    if (!now.changes.isEmpty())
        throw refusal(entry, now.changes.join(QStringLiteral("；")) + QStringLiteral("。"));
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

void ShelfRegister::undoCheckFix(const UndoEntry &entry)
{
    const QString &checked = entry.shelfCode;
    // Every shelf the fix touched, held as an undo holds its shelf: none can be deleted before
    // the rows are back. One statement for all of them.
    QStringList shelvesInvolved{checked};
    QSet<QString> involvedKeys{codeKey(checked)};
    const QStringList movedShelves = codesOf(entry.movedRows, QStringLiteral("ShelfCode"));
    for (const QString &shelf : movedShelves)
        if (!involvedKeys.contains(codeKey(shelf))) {
            involvedKeys.insert(codeKey(shelf));
            shelvesInvolved << shelf;
        }
    const QString hold = LibraryConnection()->server().lockingSelect(QStringLiteral("ShelfCode"), QStringLiteral("shelf"),
                                                                     QStringLiteral("ShelfCode in (%1)"), plat::RowLock::Share);
    QSet<QString> there;
    for (const QString &shelf : rowsql::readCodes(m_temp, hold, shelvesInvolved, {}).texts(QStringLiteral("ShelfCode")))
        there.insert(codeKey(shelf));
    QStringList gone;
    for (const QString &shelf : std::as_const(shelvesInvolved))
        if (!there.contains(codeKey(shelf)))
            gone << shelf;
    if (!gone.isEmpty())
        throw refusal(entry, QStringLiteral("货架%1已被删除。").arg(gone.join(QStringLiteral("、"))));

    // The checked shelf: the goods the fix put on it still there as written, those it took
    // off not back. One statement for both.
    const QStringList removedHere = codesOf(entry.goodsRows, QStringLiteral("InCode"));
    const StoredRows here = rowsql::readCodes(m_temp, kWrittenRows, entry.goodsCodes + removedHere,
                                              {{QStringLiteral("ShelfCode"), checked}});
    const WrittenRows now = writtenRows(here, entry.goodsCodes, checked);
    QStringList what = now.changes, back;
    for (const QString &goods : removedHere)
        if (now.asWritten.contains(codeKey(goods)))
            back << goods;
    if (!back.isEmpty())
        what << QStringLiteral("商品%1已重新放到货架%2上").arg(named(back), checked);

    // The other shelves: none of the rows moved away from them back. One statement for all.
    if (!entry.movedRows.isEmpty()) {
        const QStringList movedGoods = codesOf(entry.movedRows, QStringLiteral("InCode"));
        const StoredRows elsewhere =
            rowsql::readCodes(m_temp, kRowsElsewhere, movedGoods, {{QStringLiteral("ShelfCode"), checked}});
        QSet<QString> held;
        const int shelfColumn = elsewhere.column(QStringLiteral("ShelfCode"));
        const int goodsColumn = elsewhere.column(QStringLiteral("InCode"));
        for (const auto &row : elsewhere.rows)
            held.insert(codeKey(row.at(shelfColumn).toString()) + QLatin1Char('|') + codeKey(row.at(goodsColumn).toString()));
        // Told shelf by shelf, in the order of their codes.
        QMap<QString, QPair<QString, QStringList>> backByShelf;
        for (qsizetype i = 0; i < movedGoods.size(); ++i) {
            const QString shelf = movedShelves.at(i);
            if (!held.contains(codeKey(shelf) + QLatin1Char('|') + codeKey(movedGoods.at(i))))
                continue;
            auto &group = backByShelf[codeKey(shelf)];
            group.first = shelf;
            group.second << movedGoods.at(i);
        }
        for (const auto &group : std::as_const(backByShelf))
            what << QStringLiteral("商品%1已重新放到货架%2上").arg(named(group.second), group.first);
    }
    if (!what.isEmpty())
        throw refusal(entry, what.join(QStringLiteral("；")) + QStringLiteral("。"));

    rowsql::forCodes(m_temp, kDeleteWritten, entry.goodsCodes, {{QStringLiteral("ShelfCode"), checked}},
                     [](plat::Query &remove, int count) { rowsql::expectChanged(remove, count); });
    // Both sets of rows were read with every column of the same table: written back together.
    StoredRows restored = entry.goodsRows;
    if (restored.isEmpty())
        restored.columns = entry.movedRows.columns;
    if (restored.columns == entry.movedRows.columns) {
        restored.rows += entry.movedRows.rows;
        rowsql::insert(m_temp, QStringLiteral("shelfspdz"), restored);
    } else {
        rowsql::insert(m_temp, QStringLiteral("shelfspdz"), entry.goodsRows);
        rowsql::insert(m_temp, QStringLiteral("shelfspdz"), entry.movedRows);
    }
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
    if (entry.kind == UndoEntry::Kind::CheckFix) {
        // Rows came back on the checked shelf and on those the goods were moved from.
        bool shown = isCurrentShelf(entry.shelfCode);
        for (const QString &shelf : entry.movedRows.texts(QStringLiteral("ShelfCode")))
            shown = shown || isCurrentShelf(shelf);
        if (shown)
            rereadGoods();
        return;
    }
    if (!isCurrentShelf(entry.shelfCode))
        return; // the goods list shows another shelf
    rereadGoods();
    if (entry.kind != UndoEntry::Kind::AddGoods && !entry.goodsCodes.isEmpty())
        m_goods->locate(QStringLiteral("InCode"), entry.goodsCodes.constFirst(), false, false);
}

} // namespace vorbel
