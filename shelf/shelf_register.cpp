#include "shelf_register.h"

#include "common/operation_refused.h"
#include "row_statements.h"
#include "shelf_conflict.h"

#include "host_link/library_connection.h"
#include "platform/code_key.h"
#include "platform/error.h"
#include "platform/page_statement.h"

#include <QHash>
#include <QRegularExpression>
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

// Every stored column of the goods rows of a shelf among a list of codes ("%1").
const QString kGoodsRows = QStringLiteral("select * from shelfspdz where ShelfCode=:ShelfCode and InCode in (%1) ");
const QString kRemoveGoods = QStringLiteral("delete from shelfspdz where ShelfCode = :ShelfCode and InCode in (%1)");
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
const QString ShelfRegister::kDeleteShelfGoods = QStringLiteral("delete from shelfspdz where ShelfCode=:ShelfCode ");
const QString ShelfRegister::kShelfGoodsCodes = QStringLiteral("select InCode from shelfspdz where ShelfCode=:ShelfCode ");
const QString ShelfRegister::kShelfGoodsCount =
    QStringLiteral("select count(*) as goods from shelfspdz where ShelfCode=:ShelfCode ");
const QString ShelfRegister::kShelfGoodsRows = QStringLiteral("select * from shelfspdz where ShelfCode=:ShelfCode ");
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
            entry.goodsRows = rowsql::read(m_temp, kShelfGoodsRows, shelf);
            PrepareQuery(m_temp, kDeleteShelfGoods);
            m_temp.setParam(QStringLiteral("ShelfCode"), code);
            rowsql::expectChanged(m_temp, entry.goodsRows.size());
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
            // The rows as stored, for undoing the removal; a row gone already is told as such.
            entry.goodsRows = rowsql::readCodes(m_temp, kGoodsRows, entry.goodsCodes,
                                                {{QStringLiteral("ShelfCode"), entry.shelfCode}});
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
            if (one) {
                // One goods: the goods list's own delete statement.
                m_goods->moveTo(rows.constFirst());
                m_goods->deleteRow();
                m_goods->applyUpdates();
                return;
            }
            // Several: one statement whatever their number (a chunk of codes each where the
            // server takes no list), every one of them or none.
            rowsql::forCodes(m_temp, kRemoveGoods, entry.goodsCodes, {{QStringLiteral("ShelfCode"), shelf}},
                             [](plat::Query &q, int count) { rowsql::expectChanged(q, count); });
        },
        [&] {
            rereadGoods();
            m_goods->locate(QStringLiteral("InCode"), entry.goodsCodes.constFirst(), false, false);
        });
    const int removed = int(entry.goodsCodes.size());
    if (one) {
        m_goods->commitUpdates();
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
            entry.goodsRows = rowsql::read(m_temp, kShelfGoodsRows, {{QStringLiteral("ShelfCode"), entry.shelfCode}});
            PrepareQuery(m_temp, kDeleteShelfGoods);
            m_temp.setParam(QStringLiteral("ShelfCode"), entry.shelfCode);
            rowsql::expectChanged(m_temp, entry.goodsRows.size()); // none added meanwhile
        },
        nullptr);
    rereadGoods(); // the goods grid shows what the shelf holds now: nothing
    emit goodsRemoved(entry.shelfCode, int(entry.goodsRows.size()));
    if (entry.goodsRows.isEmpty())
        return; // nothing changed, nothing to undo
    entry.goodsCodes = entry.goodsRows.texts(QStringLiteral("InCode"));
    record(std::move(entry));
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
    const bool returning = LibraryConnection()->server().insertReturns;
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
    const bool returning = LibraryConnection()->server().insertReturns;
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
    found.setDatabaseName(libraryDatabase());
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
