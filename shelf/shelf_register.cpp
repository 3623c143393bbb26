#include "shelf_register.h"

#include "common/operation_refused.h"
#include "row_statements.h"
#include "shelf_conflict.h"

#include "host_link/library_connection.h"
#include "platform/code_key.h"
#include "platform/error.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

namespace vorbel {
namespace {

TLastShelfValues lastShelfValues;

QString libraryDatabase()
{
    return LibraryConnection() ? LibraryConnection()->databaseName() : QString();
}

// A stored column compared with the value it had when read, null-safe. Texts are read without
// the blanks the server pads a fixed-width value with, so the column is compared trimmed. The
// parameter tested for null is cast: a server that prepares statements must know its type.
QString unchangedText(const QString &column)
{
    return QStringLiteral("  and (rtrim(%1) = :OLD_%1 or %1 is null and cast(:OLD_%1 as varchar(254)) is null)").arg(column);
}

QString unchangedNumber(const QString &column)
{
    return QStringLiteral("  and (%1 = :OLD_%1 or %1 is null and cast(:OLD_%1 as decimal(19,4)) is null)").arg(column);
}

// Every stored column of the goods rows of a shelf among a list of codes ("%1").
const QString kGoodsRows = QStringLiteral("select * from shelfspdz where ShelfCode=:ShelfCode and InCode in (%1) ");
// The goods rows of a shelf, and those among a list of codes ("%1").
const QString kOfShelf = QStringLiteral("ShelfCode=:ShelfCode");
const QString kOfShelfAmong = QStringLiteral("ShelfCode=:ShelfCode and InCode in (%1)");

} // namespace

TLastShelfValues &LastShelfValues() { return lastShelfValues; }

const QString ShelfRegister::kShelfSelect = QStringLiteral("select * from shelf order by shelfcode ");
// The goods of a shelf with their looked-up name, bar code, specs and price joined in: one
// statement per re-read, read a page at a time; the joined columns are the list's looked-up
// fields themselves. A row added without them is looked up on its own with kCalcSelect. A goods
// code without a goods row shows empty texts and price 0.
const QString ShelfRegister::kBodySelect = QStringLiteral(
    "select b.ShelfCode, b.InCode, b.Qty, coalesce(g.fname, '') as fname, coalesce(g.barcode, '') as barcode, "
    "coalesce(g.specs, '') as specs, coalesce(g.snprc, 0) as snprc "
    "from shelfspdz b left join goods g on g.incode = b.InCode where  b.ShelfCode=:ShelfCode ");
const QString ShelfRegister::kCalcSelect =
    QStringLiteral("select fname,barcode,specs,snprc   from goods where incode=:incode ");
const QString ShelfRegister::kDepartments = QStringLiteral("select code, describ from dept ");
const QString ShelfRegister::kDepartmentName = QStringLiteral("select describ from dept where code=:code ");
const QString ShelfRegister::kShelfTest = QStringLiteral("select * from shelf where ShelfCode=:ShelfCode ");
const QString ShelfRegister::kShelfGoodsCodes = QStringLiteral("select InCode from shelfspdz where ShelfCode=:ShelfCode ");
const QString ShelfRegister::kShelfGoodsCount =
    QStringLiteral("select count(*) as goods from shelfspdz where ShelfCode=:ShelfCode ");
const QString ShelfRegister::kShelfDeletedMessage = QStringLiteral("该货架已被其他用户删除！");
const QString ShelfRegister::kCodeTakenMessage = QStringLiteral("货架编号已被其他用户使用");
const QString ShelfRegister::kShelfBusyMessage = QStringLiteral("其他用户正在修改该货架，请稍后再试");
const QString ShelfRegister::kGoodsSelect = QStringLiteral(
    "select * from goods where incode not in (select incode from ShelfSpDz where shelfcode=:shelfcode) ");

ShelfRegister::ShelfRegister(QObject *parent) : QObject(parent)
{
    buildLists();
}

ShelfRegister::~ShelfRegister()
{
    // The lists go first: closing them must not re-read anything.
    disconnect(m_shelfSource, nullptr, this, nullptr);
}

void ShelfRegister::buildLists()
{
    m_shelves = new plat::DataList(this);
    m_shelves->setObjectName(QStringLiteral("QueryShelf"));
    m_shelves->addTextField(QStringLiteral("ShelfCode"), 50);
    m_shelves->addTextField(QStringLiteral("ShelfName"), 50);
    m_shelves->addTextField(QStringLiteral("ShelfType"), 50);
    m_shelves->addTextField(QStringLiteral("ShelfSpecs"), 50);
    m_shelves->addTextField(QStringLiteral("GrpNo"), 6);
    m_shelves->addTextField(QStringLiteral("FzPep"), 12);
    m_shelves->addTextField(QStringLiteral("Remark"), 100);
    m_shelves->setSql(kShelfSelect);
    m_shelves->setKeyFields({QStringLiteral("ShelfCode")}); // read a page at a time
    // The department's name beside its code, for a grid that shows it.
    m_shelves->addCalculatedField(QStringLiteral("GrpName"), plat::FieldKind::Text, 40);
    m_shelves->setCalcHandler([this](plat::DataList &list, int row) {
        if (!m_departmentNames)
            return; // no grid shows them: nothing to look up
        const int grpNo = list.fieldIndex(QStringLiteral("GrpNo"));
        list.setCalculatedValue(row, list.fieldIndex(QStringLiteral("GrpName")),
                                m_departments.value(plat::codeKey(list.fieldValue(row, grpNo).toString())));
    });
    // UpdateSQLShelf. Modify and delete find the row by its code and by every other column as
    // it was read: a shelf that another workstation changed meanwhile changes no row, and the
    // list reports it instead of overwriting that change.
    const QStringList others{QStringLiteral("ShelfName"), QStringLiteral("ShelfType"), QStringLiteral("ShelfSpecs"),
                             QStringLiteral("GrpNo"), QStringLiteral("FzPep"), QStringLiteral("Remark")};
    QStringList asRead;
    for (const QString &column : others)
        asRead << unchangedText(column);
    m_shelves->setInsertSql({QStringLiteral("insert into shelf"),
                             QStringLiteral("  (ShelfCode, ShelfName, ShelfType, ShelfSpecs, GrpNo, FzPep, Remark)"),
                             QStringLiteral("values"),
                             QStringLiteral("  (:ShelfCode, :ShelfName, :ShelfType, :ShelfSpecs, :GrpNo, :FzPep, :Remark)")});
    m_shelves->setModifySql(QStringList{QStringLiteral("update shelf"), QStringLiteral("set"),
                                        QStringLiteral("  ShelfCode = :ShelfCode,"), QStringLiteral("  ShelfName = :ShelfName,"),
                                        QStringLiteral("  ShelfType = :ShelfType,"), QStringLiteral("  ShelfSpecs = :ShelfSpecs,"),
                                        QStringLiteral("  GrpNo = :GrpNo,"), QStringLiteral("  FzPep = :FzPep,"),
                                        QStringLiteral("  Remark = :Remark"), QStringLiteral("where"),
                                        QStringLiteral("  ShelfCode = :OLD_ShelfCode")}
                            + asRead);
    m_shelves->setDeleteSql(QStringList{QStringLiteral("delete from shelf"), QStringLiteral("where"),
                                        QStringLiteral("  ShelfCode = :OLD_ShelfCode")}
                            + asRead);
    connect(m_shelves, &plat::DataList::newRecord, this, [this] {
        const TLastShelfValues &last = LastShelfValues();
        m_shelves->setFieldValue(QStringLiteral("ShelfType"), last.ShelfType);
        m_shelves->setFieldValue(QStringLiteral("ShelfSpecs"), last.ShelfSpecs);
        m_shelves->setFieldValue(QStringLiteral("GrpNo"), last.GrpNo);
        m_shelves->setFieldValue(QStringLiteral("FzPep"), last.FzPep);
    });

    // A posted row's type, specs, department and person become the next new shelf's defaults.
    // They are taken from the row while it is being edited (it is current then), since once it
    // is posted a filter may hide it and make another row current.
    connect(m_shelves, &plat::DataList::dataChanged, this, [this] {
        if (m_shelves->state() != plat::DataList::State::Edit && m_shelves->state() != plat::DataList::State::Insert)
            return;
        m_editedValues = {m_shelves->fieldValue(QStringLiteral("ShelfType")).toString(),
                          m_shelves->fieldValue(QStringLiteral("ShelfSpecs")).toString(),
                          m_shelves->fieldValue(QStringLiteral("GrpNo")).toString(),
                          m_shelves->fieldValue(QStringLiteral("FzPep")).toString()};
    });
    connect(m_shelves, &plat::DataList::afterPost, this, [this] { LastShelfValues() = m_editedValues; });

    m_goods = new plat::DataList(this);
    m_goods->setObjectName(QStringLiteral("QueryBody"));
    m_goods->addCalculatedField(QStringLiteral("fname"), plat::FieldKind::Text, 30);
    m_goods->addCalculatedField(QStringLiteral("barcode"), plat::FieldKind::Text, 30);
    m_goods->addCalculatedField(QStringLiteral("specs"), plat::FieldKind::Text, 12);
    m_goods->addCalculatedField(QStringLiteral("snprc"), plat::FieldKind::Number);
    m_goods->setSql(kBodySelect);
    m_goods->setKeyFields({QStringLiteral("ShelfCode"), QStringLiteral("InCode")}); // read a page at a time
    m_goods->setParam(QStringLiteral("ShelfCode"), QString());
    // UpdateSQL1; the delete also finds the row by its quantity as read.
    m_goods->setInsertSql({QStringLiteral("insert into shelfspdz"), QStringLiteral("  (ShelfCode, InCode, Qty)"),
                           QStringLiteral("values"), QStringLiteral("  (:ShelfCode, :InCode, :Qty)")});
    m_goods->setDeleteSql({QStringLiteral("delete from shelfspdz"), QStringLiteral("where"),
                           QStringLiteral("  ShelfCode = :OLD_ShelfCode and"), QStringLiteral("  InCode = :OLD_InCode"),
                           unchangedNumber(QStringLiteral("Qty"))});
    m_goods->setCalcHandler([this](plat::DataList &list, int row) { calcGoodsRow(list, row); });

    m_temp.setObjectName(QStringLiteral("qryTemp"));
    m_calc.setObjectName(QStringLiteral("qryCalc"));

    m_shelfSource = new plat::DataSource(m_shelves, this);
    m_shelfSource->setObjectName(QStringLiteral("SourceShelf"));
    m_goodsSource = new plat::DataSource(m_goods, this);
    m_goodsSource->setObjectName(QStringLiteral("SourceBody"));
    connect(m_shelfSource, &plat::DataSource::dataChanged, this, &ShelfRegister::followShelves);
}

void ShelfRegister::setPriceFormat(const QString &format)
{
    m_goods->setDisplayFormat(QStringLiteral("snprc"), format);
}

QString ShelfRegister::PriceFormat(int decimals)
{
    if (decimals == 0)
        return QStringLiteral(",0");
    return QStringLiteral(",0.") + QString(qMax(0, decimals), QLatin1Char('0'));
}

RowPicker ShelfRegister::departmentPicker()
{
    // Food (S) and general goods (C).
    return {QStringLiteral("dept where dtype in (\"S\",\"C\") order by code "), QStringLiteral("code|describ"),
            QStringLiteral("部门编码|部门名称")};
}

RowPicker ShelfRegister::shelfPicker()
{
    return {QStringLiteral("shelf order by ShelfCode "), QStringLiteral("ShelfCode|ShelfName"),
            QStringLiteral("货架编码|货架名称")};
}

plat::DataList *ShelfRegister::newGoodsSearch(QObject *owner)
{
    auto *found = new plat::DataList(owner);
    found->setObjectName(QStringLiteral("Query1"));
    found->addTextField(QStringLiteral("incode"), 13);
    found->addTextField(QStringLiteral("barcode"), 30);
    found->addTextField(QStringLiteral("fname"), 30);
    found->addTextField(QStringLiteral("specs"), 12);
    found->addNumberField(QStringLiteral("snprc"));
    found->setSql(QStringLiteral("select * from goods where 1=2")); // never run: empty until the first search
    found->setKeyFields({QStringLiteral("incode")}); // read a page at a time
    return found;
}

void ShelfRegister::reread()
{
    if (m_departmentNames)
        readDepartments();
    m_goodsShelf.reset(); // read anew, whichever shelf comes first
    m_shelves->close();
    m_shelves->setDatabaseName(libraryDatabase());
    m_shelves->setSql(kShelfSelect);
    m_shelves->open(); // re-reads the goods of the first shelf
}

void ShelfRegister::setDepartmentNamesShown(bool shown)
{
    if (shown == m_departmentNames)
        return;
    m_departmentNames = shown;
    if (!shown)
        return;
    readDepartments();
    if (m_shelves->isOpen())
        m_shelves->refreshCalculated();
}

void ShelfRegister::readDepartments()
{
    PrepareQuery(m_temp, kDepartments);
    m_temp.open();
    QHash<QString, QString> names;
    for (m_temp.first(); !m_temp.eof(); m_temp.next())
        names.insert(plat::codeKey(m_temp.field(QStringLiteral("code")).asString()), m_temp.field(QStringLiteral("describ")).asString());
    m_temp.close();
    m_departments = names;
}

QString ShelfRegister::departmentName(const QString &code)
{
    if (code.isEmpty())
        return QString();
    if (m_departmentNames)
        return m_departments.value(plat::codeKey(code));
    PrepareQuery(m_temp, kDepartmentName);
    m_temp.setParam(QStringLiteral("code"), code);
    m_temp.open();
    const QString name = m_temp.isEmpty() ? QString() : m_temp.field(QStringLiteral("describ")).asString();
    m_temp.close();
    return name;
}

void ShelfRegister::followShelves()
{
    if (m_goodsHeld > 0) {
        return; // an operation under way reads them once, when it is done
    }
    // Only when what the goods list shows can have changed: another shelf is current, or the
    // list holds changes that reading drops. A shelf's name edited, posted or saved changes no
    // goods.
    if (m_goods->isOpen() && !m_goods->updatesPending() && m_goodsShelf && *m_goodsShelf == plat::codeKey(currentShelfCode()))
        return;
    rereadGoods();
}

void ShelfRegister::rereadGoods()
{
    m_goodsShelf.reset();
    // A shelf not yet saved holds no goods, whatever code is typed for it.
    if (m_shelves->isOpen() && m_shelves->state() == plat::DataList::State::Insert) {
        m_goods->close();
        return;
    }
    // Opening closes the list first (its pending changes go), so the grid is told once, of
    // the new rows; the statement is set again only when it is another.
    m_goods->setDatabaseName(libraryDatabase());
    if (m_goods->sql() != kBodySelect)
        m_goods->setSql(kBodySelect);
    const QString code = currentShelfCode();
    m_goods->setParam(QStringLiteral("ShelfCode"), code);
    m_goods->open();
    m_goodsShelf = plat::codeKey(code);
}

QString ShelfRegister::currentShelfCode() const
{
    if (!m_shelves->isOpen() || m_shelves->isEmpty())
        return QString();
    return m_shelves->fieldValue(QStringLiteral("ShelfCode")).toString();
}

QString ShelfRegister::currentGoodsCode() const
{
    if (!m_goods->isOpen() || m_goods->isEmpty())
        return QString();
    return m_goods->fieldValue(QStringLiteral("InCode")).toString();
}

bool ShelfRegister::isCurrentShelf(const QString &code) const
{
    return m_shelves->isOpen() && !m_shelves->isEmpty() && plat::sameCode(currentShelfCode(), code);
}

void ShelfRegister::calcGoodsRow(plat::DataList &list, int row)
{
    // Rows read carry their looked-up columns; this runs for a row added or changed here.
    // Before its goods code is set a row matches nothing.
    QVariant values[4];
    const QVariant inCode = list.fieldValue(row, QStringLiteral("InCode"));
    if (!inCode.isNull()) {
        PrepareQuery(m_calc, kCalcSelect);
        m_calc.setParam(QStringLiteral("incode"), inCode);
        m_calc.open();
        if (!m_calc.isEmpty()) {
            values[0] = m_calc.field(QStringLiteral("fname")).value();
            values[1] = m_calc.field(QStringLiteral("barcode")).value();
            values[2] = m_calc.field(QStringLiteral("specs")).value();
            values[3] = m_calc.field(QStringLiteral("snprc")).value();
        }
        m_calc.close();
    }
    // A goods row without a goods record shows empty texts and price 0.
    static const char *const names[3] = {"fname", "barcode", "specs"};
    for (int i = 0; i < 3; ++i)
        list.setCalculatedValue(row, QLatin1String(names[i]), values[i].isNull() ? QString() : values[i].toString());
    list.setCalculatedValue(row, QStringLiteral("snprc"), values[3].isNull() ? 0.0 : values[3].toDouble());
}

int ShelfRegister::goodsCount(const QString &shelfCode)
{
    // The goods list holds every goods of the shelf as the database holds them: its rows tell.
    if (isCurrentShelf(shelfCode) && m_goods->isOpen() && !m_goods->canFetchMore() && !m_goods->isFiltered()
        && !m_goods->updatesPending() && m_goods->state() == plat::DataList::State::Browse)
        return m_goods->recordCount();
    PrepareQuery(m_temp, kShelfGoodsCount);
    m_temp.setParam(QStringLiteral("ShelfCode"), shelfCode);
    m_temp.open();
    const int count = m_temp.isEmpty() ? 0 : m_temp.field(QStringLiteral("goods")).asInteger();
    m_temp.close();
    return count;
}

bool ShelfRegister::shelfExists(const QString &code)
{
    PrepareQuery(m_temp, kShelfTest);
    m_temp.setParam(QStringLiteral("ShelfCode"), code);
    m_temp.open();
    const bool found = !m_temp.isEmpty();
    m_temp.close();
    return found;
}

void ShelfRegister::inTransaction(const std::function<void()> &work, const std::function<void()> &undo,
                                  const QString &keyTaken)
{
    QString message;
    // A refusal stays one: nothing was changed, and the caller tells it as such.
    std::optional<QString> refusalDetails;
    try {
        Transaction transaction;
        // The server may have ended the transaction itself; say so rather than hide it.
        const auto rollBack = [&] {
            try {
                transaction.rollback();
            } catch (...) {
                message += QLatin1Char('\n') + plat::messageOf(std::current_exception());
            }
        };
        try {
            work();
            transaction.commit();
            return;
        } catch (const OperationRefused &refused) {
            message = refused.message();
            refusalDetails = refused.details();
            rollBack();
        } catch (...) {
            message = conflictMessage(std::current_exception(), keyTaken);
            rollBack();
        }
    } catch (...) {
        // The begin itself failed (the embedded database's write lock not had in time).
        message = conflictMessage(std::current_exception(), keyTaken);
    }
    try {
        if (undo)
            undo();
    } catch (...) {
        message += QLatin1Char('\n') + plat::messageOf(std::current_exception());
    }
    emit operationFailed();
    if (refusalDetails)
        throw OperationRefused(message, *refusalDetails);
    throw plat::Error(message);
}

void ShelfRegister::record(UndoEntry entry)
{
    m_undo.push(std::move(entry));
    emit undoChanged();
}

QString ShelfRegister::conflictMessage(const std::exception_ptr &error, const QString &keyTaken)
{
    // The conflicts that workstations sharing a server meet are told in the window's words,
    // the server's own text under them as a detail.
    try {
        std::rethrow_exception(error);
    } catch (const plat::ServerError &e) {
        switch (e.conflict()) {
        case plat::ServerError::Conflict::KeyTaken: return keyTaken + QLatin1Char('\n') + e.message();
        case plat::ServerError::Conflict::LockTimeout:
        case plat::ServerError::Conflict::Deadlock: return kShelfBusyMessage + QLatin1Char('\n') + e.message();
        case plat::ServerError::Conflict::None: break;
        }
        return e.message();
    } catch (...) {
    }
    return plat::messageOf(error);
}

// ---- The shelf being edited ----

void ShelfRegister::beginNewShelf()
{
    // Where a cancel goes back to.
    if (m_shelves->state() == plat::DataList::State::Browse)
        m_returnTo = currentShelfCode();
    m_shelves->append(); // starts from the shelf saved last
}

void ShelfRegister::beginEditShelf()
{
    m_shelves->edit();
}

void ShelfRegister::setDepartment(const QString &code)
{
    m_shelves->edit(); // already editing, normally
    m_shelves->setFieldValue(QStringLiteral("GrpNo"), code);
}

void ShelfRegister::saveShelf()
{
    const bool adding = m_shelves->state() == plat::DataList::State::Insert;
    const QString oldCode = m_shelves->oldValue(QStringLiteral("ShelfCode")).toString();
    const QStringList fields = m_shelves->fieldNames();
    QVector<QVariant> typed, asRead, now;
    for (const QString &field : fields) {
        typed << m_shelves->fieldValue(field);
        asRead << m_shelves->oldValue(field);
    }
    bool gone = false;
    try {
        inTransaction(
            [this] {
                // Posting the new shelf changes the current code: its goods are read after the
                // commit, not inside the transaction (where the read would hold the embedded
                // database's read lock against the other workstations' writes).
                const GoodsHeld held(m_goodsHeld);
                m_shelves->applyUpdates();
            },
                      [&] {
                          // Nothing of the failed save stays queued: the list is read again
                          // (another workstation may have changed the shelf), and the shelf is
                          // back in editing with what was typed, for the editor to save again or
                          // cancel.
                          reread();
                          bool asNew = adding;
                          if (!adding) {
                              if (m_shelves->locate(QStringLiteral("ShelfCode"), oldCode, false, false)) {
                                  for (const QString &field : fields)
                                      now << m_shelves->fieldValue(field);
                                  m_shelves->edit();
                              } else {
                                  // Gone meanwhile: what was typed comes back as a new shelf,
                                  // to be saved as new or dropped.
                                  gone = asNew = true;
                              }
                          }
                          if (asNew) {
                              if (adding)
                                  returnToShelf(); // where a cancel of the new shelf goes back to
                              m_shelves->append();
                          }
                          // What the user changed; the rest as the database holds it now.
                          for (int i = 0; i < fields.size(); ++i) {
                              if (m_shelves->fieldDef(i).calculated)
                                  continue;
                              const bool changed = gone || (adding ? !typed.at(i).isNull()
                                                                   : typed.at(i) != asRead.at(i)
                                                                         || typed.at(i).isNull() != asRead.at(i).isNull());
                              if (changed)
                                  m_shelves->setFieldValue(fields.at(i), typed.at(i));
                          }
                      },
                      kCodeTakenMessage);
    } catch (const plat::Error &e) {
        if (adding || !e.message().startsWith(plat::recordChangedMessage()))
            throw;
        ShelfConflict conflict;
        conflict.shelfCode = oldCode;
        conflict.fields = fields;
        conflict.typed = typed;
        conflict.read = asRead;
        conflict.now = now;
        conflict.deleted = gone;
        throw ShelfConflictError(e.message(), conflict);
    }
    // Only now that the server has committed.
    {
        const GoodsHeld held(m_goodsHeld);
        m_shelves->commitUpdates();
    }
    followShelves();
}

void ShelfRegister::cancelShelf()
{
    const bool adding = m_shelves->isOpen() && m_shelves->state() == plat::DataList::State::Insert;
    m_shelves->cancelUpdates();
    if (adding)
        returnToShelf();
}

void ShelfRegister::returnToShelf()
{
    if (!m_returnTo.isEmpty() && !isCurrentShelf(m_returnTo))
        m_shelves->locate(QStringLiteral("ShelfCode"), m_returnTo, false, false);
}

void ShelfRegister::reloadShelf()
{
    m_shelves->cancel(); // back to the values read after the refusal: the database's
    m_shelves->edit();
}

// ---- Operations ----

void ShelfRegister::deleteShelf()
{
    const QString code = currentShelfCode();
    UndoEntry entry;
    entry.kind = UndoEntry::Kind::DeleteShelf;
    entry.shelfCode = code;
    const rowsql::Params shelf{{QStringLiteral("ShelfCode"), code}};
    bool gone = false;
    int goodsRemoved = 0;
    inTransaction(
        [&] {
            // The shelf first, held until the end: an add that holds it finishes before, and one
            // that comes after finds it gone. Its goods and the shelf go together or not at all.
            // Both are read as stored, every column, so that the delete can be undone.
            entry.shelfRow = rowsql::read(m_temp,
                                          LibraryConnection()->server().lockingSelect(QStringLiteral("*"), QStringLiteral("shelf"),
                                                                                      QStringLiteral("ShelfCode = :ShelfCode"),
                                                                                      plat::RowLock::Update),
                                          shelf);
            gone = entry.shelfRow.isEmpty();
            if (gone)
                throw plat::Error(kShelfDeletedMessage);
            entry.goodsRows = rowsql::remove(m_temp, QStringLiteral("shelfspdz"), kOfShelf, shelf);
            goodsRemoved = int(entry.goodsRows.size());
            const GoodsHeld held(m_goodsHeld); // the goods of the next shelf are read once, at the end
            m_shelves->deleteRow();
            m_shelves->applyUpdates();
        },
        [&] {
            // Read again: the shelf and its goods are back (or gone, when another
            // workstation removed them).
            reread();
            if (!gone)
                m_shelves->locate(QStringLiteral("ShelfCode"), code, false, false);
        });
    {
        const GoodsHeld held(m_goodsHeld);
        m_shelves->commitUpdates();
    }
    entry.goodsCodes = entry.goodsRows.texts(QStringLiteral("InCode"));
    record(std::move(entry));
    followShelves();
    emit shelfDeleted(code, goodsRemoved);
}

void ShelfRegister::removeGoods()
{
    if (m_goods->isOpen() && !m_goods->isEmpty())
        removeGoods({m_goods->currentRow()});
}

void ShelfRegister::removeGoods(const QList<int> &rows)
{
    UndoEntry entry;
    entry.kind = UndoEntry::Kind::RemoveGoods;
    entry.shelfCode = currentShelfCode();
    for (int row : rows)
        entry.goodsCodes << m_goods->fieldValue(row, QStringLiteral("InCode")).toString();
    if (entry.goodsCodes.isEmpty())
        return;
    const QString shelf = entry.shelfCode;
    const bool one = rows.size() == 1;
    // Where the first of them stands: the row current once they are gone.
    const int first = *std::min_element(rows.begin(), rows.end());
    inTransaction(
        [&] {
            // A row gone already is told as such, and nothing is removed.
            const auto refuseGone = [&] {
                QSet<QString> stored;
                for (const QString &code : entry.goodsRows.texts(QStringLiteral("InCode")))
                    stored.insert(plat::codeKey(code));
                QStringList gone;
                for (const QString &code : std::as_const(entry.goodsCodes))
                    if (!stored.contains(plat::codeKey(code)))
                        gone << code;
                if (!gone.isEmpty())
                    throw OperationRefused(plat::recordChangedMessage() + QLatin1Char('\n')
                                           + QStringLiteral("商品%1已不在货架%2上：已被其他用户删除。")
                                                 .arg(gone.join(QStringLiteral("、")), entry.shelfCode));
            };
            const rowsql::Params params{{QStringLiteral("ShelfCode"), shelf}};
            if (one) {
                // One goods: the row as stored, for undoing the removal, then the goods list's
                // own delete statement.
                entry.goodsRows = rowsql::readCodes(m_temp, kGoodsRows, entry.goodsCodes, params);
                refuseGone();
                m_goods->moveTo(rows.constFirst());
                m_goods->deleteRow();
                m_goods->applyUpdates();
                return;
            }
            // Several: one statement whatever their number (a chunk of codes each where the
            // server takes no list) that also tells the rows as stored; every one of them or
            // none.
            entry.goodsRows = rowsql::remove(m_temp, QStringLiteral("shelfspdz"), kOfShelfAmong, params, &entry.goodsCodes);
            refuseGone();
        },
        [&] {
            rereadGoods();
            m_goods->locate(QStringLiteral("InCode"), entry.goodsCodes.constFirst(), false, false);
        });
    const int removed = int(entry.goodsCodes.size());
    if (one) {
        m_goods->commitUpdates();
    } else if (!m_goods->updatesPending()) {
        m_goods->removeRowsAsDone(rows); // exactly those went: nothing to read again
    } else {
        rereadGoods();
        while (first >= m_goods->recordCount() && m_goods->canFetchMore())
            m_goods->fetchMore();
        if (!m_goods->isEmpty())
            m_goods->moveTo(qMin(first, m_goods->recordCount() - 1));
    }
    emit goodsRemoved(shelf, removed);
    record(std::move(entry));
}

void ShelfRegister::removeAllGoods()
{
    UndoEntry entry;
    entry.kind = UndoEntry::Kind::RemoveAllGoods;
    entry.shelfCode = currentShelfCode();
    inTransaction(
        [&] {
            // The shelf held, as a delete of it holds it: an add to it waits, so that what is
            // read is what goes.
            PrepareQuery(m_temp, LibraryConnection()->server().lockingSelect(QStringLiteral("ShelfCode"), QStringLiteral("shelf"),
                                                                             QStringLiteral("ShelfCode = :ShelfCode"),
                                                                             plat::RowLock::Update));
            m_temp.setParam(QStringLiteral("ShelfCode"), entry.shelfCode);
            m_temp.open();
            m_temp.close();
            entry.goodsRows = rowsql::remove(m_temp, QStringLiteral("shelfspdz"), kOfShelf,
                                             {{QStringLiteral("ShelfCode"), entry.shelfCode}});
        },
        nullptr);
    rereadGoods(); // the goods grid shows what the shelf holds now: nothing
    emit goodsRemoved(entry.shelfCode, int(entry.goodsRows.size()));
    if (entry.goodsRows.isEmpty())
        return; // nothing changed, nothing to undo
    entry.goodsCodes = entry.goodsRows.texts(QStringLiteral("InCode"));
    record(std::move(entry));
}

} // namespace vorbel
