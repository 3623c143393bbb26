// Adding goods to a shelf: chosen ones, all that a search found, a list read from outside.
#include "shelf_register.h"

#include "row_statements.h"

#include "host_link/library_connection.h"
#include "platform/code_key.h"
#include "platform/error.h"
#include "platform/page_statement.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <optional>

namespace vorbel {
namespace {

// The most goods codes one statement names where the server cannot take them as one list:
// with one parameter a goods, below the 2,100 parameters a statement may have on SQL Server.
constexpr int kInsertChunk = 1000;

// A parameter a goods, for a server that cannot split a list.
QString codeParameters(int first, int rows)
{
    QStringList codes;
    for (int i = 0; i < rows; ++i)
        codes << QStringLiteral(":InCode%1").arg(first + i);
    return codes.join(QStringLiteral(", "));
}

// The goods rows (shelf, code) that `select` gives, each written unless the shelf holds it
// (`held`, a condition on vheld): the server decides, within the one statement, so that two
// workstations adding the same goods both end well. With `returning` (where the server can),
// the statement returns the code of each row it wrote: what went in is known without reading
// it back.
QString insertGoodsRows(const QString &select, const QString &held, bool returning)
{
    const plat::ServerTraits &server = LibraryConnection()->server();
    const QString table = QStringLiteral("shelfspdz"), columns = QStringLiteral("ShelfCode, InCode");
    return returning ? server.insertNewReturning(table, columns, select, held, QStringLiteral("InCode"))
                     : server.insertNew(table, columns, select, held);
}

// The goods of the catalogue (as vgoods) that a list of codes names: `list` a select of the
// codes as vcode (each named once), else `codes` a list of parameters. A goods removed from the
// catalogue meanwhile is left out. The list is joined rather than searched with IN: the server
// then reads it as it comes, with no index built over it first.
QString listedGoods(const QString &list, const QString &codes)
{
    return list.isEmpty() ? QStringLiteral("goods vgoods where vgoods.incode in (%1)").arg(codes)
                          : QStringLiteral("(%1) vl, goods vgoods where vgoods.incode = vl.vcode").arg(list);
}

// Each goods once onto shelf :ShelfCode: `code` of the rows of `from` (which ends in its where
// clause).
QString insertStatement(const QString &from, const QString &code, bool returning)
{
    return insertGoodsRows(QStringLiteral("select :ShelfCode, %1 from %2").arg(code, from),
                           QStringLiteral("vheld.ShelfCode = :ShelfCode and vheld.InCode = %1").arg(code), returning);
}

// The goods of a list (a select of the codes as vcode) onto shelf :ShelfCode, each as listedGoods
// finds it in the catalogue.
QString insertListedStatement(const QString &list, bool returning)
{
    return insertStatement(listedGoods(list, QString()), QStringLiteral("vgoods.incode"), returning);
}

// The same with the codes taken as they are: for a server where what the transaction read
// holds, once the catalogue was seen to hold every one of them as it is spelled.
QString insertNamedStatement(const QString &list)
{
    return insertStatement(QStringLiteral("(%1) vl where vl.vcode is not null").arg(list), QStringLiteral("vl.vcode"), true);
}

// How many goods of the catalogue a list of codes names, as listedGoods takes them.
QString catalogueCount(const QString &list, const QString &codes)
{
    return QStringLiteral("select count(*) from %1").arg(listedGoods(list, codes));
}

// What the locking select of an add counts among the goods of its list: those the catalogue
// holds (those it no longer holds are told apart from those the shelf holds already); those and
// the ones the shelf holds (none, mostly: then what an insert that cannot tell it writes is
// known without reading them); or those the catalogue holds spelled exactly as named (all of
// them, mostly: then they are all there, and written as they are spelled).
enum class AddCount { Found, FoundAndHeld, AsNamed };

// The shelf, held until the add ends (no delete of it can slip in between), and `count` among
// the goods of `list` (the select of their codes, as for listedGoods).
QString shelfForAdding(const QString &list, AddCount count)
{
    QString columns = QStringLiteral("vshelf.ShelfCode");
    if (!list.isEmpty() && count == AddCount::AsNamed)
        columns += QStringLiteral(", (select count(*) from %1 and %2) as vfound")
                       .arg(listedGoods(list, QString()),
                            LibraryConnection()->server().sameSpelling(QStringLiteral("vgoods.incode"), QStringLiteral("vl.vcode")));
    else if (!list.isEmpty())
        columns += QStringLiteral(", (%1) as vfound").arg(catalogueCount(list, QString()));
    if (!list.isEmpty() && count == AddCount::FoundAndHeld)
        columns += QStringLiteral(", (select count(*) from shelfspdz vheld where vheld.ShelfCode = :ShelfCode "
                                  "and vheld.InCode in (%1)) as vheld")
                       .arg(list);
    return LibraryConnection()->server().lockingSelect(columns, QStringLiteral("shelf vshelf"),
                                                       QStringLiteral("vshelf.ShelfCode = :ShelfCode"), plat::RowLock::Share);
}

// The goods an insert wrote, in the order they were named, with their codes as the database
// holds them (the catalogue's spelling).
struct WrittenGoods {
    QVector<const GoodsToAdd *> goods;
    QStringList codes;
};

// Of `goods` (their code keys `keys`), those whose codes `written` (as an insert returned them)
// names; none when some code of `written` names none of them. The codes come back mostly as
// they were named and in that order: found by one walk, else compared as they are, and only
// when that misses one, as the database compares codes.
std::optional<WrittenGoods> goodsNamed(const QVector<const GoodsToAdd *> &goods, const QStringList &keys,
                                       const QStringList &written)
{
    WrittenGoods named;
    const auto collect = [&](const auto &spelled) {
        named.goods.clear();
        named.codes.clear();
        for (qsizetype i = 0; i < goods.size(); ++i)
            if (const std::optional<QString> code = spelled(i)) {
                named.goods << goods.at(i);
                named.codes << *code;
            }
        return named.goods.size() == written.size();
    };
    qsizetype next = 0;
    if (collect([&](qsizetype i) -> std::optional<QString> {
            if (next == written.size() || goods.at(i)->inCode != written.at(next))
                return std::nullopt;
            return written.at(next++);
        }))
        return named;
    QHash<QString, QString> byKey; // the written codes by their key
    byKey.reserve(written.size());
    for (const QString &code : written)
        byKey.insert(plat::codeKey(code), code);
    if (collect([&](qsizetype i) -> std::optional<QString> {
            const auto it = byKey.constFind(keys.at(i));
            return it == byKey.constEnd() ? std::nullopt : std::optional<QString>(*it);
        }))
        return named;
    return std::nullopt;
}

// The goods a search statement finds (its ordering dropped), as the derived table vfound: the
// search's own parameters. A derived table has no meaning for an ordering (and SQL Server
// refuses one).
QString foundGoods(const QString &searchStatement)
{
    const plat::sql::PageStatement search(searchStatement, {QStringLiteral("incode")}, plat::ServerKind::Other);
    return QStringLiteral("(%1) vfound").arg(search.body());
}

// The statement that adds every goods a search statement finds onto shelf :vtarget.
QString addFoundStatement(const QString &searchStatement, bool returning)
{
    return insertGoodsRows(
        QStringLiteral("select :vtarget, vfound.incode from %1 where vfound.incode is not null").arg(foundGoods(searchStatement)),
        QStringLiteral("vheld.ShelfCode = :vtarget and vheld.InCode = vfound.incode"), returning);
}

// The goods of a search that shelf :vtarget does not hold: those its add is to write.
QString foundNotHeldStatement(const QString &searchStatement)
{
    return QStringLiteral("select vfound.incode from %1 where vfound.incode is not null and not exists "
                          "(select 1 from shelfspdz vheld where vheld.ShelfCode = :vtarget and vheld.InCode = vfound.incode)")
        .arg(foundGoods(searchStatement));
}

// The codes a shelf holds among a list of codes ("%1").
const QString kHeldCodes = QStringLiteral("select InCode from shelfspdz where ShelfCode=:ShelfCode and InCode in (%1) ");

// The ordering that the query-condition dialog puts at the end of its text.
const QRegularExpression &orderClause()
{
    static const QRegularExpression re(QStringLiteral("\\s+order\\s+by\\s+[^()'\"]+?\\s+(asc|desc)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

void ShelfRegister::recordAdd(const QString &shelfCode, const QStringList &codes)
{
    UndoEntry entry;
    entry.kind = UndoEntry::Kind::AddGoods;
    entry.shelfCode = shelfCode;
    entry.goodsCodes = codes;
    record(std::move(entry));
}

std::optional<QStringList> ShelfRegister::writtenGoods(const QString &shelfCode, const QStringList &candidates, int added)
{
    // Every goods the shelf did not hold went in: the common case, known without a statement.
    if (added == candidates.size())
        return candidates;
    // Some did not (gone from the catalogue, or added by another workstation at the same
    // moment): those on the shelf now are the add's when they are as many as it wrote.
    const StoredRows now = rowsql::readCodes(m_temp, kHeldCodes, candidates, {{QStringLiteral("ShelfCode"), shelfCode}});
    if (now.size() != added)
        return std::nullopt; // another workstation's rows among them: not told apart
    return now.texts(QStringLiteral("InCode"));
}

GoodsAdded ShelfRegister::addGoods(const QString &shelfCode, const QVector<GoodsToAdd> &goods, int skippedBefore)
{
    // Each goods once, as the database compares codes; a second naming counts as skipped.
    QVector<const GoodsToAdd *> distinct;
    QStringList keys; // of `distinct`, in its order
    {
        QSet<QString> named;
        named.reserve(goods.size());
        for (const GoodsToAdd &g : goods) {
            QString key = plat::codeKey(g.inCode);
            const qsizetype before = named.size();
            named.insert(key);
            if (named.size() > before) {
                distinct << &g;
                keys << std::move(key);
            }
        }
    }
    QStringList codes;
    codes.reserve(distinct.size());
    for (const GoodsToAdd *g : std::as_const(distinct))
        codes << g->inCode;
    // Where the insert tells which rows it wrote, nothing else is read for knowing it.
    const bool returning = LibraryConnection()->server().writeReturns;
    int added = 0, found = 0;
    bool gone = false;
    std::optional<QStringList> written;       // the codes the add wrote, for undoing it
    std::optional<WrittenGoods> wroteGoods;   // and their goods, where the insert told them
    inTransaction(
        [&] {
            if (distinct.isEmpty()) {
                gone = !lockShelfForAdding(shelfCode, QString(), nullptr);
                return;
            }
            // The codes as one parameter that the server splits: one statement and one bound
            // value for any number of goods.
            const QString list = LibraryConnection()->server().listSelect(QStringLiteral("InCodes"), QStringLiteral("vcode"));
            // With the shelf held: the goods it holds already, so that what an insert that
            // cannot tell it writes is known for undoing it.
            QStringList candidates;
            const auto notHeld = [&] {
                QSet<QString> held;
                for (const QString &code : rowsql::readCodes(m_temp, kHeldCodes, codes, {{QStringLiteral("ShelfCode"), shelfCode}})
                                               .texts(QStringLiteral("InCode")))
                    held.insert(plat::codeKey(code));
                for (const QString &code : std::as_const(codes))
                    if (!held.contains(plat::codeKey(code)))
                        candidates << code;
            };
            QStringList returned; // the codes the inserts returned
            const auto inserted = [&] {
                if (returning) {
                    m_temp.execSqlReturning();
                    const int n = m_temp.recordCount();
                    for (const auto &row : m_temp.rows())
                        returned << row.at(0).toString();
                    m_temp.close();
                    return n;
                }
                const int n = m_temp.execSql();
                if (n < 0)
                    throw plat::Error(QStringLiteral("The database did not tell how many goods it put on the shelf"));
                return n;
            };
            const auto knowWritten = [&] {
                if (!returning) {
                    written = writtenGoods(shelfCode, candidates, added);
                    return;
                }
                // Recorded as the add named them; where not told apart, as the database holds them.
                wroteGoods = goodsNamed(distinct, keys, returned);
                written = returned;
                if (wroteGoods) {
                    written->clear();
                    for (const GoodsToAdd *g : std::as_const(wroteGoods->goods))
                        *written << g->inCode;
                }
            };
            if (!list.isEmpty() && returning) {
                // The shelf held, and the goods that the catalogue holds as they are named counted;
                // then one insert that tells what it wrote.
                const QString parameter = plat::listParameter(codes);
                int asNamed = 0;
                gone = !lockShelfForAdding(shelfCode, list, &asNamed, parameter, nullptr, true);
                if (gone)
                    return;
                const bool allAsNamed = asNamed == codes.size();
                // Where what was read holds, those codes are written as they are: the catalogue
                // is not searched a second time.
                const bool named = allAsNamed && LibraryConnection()->server().readsHold;
                PrepareQuery(m_temp, named ? insertNamedStatement(list) : insertListedStatement(list, true));
                m_temp.setParam(QStringLiteral("ShelfCode"), shelfCode);
                m_temp.setParam(QStringLiteral("InCodes"), parameter);
                added = inserted();
                knowWritten();
                found = allAsNamed ? asNamed : added;
                if (allAsNamed || added == codes.size())
                    return;
                // Some codes are not in the catalogue as named: those left out (held by the shelf,
                // or gone from the catalogue) are looked for there as the database compares codes;
                // all of them, where what went in is not told apart.
                QStringList leftOut;
                if (wroteGoods) {
                    qsizetype next = 0;
                    for (const GoodsToAdd *g : std::as_const(distinct)) {
                        if (next < wroteGoods->goods.size() && wroteGoods->goods.at(next) == g)
                            ++next;
                        else
                            leftOut << g->inCode;
                    }
                } else {
                    leftOut = codes;
                    found = 0;
                }
                PrepareQuery(m_temp, catalogueCount(list, QString()));
                m_temp.setParam(QStringLiteral("InCodes"), plat::listParameter(leftOut));
                m_temp.open();
                found += m_temp.isEmpty() ? 0 : m_temp.rows().first().first().toInt();
                m_temp.close();
                return;
            }
            if (!list.isEmpty()) {
                const QString parameter = plat::listParameter(codes);
                int held = 0;
                gone = !lockShelfForAdding(shelfCode, list, &found, parameter, &held);
                if (gone)
                    return;
                // None held, or all: what the add writes is known without reading them.
                if (held == 0)
                    candidates = codes;
                else if (held < codes.size())
                    notHeld();
                PrepareQuery(m_temp, insertListedStatement(list, false));
                m_temp.setParam(QStringLiteral("ShelfCode"), shelfCode);
                m_temp.setParam(QStringLiteral("InCodes"), parameter);
                added = inserted();
                knowWritten();
                return;
            }
            gone = !lockShelfForAdding(shelfCode, QString(), nullptr);
            if (gone)
                return;
            if (!returning)
                notHeld();
            // One insert per chunk, each the same statement but the last; the goods of a chunk
            // that went in short are counted in the catalogue.
            for (qsizetype start = 0; start < codes.size(); start += kInsertChunk) {
                const int rows = int(qMin<qsizetype>(kInsertChunk, codes.size() - start));
                const auto bindChunk = [&] {
                    for (int i = 0; i < rows; ++i)
                        m_temp.setParam(QStringLiteral("InCode%1").arg(i), codes.at(start + i));
                };
                PrepareQuery(m_temp, insertStatement(listedGoods(QString(), codeParameters(0, rows)),
                                                     QStringLiteral("vgoods.incode"), returning));
                m_temp.setParam(QStringLiteral("ShelfCode"), shelfCode);
                bindChunk();
                const int n = inserted();
                added += n;
                if (n == rows) {
                    found += rows;
                    continue;
                }
                PrepareQuery(m_temp, catalogueCount(QString(), codeParameters(0, rows)));
                bindChunk();
                m_temp.open();
                found += m_temp.isEmpty() ? rows : m_temp.rows().first().first().toInt();
                m_temp.close();
            }
            knowWritten();
        },
        nullptr); // the lists were not touched
    if (gone)
        shelfGone(shelfCode);
    if (added > 0 && m_goods->isOpen() && isCurrentShelf(shelfCode)) {
        // The rows written, as the search found them: known where the insert told which went
        // in, or when every goods did.
        if (!wroteGoods && !returning && added == distinct.size())
            wroteGoods = WrittenGoods{distinct, codes};
        if (wroteGoods && wroteGoods->goods.size() == added) {
            // The new rows join the goods list at once, looked up from what the search found.
            QVector<QVector<QVariant>> rows;
            rows.reserve(added);
            for (qsizetype i = 0; i < added; ++i) {
                const GoodsToAdd *g = wroteGoods->goods.at(i);
                rows.append({shelfCode, wroteGoods->codes.at(i), QVariant(), g->fname, g->barcode, g->specs, g->snprc});
            }
            m_goods->appendRowsAsRead({QStringLiteral("ShelfCode"), QStringLiteral("InCode"), QStringLiteral("Qty"),
                                       QStringLiteral("fname"), QStringLiteral("barcode"), QStringLiteral("specs"),
                                       QStringLiteral("snprc")},
                                      std::move(rows));
        } else {
            rereadGoods(); // which of them went in, only the server knows
        }
    }
    if (added > 0 && written)
        recordAdd(shelfCode, *written);
    // A goods that came back to the catalogue between its count and the insert, and went in, is
    // not told as missing.
    const int missing = qBound(0, int(distinct.size()) - found, int(distinct.size()) - added);
    const GoodsAdded result{added, int(goods.size()) - added - missing + skippedBefore, missing};
    emit goodsAdded(shelfCode, result.added, result.skipped, result.missing);
    return result;
}

bool ShelfRegister::lockShelfForAdding(const QString &shelfCode, const QString &list, int *found, const QString &parameter,
                                       int *held, bool asNamed)
{
    PrepareQuery(m_temp, shelfForAdding(list, asNamed ? AddCount::AsNamed : held ? AddCount::FoundAndHeld : AddCount::Found));
    m_temp.setParam(QStringLiteral("ShelfCode"), shelfCode);
    if (!list.isEmpty())
        m_temp.setParam(QStringLiteral("InCodes"), parameter);
    m_temp.open();
    const bool there = !m_temp.isEmpty();
    if (there && found)
        *found = m_temp.rows().first().value(1).toInt();
    if (there && held)
        *held = m_temp.rows().first().value(2).toInt();
    m_temp.close();
    return there;
}

bool ShelfRegister::wasListed(const QString &shelfCode) const
{
    if (!m_shelves->isOpen())
        return false;
    const int column = m_shelves->fieldIndex(QStringLiteral("ShelfCode"));
    for (int r = 0; r < m_shelves->recordCount(); ++r)
        if (plat::codeKey(m_shelves->fieldValue(r, column).toString()) == plat::codeKey(shelfCode))
            return true;
    return false;
}

void ShelfRegister::shelfGone(const QString &shelfCode)
{
    // Deleted by another workstation while listed here (the lists then show what is left), or
    // a code that never named a shelf.
    if (!wasListed(shelfCode))
        throw plat::Error(QStringLiteral("请输入正确的货架编号！"));
    reread();
    throw plat::Error(kShelfDeletedMessage);
}

ShelfRegister::ShelfState ShelfRegister::shelfState(const QString &code)
{
    if (shelfExists(code))
        return ShelfState::Exists;
    if (!wasListed(code))
        return ShelfState::Unknown;
    reread(); // deleted by another workstation: the lists show what is left
    return ShelfState::DeletedElsewhere;
}

GoodsAdded ShelfRegister::addAllFound(const QString &shelfCode, plat::DataList &found, int foundCount)
{
    const bool returning = LibraryConnection()->server().writeReturns;
    int total = foundCount, added = 0;
    bool gone = false;
    std::optional<QStringList> written; // the codes the add wrote, for undoing it
    const auto prepare = [&](const QString &statement) {
        PrepareQuery(m_temp, statement);
        m_temp.setParams(found.parameters());
        m_temp.setParam(QStringLiteral("vtarget"), shelfCode);
    };
    inTransaction(
        [&] {
            gone = !lockShelfForAdding(shelfCode, QString(), nullptr);
            if (gone)
                return;
            if (total < 0)
                total = found.totalCount();
            const auto codesOf = [&] {
                QStringList codes;
                codes.reserve(m_temp.recordCount());
                for (const auto &row : m_temp.rows())
                    codes << row.at(0).toString();
                m_temp.close();
                return codes;
            };
            if (returning) {
                // The insert tells what it wrote, so that the add can be undone row for row.
                prepare(addFoundStatement(found.sql(), true));
                m_temp.execSqlReturning();
                written = codesOf();
                added = int(written->size());
                return;
            }
            // The codes the insert is to write (one column, none of the result's rows), so that
            // the add can be undone row for row.
            prepare(foundNotHeldStatement(found.sql()));
            m_temp.open();
            const QStringList candidates = codesOf();
            prepare(addFoundStatement(found.sql(), false));
            added = m_temp.execSql();
            if (added < 0)
                throw plat::Error(QStringLiteral("The database did not tell how many goods it put on the shelf"));
            written = writtenGoods(shelfCode, candidates, added);
        },
        nullptr); // the lists were not touched
    if (gone)
        shelfGone(shelfCode);
    if (added > 0 && isCurrentShelf(shelfCode))
        rereadGoods(); // the new rows, with their looked-up columns, in the list's order
    if (added > 0 && written)
        recordAdd(shelfCode, *written);
    const GoodsAdded result{added, qMax(0, total - added), 0};
    emit goodsAdded(shelfCode, result.added, result.skipped, result.missing);
    return result;
}

QString ShelfRegister::goodsSearchStatement(const QString &condition)
{
    // The condition is empty or begins with " and ", and may end with an ordering. Its
    // conditions go into brackets of their own, so that "Or" joins them only with each other.
    QString where = condition;
    QString order;
    const QRegularExpressionMatch m = orderClause().match(where);
    if (m.hasMatch()) {
        order = where.mid(m.capturedStart());
        where.truncate(m.capturedStart());
    }
    static const QRegularExpression lead(QStringLiteral("^\\s*and\\s"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch and_ = lead.match(where);
    if (where.trimmed().isEmpty())
        return kGoodsSelect + order;
    if (!and_.hasMatch()) // no " and " in front: not a text of the condition dialog
        throw plat::Error(QStringLiteral("The condition must begin with \"and\""));
    return kGoodsSelect + QStringLiteral("and (") + where.mid(and_.capturedEnd()) + QStringLiteral(")") + order;
}

void ShelfRegister::searchGoods(plat::DataList &found, const QString &shelfCode, const QString &condition)
{
    found.close();
    found.setDatabaseName(LibraryConnection() ? LibraryConnection()->databaseName() : QString());
    found.setSql(goodsSearchStatement(condition));
    found.setParam(QStringLiteral("shelfcode"), shelfCode);
    found.open();
}

// ---- Goods lists ----

QString ShelfRegister::goodsListStatement(const QString &codes)
{
    // By code and by bar code, each through its own index; whether the shelf holds the goods
    // comes with it.
    const QString part = QStringLiteral(
        "select g.incode, g.barcode, g.fname, g.specs, g.snprc, h.InCode as vheld from goods g "
        "left join shelfspdz h on h.ShelfCode = :ShelfCode and h.InCode = g.incode where g.%1 in (%2)");
    return part.arg(QStringLiteral("incode"), codes) + QStringLiteral(" union ") + part.arg(QStringLiteral("barcode"), codes);
}

GoodsListPreview ShelfRegister::previewGoodsList(const QString &shelfCode, GoodsList list)
{
    // A bar code is the longest code a goods has (goods.barcode, 30 characters).
    constexpr int kLongestCode = 30;
    const QStringList texts = list.lookupTexts(kLongestCode, plat::codeKey);

    struct Found {
        GoodsToAdd goods;
        bool held = false;
    };
    QVector<Found> found;
    QHash<QString, int> byCode;
    QHash<QString, QVector<int>> byBarcode;
    const auto text = [](const QVariant &v) {
        QString s = v.toString();
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        return s;
    };
    const auto take = [&] {
        const int incode = m_temp.fieldIndex(QStringLiteral("incode"));
        const int barcode = m_temp.fieldIndex(QStringLiteral("barcode"));
        const int fname = m_temp.fieldIndex(QStringLiteral("fname"));
        const int specs = m_temp.fieldIndex(QStringLiteral("specs"));
        const int snprc = m_temp.fieldIndex(QStringLiteral("snprc"));
        const int held = m_temp.fieldIndex(QStringLiteral("vheld"));
        for (const auto &row : m_temp.rows()) {
            const QString code = text(row.at(incode));
            if (byCode.contains(plat::codeKey(code)))
                continue; // found by its code and by its bar code
            Found f;
            f.goods = {code, text(row.at(fname)), text(row.at(barcode)), text(row.at(specs)), row.at(snprc)};
            f.held = !row.at(held).isNull();
            byCode.insert(plat::codeKey(code), int(found.size()));
            if (!f.goods.barcode.toString().isEmpty())
                byBarcode[plat::codeKey(f.goods.barcode.toString())].append(int(found.size()));
            found.append(f);
        }
        m_temp.close();
    };
    if (!texts.isEmpty()) {
        const QString codes = LibraryConnection()->server().listSelect(QStringLiteral("vcodes"), QStringLiteral("vcode"));
        if (!codes.isEmpty()) {
            PrepareQuery(m_temp, goodsListStatement(codes));
            m_temp.setParam(QStringLiteral("ShelfCode"), shelfCode);
            m_temp.setParam(QStringLiteral("vcodes"), plat::listParameter(texts));
            m_temp.open();
            take();
        } else {
            // Each code is bound twice; a statement takes fewer than 2,100 parameters.
            for (qsizetype start = 0; start < texts.size(); start += kInsertChunk) {
                const int n = int(qMin<qsizetype>(kInsertChunk, texts.size() - start));
                QStringList names;
                for (int i = 0; i < n; ++i)
                    names << QStringLiteral(":vcode%1").arg(i);
                PrepareQuery(m_temp, goodsListStatement(names.join(QStringLiteral(", "))));
                m_temp.setParam(QStringLiteral("ShelfCode"), shelfCode);
                for (int i = 0; i < n; ++i)
                    m_temp.setParam(QStringLiteral("vcode%1").arg(i), texts.at(start + i));
                m_temp.open();
                take();
            }
        }
    }

    const auto named = [&](const QString &t) -> QVector<int> {
        const QString key = plat::codeKey(t);
        const auto code = byCode.constFind(key);
        if (code != byCode.constEnd())
            return {*code}; // a goods code names that goods alone
        return byBarcode.value(key);
    };
    list.decide([&](const QString &t) { return !named(t).isEmpty(); });

    GoodsListPreview preview;
    preview.shelfCode = shelfCode;
    preview.headerLine = list.headerLine();
    QHash<int, int> firstLine; // goods (its place in `found`) -> the line that named it first
    for (const GoodsListLine &line : list.lines()) {
        const QVector<int> goods = line.text.size() > kLongestCode ? QVector<int>() : named(line.text);
        if (goods.isEmpty()) {
            preview.notFound.append({line.line, line.text, {}, 0});
            continue;
        }
        for (int g : goods) {
            const Found &f = found.at(g);
            const auto first = firstLine.constFind(g);
            if (first != firstLine.constEnd()) {
                preview.repeated.append({line.line, line.text, f.goods, *first});
                continue;
            }
            firstLine.insert(g, line.line);
            (f.held ? preview.onShelf : preview.toAdd).append({line.line, line.text, f.goods, 0});
        }
    }
    return preview;
}

GoodsAdded ShelfRegister::addGoodsList(const GoodsListPreview &preview)
{
    QVector<GoodsToAdd> goods;
    goods.reserve(preview.toAdd.size());
    for (const GoodsListEntry &entry : preview.toAdd)
        goods.append(entry.goods);
    return addGoods(preview.shelfCode, goods, int(preview.onShelf.size()));
}

} // namespace vorbel
