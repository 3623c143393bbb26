// The shelf register's part of the shelf check: reading the shelf, looking up scanned codes,
// and writing the check's changes in one transaction.

#include "shelf_register.h"

#include "row_statements.h"

#include "host_link/library_connection.h"
#include "platform/code_key.h"
#include "platform/error.h"

#include <QHash>
#include <QSet>
#include <functional>

namespace vorbel {
namespace {

// The shelf with its goods and their looked-up columns: no row when the shelf does not exist,
// one row without a goods when it holds none.
const QString kCheckShelfSelect = QStringLiteral(
    "select s.ShelfName, b.InCode, coalesce(g.fname, '') as fname, coalesce(g.barcode, '') as barcode, "
    "coalesce(g.specs, '') as specs, coalesce(g.snprc, 0) as snprc "
    "from shelf s left join shelfspdz b on b.ShelfCode = s.ShelfCode left join goods g on g.incode = b.InCode "
    "where s.ShelfCode = :ShelfCode order by b.InCode");
// Goods by goods code or bar code, each with the other shelves that hold it. %1: the codes.
// The two look-ups are joined by a union, so that each finds its goods through its own index
// (an "or" of the two makes a server read the whole catalogue).
const QString kCheckLookUp = QStringLiteral(
    "select g.incode, g.barcode, g.fname, g.specs, g.snprc, b.ShelfCode from goods g "
    "left join shelfspdz b on b.InCode = g.incode and b.ShelfCode <> :ShelfCode "
    "where g.incode in (select vbycode.incode from goods vbycode where vbycode.incode in (%1) "
    "union select vbybar.incode from goods vbybar where vbybar.barcode in (%1)) order by g.incode, b.ShelfCode");
// What the shelf holds now, to compare with what the check read, and the other shelves' rows
// of goods to move: every stored column of those, so that the rows the fix moves are kept for its
// undo (the rows it removes from the shelf come back from their delete).
const QString kCheckHeld = QStringLiteral("select InCode from shelfspdz where ShelfCode=:ShelfCode ");
const QString kCheckOtherRows =
    QStringLiteral("select * from shelfspdz where ShelfCode <> :ShelfCode and InCode in (%1)");
const QString kCheckMoveAway = QStringLiteral("delete from shelfspdz where ShelfCode <> :ShelfCode and InCode in (%1)");
// Each goods once, taken from the catalogue: a goods removed from it meanwhile is not written.
const QString kCheckAdd = QStringLiteral(
    "insert into shelfspdz (ShelfCode, InCode, Qty) select :ShelfCode, incode, null from goods where incode in (%1)");

// Below the 2,100 parameters a statement may have on SQL Server, with the codes written twice.
constexpr int kCodeChunk = 500;

// A value read as text, without the blanks the server pads a fixed-width value with.
QString textOf(const QVariant &value)
{
    QString text = value.isNull() ? QString() : value.toString();
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    text.truncate(end);
    return text;
}

// Sends `statement` for `codes` (written where %1 stands): once, with the codes as one
// parameter, where the server splits a list; else once per chunk of codes, a parameter each.
// :ShelfCode is bound to `shelfCode`; `done` runs after each statement sent. Returns the rows
// the statements changed (for a statement that changes rows).
int forCodes(plat::Query &query, const QString &statement, const QString &shelfCode, const QStringList &codes,
             bool reading, const std::function<void(plat::Query &)> &done = nullptr)
{
    int changed = 0;
    const auto send = [&] {
        query.setParam(QStringLiteral("ShelfCode"), shelfCode);
        if (reading) {
            query.open();
        } else {
            const int n = query.execSql();
            if (n < 0)
                throw plat::Error(QStringLiteral("The database did not tell how many rows it changed"));
            changed += n;
        }
        if (done)
            done(query);
    };
    const QString list = LibraryConnection()->server().listSelect(QStringLiteral("vcodes"), QStringLiteral("vcode"));
    if (!list.isEmpty()) {
        PrepareQuery(query, statement.arg(list));
        query.setParam(QStringLiteral("vcodes"), plat::listParameter(codes));
        send();
        return changed;
    }
    for (qsizetype start = 0; start < codes.size(); start += kCodeChunk) {
        const qsizetype rows = qMin<qsizetype>(kCodeChunk, codes.size() - start);
        QStringList names;
        for (qsizetype i = 0; i < rows; ++i)
            names << QStringLiteral(":vcode%1").arg(i);
        PrepareQuery(query, statement.arg(names.join(QStringLiteral(", "))));
        for (qsizetype i = 0; i < rows; ++i)
            query.setParam(QStringLiteral("vcode%1").arg(i), codes.at(start + i));
        send();
    }
    return changed;
}

QStringList keysOf(const QStringList &codes)
{
    QStringList keys;
    keys.reserve(codes.size());
    for (const QString &code : codes)
        keys << plat::codeKey(code);
    return keys;
}

// "shelf|goods" as the database compares both.
QString rowKey(const QString &shelf, const QString &goods)
{
    return plat::codeKey(shelf) + QLatin1Char('|') + plat::codeKey(goods);
}

QString joined(QStringList codes)
{
    constexpr int kShown = 20;
    const qsizetype total = codes.size();
    codes = codes.mid(0, kShown);
    QString text = codes.join(QStringLiteral("、"));
    if (total > kShown)
        text += QStringLiteral(" 等%1种").arg(total);
    return text;
}

} // namespace

CheckShelfRead ShelfRegister::readCheckShelf(const QString &shelfCode)
{
    CheckShelfRead read;
    PrepareQuery(m_temp, kCheckShelfSelect);
    m_temp.setParam(QStringLiteral("ShelfCode"), shelfCode);
    m_temp.open();
    const QVector<QVector<QVariant>> rows = m_temp.takeRows();
    m_temp.close();
    read.exists = !rows.isEmpty();
    read.goods.reserve(rows.size());
    for (const auto &row : rows) {
        read.name = textOf(row.at(0));
        if (row.at(1).isNull())
            continue; // a shelf without goods
        read.goods.append({textOf(row.at(1)), textOf(row.at(2)), textOf(row.at(3)), textOf(row.at(4)), row.at(5), {}});
    }
    return read;
}

QVector<CheckGoods> ShelfRegister::lookUpCodes(const QString &shelfCode, const QStringList &codes)
{
    QVector<CheckGoods> found;
    if (codes.isEmpty())
        return found;
    QHash<QString, int> byCode;
    forCodes(m_temp, kCheckLookUp, shelfCode, codes, true, [&](plat::Query &query) {
        for (const auto &row : query.rows()) {
            const QString code = textOf(row.at(0));
            const QString key = plat::codeKey(code);
            auto at = byCode.find(key);
            if (at == byCode.end()) {
                at = byCode.insert(key, int(found.size()));
                found.append({code, textOf(row.at(2)), textOf(row.at(1)), textOf(row.at(3)), row.at(4), {}});
            }
            const QString shelf = textOf(row.at(5));
            if (!row.at(5).isNull() && !found[*at].shelves.contains(shelf))
                found[*at].shelves << shelf;
        }
        query.close();
    });
    return found;
}

ShelfCheckFixed ShelfRegister::fixShelfCheck(const ShelfCheckFix &fix)
{
    ShelfCheckFixed fixed;
    const QString &shelf = fix.shelfCode;
    // What the fix writes and removes, for undoing it as one change.
    UndoEntry entry;
    entry.kind = UndoEntry::Kind::CheckFix;
    entry.shelfCode = shelf;
    // A change of another workstation that the fix met: what it is in words, what it met below.
    const QString changedLead = QStringLiteral("盘点期间货架%1上的商品已被其他用户修改，盘点结果未写入！").arg(shelf);
    bool conflicted = false;
    const auto conflict = [&conflicted](const QString &lead, const QString &detail) {
        conflicted = true;
        return plat::Error(detail.isEmpty() ? lead : lead + QLatin1Char('\n') + detail);
    };
    try {
        inTransaction(
            [&] {
                // First the shelf, held until the end as a delete holds it: no add, delete or
                // other check of it comes in between, and one that came first has finished.
                PrepareQuery(m_temp, LibraryConnection()->server().lockingSelect(
                                         QStringLiteral("ShelfCode"), QStringLiteral("shelf"),
                                         QStringLiteral("ShelfCode = :ShelfCode"), plat::RowLock::Update));
                m_temp.setParam(QStringLiteral("ShelfCode"), shelf);
                m_temp.open();
                const bool gone = m_temp.isEmpty();
                m_temp.close();
                if (gone)
                    throw conflict(kShelfDeletedMessage, QString());

                // The shelf must hold what the check compared the scans with.
                const StoredRows heldRows = rowsql::read(m_temp, kCheckHeld, {{QStringLiteral("ShelfCode"), shelf}});
                QSet<QString> held;
                QStringList heldCodes;
                for (const auto &row : heldRows.rows) {
                    heldCodes << textOf(row.at(0));
                    held.insert(plat::codeKey(heldCodes.last()));
                }
                const QStringList expectedKeys = keysOf(fix.expected);
                const QSet<QString> expected(expectedKeys.cbegin(), expectedKeys.cend());
                QStringList added, removed;
                for (const QString &code : std::as_const(heldCodes))
                    if (!expected.contains(plat::codeKey(code)))
                        added << code;
                for (const QString &code : fix.expected)
                    if (!held.contains(plat::codeKey(code)))
                        removed << code;
                if (!added.isEmpty() || !removed.isEmpty()) {
                    QStringList detail;
                    if (!added.isEmpty())
                        detail << QStringLiteral("新增 ") + joined(added);
                    if (!removed.isEmpty())
                        detail << QStringLiteral("移走 ") + joined(removed);
                    throw conflict(changedLead, detail.join(QStringLiteral("；")));
                }

                if (!fix.move.isEmpty()) {
                    // The other shelves' rows of the goods to move, as the check read them.
                    QSet<QString> seen;
                    forCodes(m_temp, kCheckOtherRows, shelf, fix.move, true, [&](plat::Query &query) {
                        if (entry.movedRows.columns.isEmpty())
                            entry.movedRows.columns = query.fieldNames();
                        entry.movedRows.rows += query.takeRows();
                        query.close();
                    });
                    const int shelfColumn = entry.movedRows.column(QStringLiteral("ShelfCode"));
                    const int goodsColumn = entry.movedRows.column(QStringLiteral("InCode"));
                    for (const auto &row : std::as_const(entry.movedRows.rows))
                        seen.insert(rowKey(textOf(row.at(shelfColumn)), textOf(row.at(goodsColumn))));
                    QSet<QString> known;
                    for (const QString &pair : fix.moveRows)
                        known.insert(rowKey(pair.section(QLatin1Char('|'), 0, 0), pair.section(QLatin1Char('|'), 1)));
                    if (seen != known) {
                        QStringList moved;
                        for (const QString &pair : fix.moveRows)
                            if (!seen.contains(rowKey(pair.section(QLatin1Char('|'), 0, 0), pair.section(QLatin1Char('|'), 1))))
                                moved << pair.section(QLatin1Char('|'), 1);
                        for (const QString &row : std::as_const(seen))
                            if (!known.contains(row))
                                moved << row.section(QLatin1Char('|'), 1);
                        moved.removeDuplicates();
                        throw conflict(QStringLiteral("盘点期间要移走的商品所在的货架已被其他用户修改，盘点结果未写入！"),
                                            joined(moved));
                    }
                    fixed.moved = forCodes(m_temp, kCheckMoveAway, shelf, fix.move, false);
                    if (fixed.moved != seen.size())
                        throw conflict(plat::recordChangedMessage(), joined(fix.move));
                }
                if (!fix.remove.isEmpty()) {
                    // The rows as stored, every column, for the undo: told by their delete where
                    // the server can.
                    entry.goodsRows = rowsql::remove(m_temp, QStringLiteral("shelfspdz"),
                                                     QStringLiteral("ShelfCode = :ShelfCode and InCode in (%1)"),
                                                     {{QStringLiteral("ShelfCode"), shelf}}, &fix.remove);
                    fixed.removed = entry.goodsRows.size();
                    if (fixed.removed != fix.remove.size())
                        throw conflict(plat::recordChangedMessage(), joined(fix.remove));
                }
                if (!fix.add.isEmpty()) {
                    fixed.added = forCodes(m_temp, kCheckAdd, shelf, fix.add, false);
                    if (fixed.added != fix.add.size())
                        throw conflict(QStringLiteral("要增加的商品已从商品资料中删除，盘点结果未写入！"), joined(fix.add));
                    entry.goodsCodes = fix.add;
                }
            },
            [this] { rereadGoods(); }, // another workstation changed the shelf: show it as it is
            changedLead);
    } catch (...) {
        // A conflict the fix met, or one the server told (a lock held, a key taken), is said in
        // its words already.
        const QString message = plat::messageOf(std::current_exception());
        if (conflicted || message.startsWith(kShelfBusyMessage) || message.startsWith(changedLead))
            throw;
        // The server refused a statement (a lock held too long, a key taken): its own words below.
        throw plat::Error(QStringLiteral("盘点结果未写入，货架未做任何修改！\n") + message);
    }
    rereadGoods();
    if (fixed.removed > 0 || fixed.added > 0 || fixed.moved > 0)
        record(std::move(entry));
    emit shelfChecked(shelf, fixed.removed, fixed.added, fixed.moved);
    return fixed;
}

} // namespace vorbel
