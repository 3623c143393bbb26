/*
 * Reads and writes the rows of querysave that belong to one user and one item key. Each method
 * prepares one of the statements below through prepare(), which binds those two keys, then binds
 * the name as stored() gives it or as checkedName() passes it. Reading methods open the query and
 * look at its rows; changing ones go by the number of rows touched where it matters and commit as
 * their last step, so an error raised on the way leaves before the commit.
 */
#include "saved_search_store.h"

#include "host_link/library_connection.h"
#include "platform/code_page_width.h"
#include "platform/database.h"
#include "platform/error.h"

namespace vorbel {
namespace {

const QString kNames = QStringLiteral(
    "select SaveName from querysave where UserCode=:UserCode and Item=:Item order by SaveName ");
const QString kText = QStringLiteral(
    "select SaveText from querysave where UserCode=:UserCode and Item=:Item and SaveName=:SaveName ");
const QString kUpdate = QStringLiteral(
    "update querysave set SaveText=:SaveText where UserCode=:UserCode and Item=:Item and SaveName=:SaveName ");
const QString kInsert = QStringLiteral(
    "insert into querysave (UserCode, Item, SaveName, SaveText) values (:UserCode, :Item, :SaveName, :SaveText)");
const QString kRename = QStringLiteral(
    "update querysave set SaveName=:NewName where UserCode=:UserCode and Item=:Item and SaveName=:SaveName ");
const QString kDelete = QStringLiteral(
    "delete from querysave where UserCode=:UserCode and Item=:Item and SaveName=:SaveName ");

} // namespace

const QString SavedSearchStore::kLastName = QStringLiteral("");
const QString SavedSearchStore::kLastCaption = QStringLiteral("上次的查询");

namespace {
// A text as it is bound: never null, which would be bound as NULL.
QString text(const QString &value)
{
    // In SQL a comparison with NULL holds for no row, so a null name would not find the last
    // search's row.
    return value.isNull() ? QStringLiteral("") : value;
}

// Every statement above has the parameters UserCode and Item, so they are bound here; the caller
// adds those that differ, after this call, since it sets the statement they belong to.
void prepare(plat::Query &q, const QString &statement, const QString &user, const QString &item)
{
    PrepareQuery(q, statement);
    q.setParam(QStringLiteral("UserCode"), user);
    q.setParam(QStringLiteral("Item"), item);
}

// A name as it is stored; the last search's is empty.
QString stored(const QString &name)
{
    return text(name.trimmed());
}
} // namespace

SavedSearchStore::SavedSearchStore(QString userCode, QString itemKey) : m_user(text(userCode)), m_item(text(itemKey)) {}

QStringList SavedSearchStore::names(bool *last) const
{
    plat::Query q;
    prepare(q, kNames, m_user, m_item);
    q.open();
    QStringList out;
    if (last)
        *last = false;
    for (q.first(); !q.eof(); q.next()) {
        // Trimmed before the test, so a name that comes back as blanks counts as the empty one and
        // sets `last` instead of joining the list.
        const QString name = q.field(QStringLiteral("SaveName")).asString().trimmed();
        if (!name.isEmpty())
            out << name;
        else if (last)
            *last = true;
    }
    return out;
}

bool SavedSearchStore::hasLast() const
{
    return exists(kLastName);
}

bool SavedSearchStore::exists(const QString &name) const
{
    plat::Query q;
    prepare(q, kText, m_user, m_item);
    q.setParam(QStringLiteral("SaveName"), stored(name));
    q.open();
    return !q.isEmpty();
}

std::optional<SavedSearch> SavedSearchStore::load(const QString &name) const
{
    plat::Query q;
    prepare(q, kText, m_user, m_item);
    q.setParam(QStringLiteral("SaveName"), stored(name));
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    // A missing row gives none, but a row whose text cannot be read raises: the caller can then
    // tell a deleted search from a damaged one.
    const std::optional<SavedSearch> search = SavedSearch::fromText(q.field(QStringLiteral("SaveText")).asString());
    if (!search)
        throw plat::Error(QStringLiteral("查询“%1”无法读取").arg(name.isEmpty() ? kLastCaption : name));
    return search;
}

void SavedSearchStore::save(const QString &name, const SavedSearch &search)
{
    // The empty name goes round checkedName(), which refuses it. A name of blanks is not empty
    // here, so it is checked and refused, and cannot overwrite the last search by accident.
    const QString key = name.isEmpty() ? stored(kLastName) : checkedName(name);
    Transaction transaction;
    plat::Query q;
    prepare(q, kUpdate, m_user, m_item);
    q.setParam(QStringLiteral("SaveName"), key);
    q.setParam(QStringLiteral("SaveText"), search.toText());
    // No row updated means the name is new, so it is inserted. Both statements share one
    // transaction and one key.
    if (q.execSql() == 0) {
        prepare(q, kInsert, m_user, m_item);
        q.setParam(QStringLiteral("SaveName"), key);
        q.setParam(QStringLiteral("SaveText"), search.toText());
        q.execSql();
    }
    transaction.commit();
}

void SavedSearchStore::rename(const QString &from, const QString &to)
{
    // Checked before the transaction begins, so a name refused for its form costs no work on the
    // server.
    const QString newName = checkedName(to);
    Transaction transaction;
    // Names compare as the database compares them: a change of case alone is a rename.
    if (stored(from).compare(newName, Qt::CaseInsensitive) != 0 && exists(newName))
        throw plat::Error(QStringLiteral("已有名为“%1”的查询").arg(newName));
    plat::Query q;
    prepare(q, kRename, m_user, m_item);
    q.setParam(QStringLiteral("SaveName"), stored(from));
    q.setParam(QStringLiteral("NewName"), newName);
    // The row was gone before the update, for instance deleted elsewhere; raising here skips the
    // commit.
    if (q.execSql() == 0)
        throw plat::Error(QStringLiteral("查询“%1”已不存在").arg(from));
    transaction.commit();
}

void SavedSearchStore::remove(const QString &name)
{
    Transaction transaction;
    plat::Query q;
    prepare(q, kDelete, m_user, m_item);
    q.setParam(QStringLiteral("SaveName"), stored(name));
    // The row count is not looked at, so removing a name that is already gone passes quietly.
    q.execSql();
    transaction.commit();
}

QString SavedSearchStore::checkedName(const QString &name)
{
    // All tests below work on the trimmed name, which is also what is returned: blanks at the ends
    // count neither towards the width nor against the reserved caption.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw plat::Error(QStringLiteral("请输入查询名称！"));
    if (trimmed == kLastCaption)
        throw plat::Error(QStringLiteral("“%1”由系统使用，请另取一个名称").arg(kLastCaption));
    // Counted in bytes: 25 Chinese characters make 50 and fit, 26 make 52 and are refused.
    if (plat::codePageBytes(trimmed) > kNameWidth)
        throw plat::Error(QStringLiteral("查询名称太长：最多%1个字节（一个汉字占两个）").arg(kNameWidth));
    return trimmed;
}

} // namespace vorbel
