/*
 * Sorts scanned codes into four groups by comparing them with the goods the register lists for one
 * shelf. Each code goes through take(), which answers from hashes in memory or leaves the scan
 * waiting in m_pending; resolve() sorts the waiting ones once a look-up has answered. The shelf
 * must be read before the groups are emptied, because m_found, m_checked and m_missing refer to
 * goods by their index in m_expected. Live scans announce each row by a signal, while a replay
 * stays quiet and ends in one groupsReset().
 */
#include "shelf_check.h"

#include "platform/code_key.h"
#include "platform/ean13.h"
#include "platform/error.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace vorbel {
namespace {

// The first codes of a list, for a message that must stay readable.
QString someCodes(const QStringList &codes)
{
    // The number behind the list is the total, not the rest: 25 codes give the first 20 and then "
    // 等25种".
    constexpr int kShown = 20;
    QString text = codes.mid(0, kShown).join(QStringLiteral("、"));
    if (codes.size() > kShown)
        text += QStringLiteral(" 等%1种").arg(codes.size());
    return text;
}

QString goodsName(const CheckGoods &goods)
{
    // Goods without a name are told by their code alone, which also avoids a blank at the end.
    return goods.fname.isEmpty() ? goods.inCode : goods.inCode + QLatin1Char(' ') + goods.fname;
}

} // namespace

QString checkGroupCaption(CheckGroup group)
{
    // There is no default label, so a compiler that checks switches over enums can point out a
    // group added later and forgotten here.
    switch (group) {
    case CheckGroup::Checked: return QStringLiteral("已核对");
    case CheckGroup::Missing: return QStringLiteral("未扫到");
    case CheckGroup::Foreign: return QStringLiteral("不属于本货架");
    case CheckGroup::Unknown: return QStringLiteral("未知条码");
    }
    return QString();
}

QString ScanResult::words() const
{
    switch (kind) {
    case ScanKind::Ignored: return QString();
    case ScanKind::Misread: return QStringLiteral("条码有误，请重新扫描：") + code;
    case ScanKind::Checked: return QStringLiteral("已核对：") + goodsName(goods);
    case ScanKind::Duplicate:
        // The goods is empty when the code was scanned before but is unknown or still waits for
        // its look-up; the code itself is shown then.
        return QStringLiteral("重复扫描：") + (goods.inCode.isEmpty() ? code : goodsName(goods));
    case ScanKind::Foreign:
        // An empty shelf list means goods assigned to no shelf. With the shelves A1 and B2 the
        // text ends in "（在货架 A1、B2）".
        return QStringLiteral("不属于本货架：") + goodsName(goods)
            + (goods.shelves.isEmpty() ? QStringLiteral("（未分配货架）")
                                       : QStringLiteral("（在货架 %1）").arg(goods.shelves.join(QStringLiteral("、"))));
    case ScanKind::Unknown: return QStringLiteral("未知条码：") + code;
    case ScanKind::Pending: return QStringLiteral("查询中：") + code;
    }
    return QString();
}

QString ShelfChange::inWords() const
{
    // A deleted shelf is told alone: lists of goods moved on or off it would mean nothing.
    if (shelfGone)
        return QStringLiteral("货架已被删除");
    QStringList parts;
    if (!added.isEmpty())
        parts << QStringLiteral("新增 ") + someCodes(added);
    if (!removed.isEmpty())
        parts << QStringLiteral("移走 ") + someCodes(removed);
    return parts.join(QStringLiteral("；"));
}

bool isMisreadEan13(const QString &code)
{
    // In 1234567890128 the digits in odd places add up to 26 and those in even places to 22, taken
    // three times; 26 + 66 = 92 needs 8 to reach 100, so the code is valid. With 7 as its last
    // digit it is a misread.
    return plat::hasEan13Form(code) && !plat::isValidEan13(code);
}

namespace {
// m_known of a code that names no goods, and of a misread.
constexpr int kNoGoods = -1;
// Both marks are negative, so that a test against zero tells them from the indexes into m_lookedUp
// that m_known also holds.
constexpr int kMisread = -2;
} // namespace

ShelfCheck::ShelfCheck(ShelfRegister *shelves, QObject *parent) : QObject(parent), m_shelves(shelves) {}

ShelfCheck::~ShelfCheck() = default;

ShelfRegister *ShelfCheck::shelves() const
{
    // The QPointer turns null when the register is destroyed. Throwing here lets the callers use
    // the result without a test of their own.
    if (!m_shelves)
        throw plat::Error(QStringLiteral("货架－商品对照窗口已关闭"));
    return m_shelves;
}

bool ShelfCheck::readShelf(const QString &shelfCode)
{
    // Read into a local first: if the register throws, no member has changed yet and a running
    // check stays as it was.
    CheckShelfRead read = shelves()->readCheckShelf(shelfCode);
    m_shelfCode = shelfCode;
    m_shelfName = read.name;
    m_expected = std::move(read.goods);
    m_expectedByCode.clear();
    // A bar code names a goods only where no goods code of the shelf is the same text.
    for (int i = 0; i < m_expected.size(); ++i)
        if (!m_expected.at(i).barcode.isEmpty())
            m_expectedByCode.insert(plat::codeKey(m_expected.at(i).barcode), i);
    // This pass must come second, since insert() replaces an entry. If goods 0 has bar code 500
    // and goods 1 has goods code 500, the first pass maps 500 to 0 and this one changes it to 1.
    for (int i = 0; i < m_expected.size(); ++i)
        m_expectedByCode.insert(plat::codeKey(m_expected.at(i).inCode), i);
    return read.exists;
}

void ShelfCheck::clearGroups()
{
    // Sized by m_expected, so readShelf() has to run before this. What was learnt from look-ups is
    // left alone here; start() and resume() empty it themselves.
    m_found = QVector<bool>(m_expected.size(), false);
    m_scans.clear();
    m_scannedCodes.clear();
    m_foundGoods.clear();
    m_pending.clear();
    m_misreadUnlessFound.clear();
    m_checked.clear();
    m_missing.resize(m_expected.size());
    // Every expected goods begins as missing: three goods give 0, 1, 2. The rising order is what
    // the binary search in markFound() relies on.
    std::iota(m_missing.begin(), m_missing.end(), 0);
    m_foreign.clear();
    m_unknown.clear();
}

bool ShelfCheck::start(const QString &shelfCode)
{
    const bool exists = readShelf(shelfCode);
    // Answers of earlier look-ups are forgotten, because they were asked for the shelf checked
    // before and the register may have changed since.
    m_known.clear();
    m_lookedUp.clear();
    m_started = QDateTime::currentDateTime();
    clearGroups();
    emit groupsReset();
    return exists;
}

ShelfChange ShelfCheck::resume(const SavedCheck &saved)
{
    ShelfChange change;
    change.shelfGone = !readShelf(saved.shelfCode);
    m_known.clear();
    m_lookedUp.clear();
    m_started = saved.started;
    // The two sets hold keys, so that codes are compared in the same form as scans are. With A and
    // B saved and B and C on the shelf now, A is reported as removed and C as added.
    QSet<QString> now;
    for (const CheckGoods &g : std::as_const(m_expected))
        now.insert(plat::codeKey(g.inCode));
    QSet<QString> then;
    for (const QString &code : saved.expected) {
        then.insert(plat::codeKey(code));
        if (!now.contains(plat::codeKey(code)))
            change.removed << code;
    }
    for (const CheckGoods &g : std::as_const(m_expected))
        if (!then.contains(plat::codeKey(g.inCode)))
            change.added << g.inCode;
    if (change.shelfGone) {
        // Without this, all the goods saved with the check would be reported as moved away,
        // although the shelf itself is gone. The scans are not replayed, so no look-up is sent
        // either.
        change.removed.clear();
        clearGroups();
        emit groupsReset();
        return change;
    }
    replay(saved.scans);
    return change;
}

ShelfChange ShelfCheck::reload()
{
    // The copy must be taken before resume(): reading the shelf replaces m_expected, from which
    // the saved goods codes come, and clearGroups() empties the m_scans that the replay has to
    // walk through.
    const SavedCheck before = snapshot();
    return resume(before);
}

void ShelfCheck::replay(const QVector<CheckScan> &scans)
{
    clearGroups();
    // Each scan keeps its original time but is sorted afresh, so a goods can land in another group
    // than before if the shelf has changed.
    for (const CheckScan &s : scans)
        take(s.code, s.at, true);
    // The codes not on the shelf, looked up together.
    if (!m_pending.isEmpty()) {
        QStringList codes;
        for (int scan : std::as_const(m_pending))
            codes << m_scans.at(scan).code;
        resolve(shelves()->lookUpCodes(m_shelfCode, codes), true);
    }
    emit groupsReset();
}

ScanResult ShelfCheck::scan(const QString &typed)
{
    ScanResult result = take(typed.trimmed(), QDateTime::currentDateTime(), false);
    // The scan that brings the waiting codes to kLookUpBatch sends them itself, which keeps one
    // look-up bounded however fast codes come in.
    if (m_pending.size() >= kLookUpBatch)
        lookUpPending();
    return result;
}

ScanResult ShelfCheck::take(const QString &code, const QDateTime &at, bool replaying)
{
    ScanResult result;
    result.code = code;
    if (code.isEmpty())
        return result;
    // Comparisons use the key; the code as scanned is kept for display and for the saved check.
    const QString key = plat::codeKey(code);
    const auto expected = m_expectedByCode.constFind(key);
    // Thirteen digits with a wrong check digit are a misread unless a goods has that code:
    // goods codes of thirteen digits are common, and they carry no check digit.
    const bool badCheckDigit = expected == m_expectedByCode.cend() && isMisreadEan13(code);
    // A code not met before gives the default 0, which is not kMisread, and goes on. A code
    // already refused stops here and leaves no trace in the scans.
    if (badCheckDigit && m_known.value(key, 0) == kMisread) {
        result.kind = ScanKind::Misread;
        return result;
    }
    // This also catches a code whose look-up is still waiting, so that it is not sent twice; its
    // goods is not known yet and stays empty in the result.
    if (m_scannedCodes.contains(key)) {
        result.kind = ScanKind::Duplicate;
        if (expected != m_expectedByCode.cend())
            result.goods = m_expected.at(*expected);
        else if (const int known = m_known.value(key, kNoGoods); known >= 0)
            result.goods = m_lookedUp.at(known);
        return result;
    }
    // With goods code 100 and bar code 200, both keys lead to the same index. After a scan of 100,
    // a scan of 200 ends here and is not recorded, so scanCount() stays as it was.
    if (expected != m_expectedByCode.cend() && m_found.at(*expected)) {
        // The same goods by its other code.
        result.kind = ScanKind::Duplicate;
        result.goods = m_expected.at(*expected);
        return result;
    }
    if (const auto known = m_known.constFind(key); known != m_known.cend() && *known >= 0
        && m_foundGoods.contains(plat::codeKey(m_lookedUp.at(*known).inCode))) {
        result.kind = ScanKind::Duplicate;
        result.goods = m_lookedUp.at(*known);
        return result;
    }
    // From here on the scan counts. Its key and its entry in m_scans are added together, before
    // any sorting, because the steps below refer to the last entry.
    m_scannedCodes.insert(key);
    m_scans.append({code, at});
    if (expected != m_expectedByCode.cend()) {
        markFound(*expected, replaying);
        result.kind = ScanKind::Checked;
        result.goods = m_expected.at(*expected);
        return result;
    }
    if (const auto known = m_known.constFind(key); known != m_known.cend()) {
        if (*known < 0) {
            addUnknown(m_scans.last(), replaying);
            result.kind = ScanKind::Unknown;
            return result;
        }
        result.goods = m_lookedUp.at(*known);
        m_foundGoods.insert(plat::codeKey(result.goods.inCode));
        addForeign(result.goods, replaying);
        result.kind = ScanKind::Foreign;
        return result;
    }
    // The index is kept, not the code, so entries of m_scans must not be removed while scans wait;
    // resolve() removes them after its loop.
    m_pending.append(int(m_scans.size()) - 1);
    // Whether this is a misread can be told only by the look-up, so the suspicion is kept by key
    // until resolve() has the answer.
    if (badCheckDigit)
        m_misreadUnlessFound.insert(key);
    result.kind = ScanKind::Pending;
    return result;
}

void ShelfCheck::markFound(int expectedIndex, bool replaying)
{
    // The goods must not have been found before, which take() has tested: the search below expects
    // its index still in m_missing and would otherwise erase another row.
    m_found[expectedIndex] = true;
    m_foundGoods.insert(plat::codeKey(m_expected.at(expectedIndex).inCode));
    m_checked.append(expectedIndex);
    // The missing goods stay in code order: found by halving.
    const auto at = std::lower_bound(m_missing.begin(), m_missing.end(), expectedIndex);
    // The row is worked out before erase() makes the iterator invalid. With 0, 2, 5 missing,
    // finding 2 gives row 1 and leaves 0, 5.
    const int row = int(at - m_missing.begin());
    m_missing.erase(at);
    if (replaying)
        return;
    // Both lists are changed before the first signal, so a listener that adds Checked and Missing
    // gets the full number of the shelf's goods.
    emit rowInserted(CheckGroup::Checked, int(m_checked.size()) - 1);
    emit rowRemoved(CheckGroup::Missing, row);
}

void ShelfCheck::addForeign(const CheckGoods &goods, bool replaying)
{
    m_foreign.append(goods);
    if (!replaying)
        emit rowInserted(CheckGroup::Foreign, int(m_foreign.size()) - 1);
}

void ShelfCheck::addUnknown(const CheckScan &scan, bool replaying)
{
    m_unknown.append(scan);
    if (!replaying)
        emit rowInserted(CheckGroup::Unknown, int(m_unknown.size()) - 1);
}

void ShelfCheck::lookUpPending()
{
    if (m_pending.isEmpty())
        return;
    QStringList codes;
    codes.reserve(m_pending.size());
    for (int scan : std::as_const(m_pending))
        codes << m_scans.at(scan).code;
    // If the look-up throws, resolve() is not reached and m_pending is untouched, so the same
    // codes go out with the next call.
    resolve(shelves()->lookUpCodes(m_shelfCode, codes), false);
}

void ShelfCheck::resolve(const QVector<CheckGoods> &found, bool replaying)
{
    // A code names the goods of that goods code, else the goods of that bar code.
    QHash<QString, int> byCode, byBarcode;
    // Two hashes keep goods codes apart from bar codes. Where several goods share a bar code, the
    // first in the answer keeps it.
    for (int i = 0; i < found.size(); ++i) {
        byCode.insert(plat::codeKey(found.at(i).inCode), i);
        if (!found.at(i).barcode.isEmpty() && !byBarcode.contains(plat::codeKey(found.at(i).barcode)))
            byBarcode.insert(plat::codeKey(found.at(i).barcode), i);
    }
    QVector<int> dropped; // misreads, and scans of a goods found before by its other code
    // The list is emptied before any signal is sent, so a slot that asks hasPending() or starts
    // another look-up does not meet these scans again.
    const QVector<int> pending = std::exchange(m_pending, {});
    for (int scan : pending) {
        ScanResult result;
        result.code = m_scans.at(scan).code;
        const QString key = plat::codeKey(result.code);
        // The goods code wins: if 500 is the goods code of one goods and the bar code of another,
        // the scan means the first.
        const int index = byCode.value(key, byBarcode.value(key, -1));
        if (index < 0 && m_misreadUnlessFound.contains(key)) {
            // Not scanned after all: the next scan of it is refused from memory.
            m_known.insert(key, kMisread);
            m_scannedCodes.remove(key);
            dropped << scan;
            result.kind = ScanKind::Misread;
        } else if (index < 0) {
            m_known.insert(key, kNoGoods);
            addUnknown(m_scans.at(scan), replaying);
            result.kind = ScanKind::Unknown;
        } else {
            result.goods = found.at(index);
            // The index is the size before the append on the next line, so these two lines belong
            // together in this order.
            m_known.insert(key, int(m_lookedUp.size()));
            m_lookedUp.append(result.goods);
            const QString goodsKey = plat::codeKey(result.goods.inCode);
            // m_foundGoods covers goods of the shelf as well as foreign ones. The scan is dropped,
            // but its key stays in m_scannedCodes, so scanning the same code again is answered as
            // a duplicate at once.
            if (m_foundGoods.contains(goodsKey)) {
                dropped << scan;
                result.kind = ScanKind::Duplicate;
            } else {
                m_foundGoods.insert(goodsKey);
                addForeign(result.goods, replaying);
                result.kind = ScanKind::Foreign;
            }
        }
        m_misreadUnlessFound.remove(key);
        if (!replaying)
            emit pendingResolved(result);
    }
    // A goods counts once: the first code of it stays.
    for (auto it = dropped.crbegin(); it != dropped.crend(); ++it)
        m_scans.remove(*it);
}

SavedCheck ShelfCheck::snapshot() const
{
    SavedCheck saved;
    saved.shelfCode = m_shelfCode;
    saved.started = m_started;
    // The goods as last read, so a later resume() reports changes against that read. The groups
    // are not saved, as a replay of the scans yields them again; codes still waiting are among the
    // scans and are looked up then.
    saved.expected = expectedCodes();
    saved.scans = m_scans;
    return saved;
}

QStringList ShelfCheck::expectedCodes() const
{
    QStringList codes;
    codes.reserve(m_expected.size());
    for (const CheckGoods &g : m_expected)
        codes << g.inCode;
    return codes;
}

int ShelfCheck::count(CheckGroup group) const
{
    switch (group) {
    case CheckGroup::Checked: return int(m_checked.size());
    case CheckGroup::Missing: return int(m_missing.size());
    case CheckGroup::Foreign: return int(m_foreign.size());
    case CheckGroup::Unknown: return int(m_unknown.size());
    }
    return 0;
}

const CheckGoods &ShelfCheck::goodsAt(CheckGroup group, int row) const
{
    // Checked and Missing hold indexes into m_expected, Foreign holds the goods themselves. The
    // reference points into the check's own lists, so it must not be kept across a scan or a new
    // read of the shelf.
    switch (group) {
    case CheckGroup::Checked: return m_expected.at(m_checked.at(row));
    case CheckGroup::Missing: return m_expected.at(m_missing.at(row));
    case CheckGroup::Foreign: return m_foreign.at(row);
    case CheckGroup::Unknown: break;
    }
    throw plat::Error(QStringLiteral("The unknown codes are no goods"));
}

const CheckScan &ShelfCheck::unknownAt(int row) const
{
    return m_unknown.at(row);
}

} // namespace vorbel
