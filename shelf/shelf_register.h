#pragma once
// The shelf register: the model under the shelf–goods window and its dialogs. It owns the
// shelves list and the goods list of the current shelf (with their data sources), sends every
// statement on tables shelf and shelfspdz and the goods look-ups, and runs the operations that
// change them, each inside one server transaction.
//
// Its promise: after every operation, committed or rolled back, both lists hold what the
// database holds. A failed operation leaves no change queued in either list for a later one
// to send: its queued changes are dropped (or the list is read again) before the error passes
// on. Operations raise plat::Error with a message for the user; the register shows no window
// and no message box.
//
// Statements go over LibraryConnection (as PrepareQuery points them); the register needs no
// window, no share block and no application object. Runs on the user-interface thread only.

#include "undo_history.h"

#include "goods_list.h"
#include "platform/data_list.h"
#include "platform/data_source.h"
#include "platform/database.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

namespace vorbel {

// The defaults of a new shelf: the type, specs, department and person of the shelf posted
// last. They outlive the windows and start empty when the library is loaded.
struct TLastShelfValues {
    QString ShelfType;
    QString ShelfSpecs;
    QString GrpNo;
    QString FzPep;
};
TLastShelfValues &LastShelfValues();

// A goods to put on a shelf, with the columns the goods list shows for it (as the search
// found them, so that adding needs no look-up per goods).
struct GoodsToAdd {
    QString inCode;
    QVariant fname;
    QVariant barcode;
    QVariant specs;
    QVariant snprc;
};

// A goods as a shelf check knows it, with the shelves that hold it (the checked one left out).
struct CheckGoods {
    QString inCode;
    QString fname;
    QString barcode;
    QString specs;
    QVariant snprc;
    QStringList shelves;
};

// What a shelf check reads of its shelf when it starts.
struct CheckShelfRead {
    bool exists = false;
    QString name;
    QVector<CheckGoods> goods; // in the order of their codes
};

// The changes that end a shelf check, written together or not at all.
struct ShelfCheckFix {
    QString shelfCode;
    QStringList expected; // the shelf's goods as the check last read them
    QStringList remove;   // of `expected`: goods to take off the shelf
    QStringList add;      // goods to put on it
    // Of `add`: goods to take off the other shelves that hold them, with those shelves as the
    // check read them ("shelf|goods" each).
    QStringList move;
    QStringList moveRows;
    bool isEmpty() const { return remove.isEmpty() && add.isEmpty(); }
};
struct ShelfCheckFixed {
    int removed = 0;
    int added = 0;
    int moved = 0; // rows taken off other shelves
};

// What adding goods did: goods written onto the shelf, goods left out because the shelf
// held them already (or the selection named them twice), and goods the catalogue no longer
// holds (removed from it since the search).
struct GoodsAdded {
    int added = 0;
    int skipped = 0;
    int missing = 0;
};

// A line of a goods list (goods_list.h) as its preview sorts it.
struct GoodsListEntry {
    int line = 0;
    QString text;      // as read
    GoodsToAdd goods;  // the goods it names; its code is empty when none
    int firstLine = 0; // a repeated goods: the line that named it first
};

// A goods list sorted for a shelf before anything is written: the goods to add (found, not on
// the shelf), the goods the shelf holds, the lines that name no goods, and the lines that name
// a goods an earlier line named. A bar code that several goods carry names each of them.
struct GoodsListPreview {
    QString shelfCode;
    int headerLine = 0; // the header row left out, 0 when none
    QVector<GoodsListEntry> toAdd, onShelf, notFound, repeated;
};

// A row picker of the grid-tools library (SelectGridRow): the text after FROM, the fields it
// lists joined by "|" (the choice is the first one's value) and their titles.
struct RowPicker {
    QString tablePart;
    QString fields;
    QString titles;
};

class ShelfRegister : public QObject {
    Q_OBJECT
public:
    explicit ShelfRegister(QObject *parent = nullptr);
    ~ShelfRegister() override;

    // The statements of the lists and of the operations.
    static const QString kShelfSelect;     // the shelves list
    static const QString kBodySelect;      // the goods of a shelf, looked-up columns joined
    static const QString kCalcSelect;      // the look-up of one goods
    static const QString kShelfTest;       // one shelf by code
    static const QString kDepartments;     // every department's code and name
    static const QString kDepartmentName;  // one department's name
    static const QString kShelfGoodsCodes; // the goods codes a shelf holds
    static const QString kShelfGoodsCount; // how many goods a shelf holds
    // What the operations tell when another workstation came first.
    static const QString kShelfDeletedMessage; // the shelf is gone
    static const QString kCodeTakenMessage;    // a new shelf's code was taken meanwhile
    static const QString kShelfBusyMessage;    // a row is held, or the server chose this one to give way
    static const QString kGoodsSelect;     // the goods not yet on a shelf, before the condition

    // The shelves list (QueryShelf) and the goods on its current shelf (QueryBody). Every data
    // change of the shelves list re-reads the goods list for the current shelf's code; an error
    // of that re-read passes on to whatever changed the shelves list.
    plat::DataList *shelves() const { return m_shelves; }
    plat::DataList *goods() const { return m_goods; }
    plat::DataSource *shelfSource() const { return m_shelfSource; }
    plat::DataSource *goodsSource() const { return m_goodsSource; }

    // The display format of retail prices in the goods list.
    void setPriceFormat(const QString &format);
    // The display format of retail prices for a number of decimals (",0", ",0.00", ...).
    static QString PriceFormat(int decimals);

    // What the dialogs pick from: the sales-floor departments of a shelf, and the shelves.
    static RowPicker departmentPicker();
    static RowPicker shelfPicker();

    // Reads the shelves anew (the first shelf becomes current) and the goods of that shelf.
    void reread();
    // Reads the goods of the current shelf anew. A new shelf, not yet saved, shows none (the
    // goods list is closed while it is being added).
    void rereadGoods();

    // The current shelf's code; "" when there is no shelf.
    QString currentShelfCode() const;
    // The current goods row's code; "" when the shelf holds none.
    QString currentGoodsCode() const;

    // The shelves list's looked-up field GrpName holds the name of each shelf's department
    // while a grid shows it (the names are read with the shelves then, one statement), else
    // nothing.
    void setDepartmentNamesShown(bool shown);
    // The name of the department with this code ("" when there is none).
    QString departmentName(const QString &code);

    // How many goods the shelf holds: from the goods list when it holds them all, else counted
    // by the server.
    int goodsCount(const QString &shelfCode);

    // True when table shelf has a row with this code (compared as the database compares).
    bool shelfExists(const QString &code);
    // The duplicate test of a new shelf's code: the same question.
    bool isCodeTaken(const QString &code) { return shelfExists(code); }
    // Whether a shelf code names a shelf; a shelf that this register lists but the database no
    // longer holds was deleted by another workstation, and the lists are read again.
    enum class ShelfState { Exists, Unknown, DeletedElsewhere };
    ShelfState shelfState(const QString &code);

    // ---- The shelf being edited (the shelf editor binds its boxes to shelfSource()) ----
    // Appends a new shelf row, current and in editing, starting from LastShelfValues.
    void beginNewShelf();
    // Puts the current shelf into editing.
    void beginEditShelf();
    // Sets the department of the shelf being edited.
    void setDepartment(const QString &code);
    // Saves the shelf being edited (insert or modify) in one transaction. Posting it (as any
    // post of a shelf row) keeps its type, specs, department and person as the defaults of
    // the next new shelf. On failure
    // the list holds the database's rows again and the shelf is back in editing with the
    // values as typed, so that saving again sends it anew, and cancelling drops it; the error
    // passes on. A shelf changed or removed by another workstation since it was read fails
    // with ShelfConflictError ("该记录已被其他用户修改或删除！", shelf_conflict.h): the shelf is
    // back in editing against the values now read, with the fields the user changed as typed
    // and the others as the database holds them, so that saving again applies the user's
    // changes over the other's; a shelf deleted meanwhile is back as a new shelf with every
    // field as typed, so that saving again saves it as new.
    void saveShelf();
    // Drops the shelf being edited (a new row disappears, an edited one gets its values back).
    // After a new shelf the shelf that was current when it was begun is current again.
    void cancelShelf();
    // After a ShelfConflictError: drops what the user typed and edits the shelf again as the
    // database holds it now.
    void reloadShelf();

    // ---- Operations ----
    // Each operation below that changed something is recorded in undoHistory() once it has
    // committed, with exactly the rows it wrote or removed (every stored column).

    // Deletes the current shelf and every goods on it, in one transaction, the shelf held
    // first: goods another workstation is adding to it are removed with it, never left behind.
    // A shelf deleted meanwhile fails with kShelfDeletedMessage.
    void deleteShelf();
    // Removes the current goods row from its shelf. A row that another workstation removed
    // meanwhile is refused with OperationRefused ("该记录已被其他用户修改或删除！" and a line that
    // says it is gone already); the goods list is read again.
    void removeGoods();
    // Removes the goods rows `rows` of the goods list from the current shelf in one
    // transaction, as one change to undo; a row gone already is refused as above. One row goes
    // through the goods list's delete statement; several go with one statement whatever their
    // number (one per 1,000 codes where the server cannot take a list), the goods list read
    // again and the row where the first of them stood current. Emits goodsRemoved.
    void removeGoods(const QList<int> &rows);
    // Removes every goods of the current shelf, the shelf held as by deleteShelf; the goods
    // list is read again (empty).
    void removeAllGoods();
    // Puts goods onto the shelf `shelfCode` in one transaction, skipping those it holds (the
    // server decides, within its insert, also while another workstation adds the same goods);
    // the shelf is held inside the transaction, so that it cannot be deleted under the add. A
    // shelf deleted meanwhile fails the whole add, nothing written, with kShelfDeletedMessage
    // (the lists read again) when this register listed it, else "请输入正确的货架编号！". Goods
    // added to the current shelf enter the goods list as one batch, as the caller found them
    // (their codes as the catalogue spells them). The statements sent do not grow with the
    // number of goods (one insert per 1,000 new goods where the server cannot take a list):
    // where the insert tells which rows it wrote, the shelf's lock with its count, then that
    // insert, and a count of the goods left out only when some code is not the catalogue's
    // own. Emits goodsAdded on success; `skippedBefore` goods that the caller left out because
    // the shelf holds them count as skipped too.
    GoodsAdded addGoods(const QString &shelfCode, const QVector<GoodsToAdd> &goods, int skippedBefore = 0);

    // Puts every goods of the search result `found` (opened by searchGoods, whatever part of
    // it has been read) onto the shelf `shelfCode` with one set-based statement on the server,
    // skipping those it holds, in one transaction; the shelf is tested inside it as by
    // addGoods. The goods list is read again when `shelfCode` is its shelf. Emits goodsAdded.
    // `foundCount` is the number of goods found as the user was shown it (counted anew when
    // negative): what was not added of them counts as skipped.
    GoodsAdded addAllFound(const QString &shelfCode, plat::DataList &found, int foundCount = -1);

    // A list for the goods that searchGoods finds (Query1 of the add-goods dialog), owned by
    // `owner`: the columns the dialog shows, read a page at a time, empty until it is searched.
    static plat::DataList *newGoodsSearch(QObject *owner);
    // Opens `found` on the goods not yet on shelf `shelfCode`, narrowed by `condition` (the
    // text of the query-condition dialog: empty, or " and ..." with an optional ordering at
    // its end). The condition is bracketed, so that an "Or" in it can never bring back goods
    // that stand on the shelf.
    void searchGoods(plat::DataList &found, const QString &shelfCode, const QString &condition);
    // The statement searchGoods sends for a condition text.
    static QString goodsSearchStatement(const QString &condition);

    // ---- Undo ----
    // The changes that can be undone, newest first; they live as long as the register.
    const UndoHistory &undoHistory() const { return m_undo; }
    // Undoes the newest change in one transaction: removes exactly the rows it wrote, or writes
    // back exactly the rows it removed, and reads the lists again where they show them. When
    // the data changed since (one of those rows removed, changed or added again by another
    // workstation, the shelf gone or its code taken) it changes nothing and raises
    // OperationRefused naming what changed; the change can then no longer be undone and leaves
    // the history. Any other failure rolls everything back, raises plat::Error and keeps the
    // change in the history, to be tried again. The caller tests the right the change needed
    // (UndoEntry::right).
    void undoLast();
    // Sorts a goods list for shelf `shelfCode` (see GoodsListPreview), writing nothing. The
    // goods are found by code or bar code with one statement whatever the number of lines (the
    // codes travel as one parameter; where the server cannot split a list, one statement per
    // 1,000 codes).
    GoodsListPreview previewGoodsList(const QString &shelfCode, GoodsList list);
    // The statement of that look-up, for the select of the codes (see ServerTraits::listSelect).
    static QString goodsListStatement(const QString &codes);
    // Adds the preview's goods to add, as addGoods does; the goods it found on the shelf count
    // as skipped.
    GoodsAdded addGoodsList(const GoodsListPreview &preview);
    // ---- The shelf check (shelf_register_check.cpp) ----
    // The shelf and its goods with their looked-up columns, in one statement.
    CheckShelfRead readCheckShelf(const QString &shelfCode);
    // The goods whose code or bar code is one of `codes`, each with the shelves other than
    // `shelfCode` that hold it: one statement for any number of codes where the server splits
    // a list, else one per 500 codes.
    QVector<CheckGoods> lookUpCodes(const QString &shelfCode, const QStringList &codes);
    // Writes the changes of a finished check in one transaction. Inside it the shelf is locked
    // and tested, and what it holds, and the other shelves' rows to move, are compared with
    // what the check read: anything another workstation changed meanwhile fails the whole fix
    // with a message that names it, and nothing is written. The goods list is read again
    // after it, whether it failed or not. Emits shelfChecked on success.
    ShelfCheckFixed fixShelfCheck(const ShelfCheckFix &fix);

signals:
    // After a committed check fix: what it changed.
    void shelfChecked(const QString &shelfCode, int removed, int added, int moved);
    // After a committed add: how many goods went onto which shelf, how many were skipped, and
    // how many the catalogue no longer holds.
    void goodsAdded(const QString &shelfCode, int added, int skipped, int missing);
    // After a committed removal of goods from a shelf: how many the server removed.
    void goodsRemoved(const QString &shelfCode, int removed);
    // After a committed delete of a shelf, with the number of its goods that went with it.
    void shelfDeleted(const QString &shelfCode, int goodsRemoved);
    // An operation failed and was rolled back (its error passes on to the caller).
    void operationFailed();
    // The undo history changed (a change recorded, undone or dropped).
    void undoChanged();
    // A change was undone; its description.
    void undone(const QString &description);

private:
    void buildLists();
    void followShelves();
    void calcGoodsRow(plat::DataList &list, int row);
    // Runs `work` in one transaction. On any error the transaction is rolled back, then
    // `undo` puts the lists back as the database holds them, and one plat::Error with every
    // message (the work's, a failing roll back's, a failing undo's) passes on; an
    // OperationRefused stays one.
    // The conflicts that another workstation causes are told in the register's words (a key
    // taken as `keyTaken`), the server's text as a detail line.
    void inTransaction(const std::function<void()> &work, const std::function<void()> &undo,
                       const QString &keyTaken = kShelfBusyMessage);
    static QString conflictMessage(const std::exception_ptr &error, const QString &keyTaken);
    // The shelf held for an add (and the number of `list`'s goods the catalogue holds, or with
    // `asNamed` holds spelled exactly as named, and, when `held` is given, the shelf holds);
    // false when no such shelf exists.
    bool lockShelfForAdding(const QString &shelfCode, const QString &list, int *found, const QString &parameter = QString(),
                            int *held = nullptr, bool asNamed = false);
    bool wasListed(const QString &shelfCode) const;
    [[noreturn]] void shelfGone(const QString &shelfCode);
    // While one is alive, changes of the shelves list leave the goods list as it is.
    struct GoodsHeld {
        explicit GoodsHeld(int &count) : count(count) { ++count; }
        ~GoodsHeld() { --count; }
        int &count;
    };
    // Makes the shelf that was current when the new shelf was begun current again.
    void returnToShelf();
    void readDepartments();
    bool isCurrentShelf(const QString &code) const;
    void record(UndoEntry entry);
    void recordAdd(const QString &shelfCode, const QStringList &codes);
    // The codes an add wrote, of `candidates` (those it named that the shelf did not hold) and
    // the number it wrote; none when another workstation's rows cannot be told apart.
    std::optional<QStringList> writtenGoods(const QString &shelfCode, const QStringList &candidates, int added);
    // The undo steps (shelf_register_undo.cpp).
    void runUndo(const UndoEntry &entry);
    void undoAddGoods(const UndoEntry &entry);
    void restoreGoods(const UndoEntry &entry);
    void restoreShelf(const UndoEntry &entry);
    void showUndone(const UndoEntry &entry, bool failed);

    plat::DataList *m_shelves = nullptr;
    plat::DataList *m_goods = nullptr;
    plat::DataSource *m_shelfSource = nullptr;
    plat::DataSource *m_goodsSource = nullptr;
    plat::Query m_temp; // qryTemp: the operations' one-off statements
    plat::Query m_calc; // qryCalc: the look-up of one goods

    TLastShelfValues m_editedValues; // of the shelf row being edited
    QString m_returnTo;              // the shelf current when the new shelf was begun
    bool m_departmentNames = false;  // GrpName is filled
    QHash<QString, QString> m_departments; // department names by code
    std::optional<QString> m_goodsShelf; // the shelf (as compared) the goods list was read for
    int m_goodsHeld = 0;
    UndoHistory m_undo;
};

} // namespace vorbel
