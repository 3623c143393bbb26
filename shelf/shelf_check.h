#pragma once
// A shelf check: shop staff walk a shelf with a hand scanner to see whether what stands there
// is what the register says. The check holds what the shelf should hold (read once when it
// starts), every code scanned since, and the four groups that follow from them: goods checked
// (expected and found), goods missing (expected, not found so far), goods found that belong
// elsewhere (registered on another shelf or on none) and codes of no goods.
//
// Each scan is answered from memory. A code that is not one of the shelf's goods waits for its
// look-up, which is sent for many codes at once: when kLookUpBatch codes wait, or when the
// caller asks (the dialog does so as soon as the scanner pauses, and before anything that
// needs the groups complete). A code once looked up is never looked up again.
//
// The check knows no window and sends no statement itself: it reads through the register. Its
// state can be taken out (snapshot) and put back (resume), so that a check can be paused and
// resumed later. User-interface thread only; errors of the register pass on as plat::Error.

#include "shelf_register.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

namespace vorbel {

// What a scanned code turned out to be.
enum class ScanKind {
    Ignored,   // nothing but blanks: no scan
    Misread,   // thirteen digits whose check digit is wrong, and no goods has that code: refused
    Checked,   // one of the shelf's goods, found now
    Duplicate, // a code (or goods) found before: counts once
    Foreign,   // a goods that the register puts on another shelf, or on none
    Unknown,   // no goods has this code
    Pending,   // not one of the shelf's goods: its look-up goes with the next batch
};

struct ScanResult {
    ScanKind kind = ScanKind::Ignored;
    QString code;      // as scanned, without the blanks around it
    CheckGoods goods;  // Checked, Foreign, and Duplicate of a goods
    // The result in words, as the check dialog shows it beside the scan box.
    QString words() const;
};

// The four groups of a check, in the order they are shown.
enum class CheckGroup { Checked, Missing, Foreign, Unknown };
inline constexpr CheckGroup kCheckGroups[] = {CheckGroup::Checked, CheckGroup::Missing, CheckGroup::Foreign,
                                              CheckGroup::Unknown};
// The group's caption: "已核对", "未扫到", "不属于本货架", "未知条码".
QString checkGroupCaption(CheckGroup group);

// One code as scanned, kept for a paused check.
struct CheckScan {
    QString code;
    QDateTime at;
};

// What a paused check keeps.
struct SavedCheck {
    QString shelfCode;
    QDateTime started;
    QStringList expected; // the goods codes of the shelf when the check began
    QVector<CheckScan> scans;
};

// How the shelf changed between the start of a check and now.
struct ShelfChange {
    bool shelfGone = false;
    QStringList added;   // goods put on the shelf since
    QStringList removed; // goods taken off it since
    bool isEmpty() const { return !shelfGone && added.isEmpty() && removed.isEmpty(); }
    // "新增 …；移走 …", the codes of each (the first twenty).
    QString inWords() const;
};

// True for thirteen digits whose last one is not the EAN-13 check digit of the twelve before.
bool isMisreadEan13(const QString &code);

class ShelfCheck : public QObject {
    Q_OBJECT
public:
    // Codes that wait for their look-up before it is sent without being asked for.
    static constexpr int kLookUpBatch = 100;

    explicit ShelfCheck(ShelfRegister *shelves, QObject *parent = nullptr);
    ~ShelfCheck() override;

    // Starts a check of `shelfCode` anew: the shelf's goods are read (one statement) and no
    // code counts as scanned. False when the shelf does not exist.
    bool start(const QString &shelfCode);
    // Puts a paused check back: the shelf is read anew, the scans are taken again in their
    // order (the codes not on the shelf looked up together) and what changed on the shelf
    // since the check began is returned. A shelf that is gone leaves the check empty.
    ShelfChange resume(const SavedCheck &saved);
    // Reads the shelf anew and sorts every scan again, after another workstation changed it;
    // what changed since the last read is returned.
    ShelfChange reload();

    QString shelfCode() const { return m_shelfCode; }
    QString shelfName() const { return m_shelfName; }
    QDateTime started() const { return m_started; }
    bool isStarted() const { return !m_shelfCode.isEmpty(); }

    // Takes one code as the scanner (or the keyboard) typed it.
    ScanResult scan(const QString &typed);
    // Sends the look-up of the codes that wait (one statement per batch) and sorts them.
    void lookUpPending();
    bool hasPending() const { return !m_pending.isEmpty(); }

    // Codes scanned (each once), in their order; what a paused check keeps.
    int scanCount() const { return int(m_scans.size()); }
    SavedCheck snapshot() const;

    // The groups.
    int count(CheckGroup group) const;
    // A goods of a group (Checked, Missing, Foreign).
    const CheckGoods &goodsAt(CheckGroup group, int row) const;
    // A code of the Unknown group, and when it was scanned.
    const CheckScan &unknownAt(int row) const;
    // The goods codes of the shelf as last read, in code order.
    QStringList expectedCodes() const;
    // The goods of the Foreign group that another shelf holds.
    bool isOnOtherShelf(int foreignRow) const { return !goodsAt(CheckGroup::Foreign, foreignRow).shelves.isEmpty(); }

signals:
    // A row joined a group at `row` (rows after it moved down), or left it.
    void rowInserted(vorbel::CheckGroup group, int row);
    void rowRemoved(vorbel::CheckGroup group, int row);
    // Every group was filled anew.
    void groupsReset();
    // A code that waited for its look-up has been sorted.
    void pendingResolved(const vorbel::ScanResult &result);

private:
    ShelfRegister *shelves() const;
    bool readShelf(const QString &shelfCode);
    // Sorts one code; `replaying` leaves out the signals of single rows.
    ScanResult take(const QString &code, const QDateTime &at, bool replaying);
    void markFound(int expectedIndex, bool replaying);
    void addForeign(const CheckGoods &goods, bool replaying);
    void addUnknown(const CheckScan &scan, bool replaying);
    void resolve(const QVector<CheckGoods> &found, bool replaying);
    void clearGroups();
    void replay(const QVector<CheckScan> &scans);

    QPointer<ShelfRegister> m_shelves;
    QString m_shelfCode;
    QString m_shelfName;
    QDateTime m_started;

    QVector<CheckGoods> m_expected;         // in code order
    QHash<QString, int> m_expectedByCode;   // goods code and bar code -> m_expected index
    QVector<bool> m_found;                  // per m_expected
    QVector<CheckScan> m_scans;             // each code once, in scan order
    QSet<QString> m_scannedCodes;           // their keys
    QSet<QString> m_foundGoods;             // keys of the goods codes found, any group
    QHash<QString, int> m_known;            // looked-up code key -> m_lookedUp index, or none
    QSet<QString> m_misreadUnlessFound;     // keys waiting: thirteen digits, wrong check digit
    QVector<CheckGoods> m_lookedUp;
    QVector<int> m_pending;                 // m_scans indexes waiting for their look-up

    QVector<int> m_checked;                 // m_expected indexes, in scan order
    QVector<int> m_missing;                 // m_expected indexes, in code order
    QVector<CheckGoods> m_foreign;          // in scan order
    QVector<CheckScan> m_unknown;           // in scan order
};

} // namespace vorbel
