#include "server_kind.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>

#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>
#include <sqlite3.h>

namespace plat {
namespace {

bool isOdbc(const QSqlDatabase &db) { return db.driverName() == QLatin1String("QODBC"); }

SQLHANDLE odbcHandle(const QVariant &handle)
{
    return handle.isValid() ? handle.value<SQLHANDLE>() : nullptr;
}

// SQLSTATEs (and native error numbers) of the diagnostic records of an ODBC handle; reading
// them leaves them in place.
QStringList sqlStates(SQLSMALLINT type, SQLHANDLE handle, QStringList *nativeCodes = nullptr, QString *text = nullptr)
{
    QStringList states;
    if (!handle)
        return states;
    for (SQLSMALLINT i = 1; i < 20; ++i) {
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR message[512] = {0};
        SQLSMALLINT length = 0;
        const SQLRETURN r = SQLGetDiagRecA(type, handle, i, state, &native, message, sizeof message, &length);
        if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
            break;
        states << QString::fromLatin1(reinterpret_cast<const char *>(state));
        if (nativeCodes)
            *nativeCodes << QString::number(native);
        if (text)
            *text += QString::fromUtf8(reinterpret_cast<const char *>(message)) + QLatin1Char(' ');
    }
    return states;
}

bool odbcConnectionDead(const QSqlDatabase &db)
{
    SQLHANDLE dbc = odbcHandle(db.driver() ? db.driver()->handle() : QVariant());
    if (!dbc)
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN r = SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    if (r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO)
        return dead == SQL_CD_TRUE;
    return false;
}

bool lostByText(const QSqlError &error)
{
    const QString text = error.text();
    return text.contains(QLatin1String("connection lost"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("connection has been lost"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("connection dead"), Qt::CaseInsensitive);
}

bool anyOfClass08(const QStringList &states)
{
    for (const QString &s : states)
        if (s.startsWith(QLatin1String("08")))
            return true;
    return false;
}

// The first SQLite that returns the rows an insert wrote.
constexpr int kSqliteReturning = 3035000;

// An SQLite version as the library numbers it ("3.40.1": 3040001); 0 when unreadable.
int sqliteVersionNumber(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() < 2)
        return 0;
    bool ok = true;
    int number = 0;
    for (int i = 0; i < 3; ++i) {
        bool partOk = true;
        const int part = i < parts.size() ? parts.at(i).toInt(&partOk) : 0;
        ok = ok && partOk;
        number = number * 1000 + part;
    }
    return ok ? number : 0;
}

// `sqliteVersion`: the version of the library that serves an embedded database.
ServerTraits makeTraits(ServerKind kind, int sqliteVersion)
{
    ServerTraits t;
    t.kind = kind;
    switch (kind) {
    case ServerKind::Embedded:
        t.name = QStringLiteral("SQLite");
        t.writeReturns = sqliteVersion >= kSqliteReturning;
        t.readsHold = true;
        break;
    case ServerKind::SqlServer:
        t.name = QStringLiteral("SQL Server");
        t.dialect.bracketIsLikePattern = true;
        t.dialect.unicodeLiterals = true;
        // OUTPUT without INTO: refused by a table with an enabled trigger; serverTraitsOf turns
        // it off for a database that has any.
        t.writeReturns = true;
        break;
    case ServerKind::PostgreSql:
        t.name = QStringLiteral("PostgreSQL");
        t.dialect.backslashEscapesLike = true;
        t.writeReturns = true;
        break;
    case ServerKind::Other: t.name = QStringLiteral("ODBC"); break;
    }
    return t;
}

} // namespace

QStringList ServerTraits::sessionSetup(int lockTimeoutMs) const
{
    const QString ms = QString::number(qMax(0, lockTimeoutMs));
    switch (kind) {
    case ServerKind::Embedded:
        return {QStringLiteral("PRAGMA foreign_keys = ON"), QStringLiteral("PRAGMA busy_timeout = ") + ms};
    case ServerKind::SqlServer:
        return {QStringLiteral("SET NOCOUNT OFF"), QStringLiteral("SET LOCK_TIMEOUT ") + ms};
    case ServerKind::PostgreSql:
        return {QStringLiteral("SET lock_timeout = ") + ms};
    case ServerKind::Other: break;
    }
    return {};
}

QList<QPair<QString, QString>> ServerTraits::odbcOptions(int lockTimeoutMs) const
{
    switch (kind) {
    case ServerKind::Embedded: return {{QStringLiteral("Timeout"), QString::number(qMax(0, lockTimeoutMs))}};
    case ServerKind::PostgreSql:
        return {{QStringLiteral("Protocol"), QStringLiteral("7.4-1")}, {QStringLiteral("UseServerSidePrepare"), QStringLiteral("0")}};
    case ServerKind::SqlServer:
    case ServerKind::Other: break;
    }
    return {};
}

QString ServerTraits::beginStatement() const
{
    // Deferred, the embedded database would let two writers read and then refuse the one that
    // writes second; taken at once, the second waits for the first (the busy timeout).
    return kind == ServerKind::Embedded ? QStringLiteral("BEGIN IMMEDIATE") : QString();
}

QString ServerTraits::lockingSelect(const QString &columns, const QString &from, const QString &condition, RowLock lock) const
{
    switch (kind) {
    case ServerKind::PostgreSql:
        // A key share holds the row against delete and key change only: an edit of the shelf's
        // name goes on while goods are added to it.
        return QStringLiteral("select %1 from %2 where %3 %4")
            .arg(columns, from, condition, lock == RowLock::Share ? QStringLiteral("for key share") : QStringLiteral("for update"));
    case ServerKind::SqlServer:
        // An update lock in both modes: a shared lock would let a delete's update lock through,
        // and the delete would then remove the shelf under goods being added to it.
        return QStringLiteral("select %1 from %2 with (updlock, holdlock, rowlock) where %3").arg(columns, from, condition);
    case ServerKind::Embedded:
    case ServerKind::Other: break;
    }
    return QStringLiteral("select %1 from %2 where %3").arg(columns, from, condition);
}

namespace {
// What follows the select of insertNew on a server, leaving out the rows held already.
QString leaveOutHeld(ServerKind kind, const QString &table, const QString &held)
{
    switch (kind) {
    case ServerKind::PostgreSql:
        // A row that another transaction is adding makes this one wait for it and then leaves it
        // out; a NOT EXISTS would not see it and fail on the key.
        return QStringLiteral(" on conflict do nothing");
    case ServerKind::SqlServer:
        return QStringLiteral(" and not exists (select 1 from %1 vheld with (updlock, holdlock) where %2)").arg(table, held);
    case ServerKind::Embedded:
    case ServerKind::Other: break;
    }
    return QStringLiteral(" and not exists (select 1 from %1 vheld where %2)").arg(table, held);
}
} // namespace

QString ServerTraits::insertNew(const QString &table, const QString &columns, const QString &select, const QString &held) const
{
    return QStringLiteral("insert into %1 (%2) %3").arg(table, columns, select) + leaveOutHeld(kind, table, held);
}

QString ServerTraits::insertNewReturning(const QString &table, const QString &columns, const QString &select,
                                        const QString &held, const QString &returned) const
{
    if (!writeReturns)
        return {};
    switch (kind) {
    case ServerKind::PostgreSql: return insertNew(table, columns, select, held) + QStringLiteral(" returning %1").arg(returned);
    case ServerKind::SqlServer:
        // OUTPUT stands between the columns and the select.
        return QStringLiteral("insert into %1 (%2) output inserted.%3 %4").arg(table, columns, returned, select)
            + leaveOutHeld(kind, table, held);
    case ServerKind::Embedded:
        // Led by WITH: the SQLite ODBC driver reads the rows only of a statement that begins
        // with SELECT or WITH. One writer at a time, the key decides what is held; "where true"
        // tells the select's end from the ON CONFLICT.
        return QStringLiteral("with vnew (%2) as (%3) insert into %1 (%2) select * from vnew where true on conflict do nothing "
                              "returning %4")
            .arg(table, columns, select, returned);
    case ServerKind::Other: break;
    }
    return {};
}

QString ServerTraits::deleteReturning(const QString &table, const QString &condition) const
{
    if (!writeReturns)
        return {};
    switch (kind) {
    case ServerKind::PostgreSql: return QStringLiteral("delete from %1 where %2 returning *").arg(table, condition);
    case ServerKind::SqlServer: return QStringLiteral("delete from %1 output deleted.* where %2").arg(table, condition);
    case ServerKind::Embedded:
        // Led by WITH, as the insert that returns its rows.
        return QStringLiteral("with vnone (vnone) as (select 1) delete from %1 where %2 returning *").arg(table, condition);
    case ServerKind::Other: break;
    }
    return {};
}

QString ServerTraits::sameSpelling(const QString &a, const QString &b) const
{
    switch (kind) {
    case ServerKind::Embedded: return QStringLiteral("%1 = %2 collate binary").arg(a, b);
    case ServerKind::SqlServer: return QStringLiteral("%1 = %2 collate Latin1_General_BIN2").arg(a, b);
    // citext compares blind to case; text by the database's collation, which tells every
    // character apart.
    case ServerKind::PostgreSql: return QStringLiteral("cast(%1 as text) = cast(%2 as text)").arg(a, b);
    case ServerKind::Other: break;
    }
    return QStringLiteral("%1 = %2").arg(a, b);
}

ServerError::Conflict ServerTraits::conflictOf(const QStringList &states, const QStringList &nativeCodes,
                                              const QString &text) const
{
    using C = ServerError::Conflict;
    const auto hasState = [&](const char *state) { return states.contains(QLatin1String(state)); };
    const auto hasCode = [&](int code) { return nativeCodes.contains(QString::number(code)); };
    switch (kind) {
    case ServerKind::PostgreSql:
        if (hasState("23505"))
            return C::KeyTaken;
        if (hasState("55P03"))
            return C::LockTimeout;
        if (hasState("40P01") || hasState("40001"))
            return C::Deadlock;
        return C::None;
    case ServerKind::SqlServer:
        if (hasCode(2627) || hasCode(2601))
            return C::KeyTaken;
        if (hasCode(1222))
            return C::LockTimeout;
        if (hasCode(1205))
            return C::Deadlock;
        return C::None;
    case ServerKind::Embedded:
        // Extended result codes from the embedded database itself; through ODBC its driver
        // reports only the words.
        if (hasCode(SQLITE_CONSTRAINT_PRIMARYKEY) || hasCode(SQLITE_CONSTRAINT_UNIQUE)
            || text.contains(QLatin1String("UNIQUE constraint failed")) || text.contains(QLatin1String("is not unique")))
            return C::KeyTaken;
        if (hasCode(SQLITE_BUSY) || hasCode(SQLITE_LOCKED) || hasCode(SQLITE_BUSY_SNAPSHOT)
            || text.contains(QLatin1String("database is locked")) || text.contains(QLatin1String("database table is locked")))
            return C::LockTimeout;
        return C::None;
    case ServerKind::Other: break;
    }
    return C::None;
}

QString ServerTraits::listSelect(const QString &param, const QString &column) const
{
    switch (kind) {
    case ServerKind::Embedded: return QStringLiteral("select value as %2 from json_each(:%1)").arg(param, column);
    case ServerKind::SqlServer:
        // OPENJSON needs SQL Server 2016 at compatibility level 130, which a chain's server may
        // not be: the caller sends its list in chunks of parameters there, which every version takes.
        return {};
    case ServerKind::PostgreSql:
        // citext: the texts compare as the schema's text columns do, without regard to case.
        return QStringLiteral("select cast(%2 as citext) as %2 from json_array_elements_text(cast(:%1 as json)) as vlist(%2)")
            .arg(param, column);
    case ServerKind::Other: break;
    }
    return {};
}

QString listParameter(const QStringList &values)
{
    // Written here rather than through a JSON document: a list of thousands of codes is built
    // for every add, and only quotes, backslashes and control characters need escaping. Its
    // length is counted first, so that every character is written straight into place.
    qsizetype size = values.isEmpty() ? 2 : 1; // the brackets; a comma or the closing one after each text
    for (const QString &v : values) {
        size += v.size() + 3;
        for (const QChar c : v)
            size += c.unicode() < 0x20 ? 5 : c == QLatin1Char('"') || c == QLatin1Char('\\') ? 1 : 0;
    }
    QString out(size, Qt::Uninitialized);
    QChar *p = out.data();
    *p++ = QLatin1Char('[');
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            *p++ = QLatin1Char(',');
        *p++ = QLatin1Char('"');
        for (const QChar c : values.at(i)) {
            if (c.unicode() < 0x20) {
                static const char hex[] = "0123456789abcdef";
                for (const char x : {'\\', 'u', '0', '0', hex[c.unicode() >> 4], hex[c.unicode() & 0xf]})
                    *p++ = QLatin1Char(x);
                continue;
            }
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                *p++ = QLatin1Char('\\');
            *p++ = c;
        }
        *p++ = QLatin1Char('"');
    }
    *p++ = QLatin1Char(']');
    Q_ASSERT(p == out.constData() + out.size());
    return out;
}

namespace {
// The keyword=value parts of a connection string; a semicolon inside braces belongs to its value.
QStringList connectionParts(const QString &text)
{
    QStringList parts;
    QString part;
    bool inBraces = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('{'))
            inBraces = true;
        else if (c == QLatin1Char('}'))
            inBraces = false;
        if (c == QLatin1Char(';') && !inBraces) {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    parts << part;
    return parts;
}

} // namespace

QString odbcConnectionValue(const QString &text, const QString &keyword)
{
    for (const QString &part : connectionParts(text)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq).trimmed().compare(keyword, Qt::CaseInsensitive) == 0) {
            QString value = part.mid(eq + 1).trimmed();
            if (value.startsWith(QLatin1Char('{')) && value.endsWith(QLatin1Char('}')))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return QString();
}

namespace {
const auto connectionValue = odbcConnectionValue;

bool isBareDataSourceName(const QString &target) { return !target.contains(QLatin1Char('=')); }

// A setting of a data source's entry in odbc.ini (the user's, then the system's); "" when none.
QString dataSourceSetting(const QString &dsn, const QString &keyword)
{
    if (dsn.isEmpty())
        return QString();
    char value[512] = {0};
    const QByteArray section = dsn.toUtf8(), key = keyword.toUtf8();
    const int n = SQLGetPrivateProfileString(section.constData(), key.constData(), "", value, sizeof value, "odbc.ini");
    return n > 0 ? QString::fromUtf8(value, n).trimmed() : QString();
}

QString dataSourceOf(const QString &target)
{
    return isBareDataSourceName(target) ? target.trimmed() : connectionValue(target, QStringLiteral("DSN"));
}
} // namespace

QString odbcConnectionString(const QString &target, ServerKind kind, int lockTimeoutMs)
{
    // A bare name says DSN= itself: with options after it, the driver manager would otherwise
    // read the name as a keyword without a value.
    QString out = isBareDataSourceName(target) ? QStringLiteral("DSN=") + target.trimmed() : target;
    const QString dsn = dataSourceOf(target);
    for (const auto &[keyword, value] : serverTraits(kind).odbcOptions(lockTimeoutMs)) {
        const bool named = !connectionValue(out, keyword).isEmpty() || !dataSourceSetting(dsn, keyword).isEmpty();
        if (!named) {
            if (!out.endsWith(QLatin1Char(';')))
                out += QLatin1Char(';');
            out += keyword + QLatin1Char('=') + value;
        }
    }
    return out;
}

ServerKind odbcServerKindOf(const QString &target)
{
    QString driver = connectionValue(target, QStringLiteral("DRIVER"));
    if (driver.isEmpty())
        driver = dataSourceSetting(dataSourceOf(target), QStringLiteral("Driver"));
    if (driver.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) || driver.contains(QLatin1String("psqlodbc"), Qt::CaseInsensitive))
        return ServerKind::PostgreSql;
    if (driver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive) || driver.contains(QLatin1String("tdsodbc"), Qt::CaseInsensitive)
        || driver.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive))
        return ServerKind::SqlServer;
    if (driver.contains(QLatin1String("SQLite"), Qt::CaseInsensitive))
        return ServerKind::Embedded;
    return ServerKind::Other;
}

ServerKind serverKindOf(const QSqlDatabase &db)
{
    if (db.driverName() == QLatin1String("QSQLITE"))
        return ServerKind::Embedded;
    // The name the ODBC driver gives its server ("SQLite", "Microsoft SQL Server", "PostgreSQL").
    SQLHANDLE dbc = odbcHandle(db.driver() ? db.driver()->handle() : QVariant());
    if (dbc) {
        SQLCHAR name[128] = {0};
        SQLSMALLINT length = 0;
        const SQLRETURN r = SQLGetInfoA(dbc, SQL_DBMS_NAME, name, sizeof name, &length);
        if (r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO) {
            const QString dbms = QString::fromLatin1(reinterpret_cast<const char *>(name));
            if (dbms.contains(QLatin1String("SQLite"), Qt::CaseInsensitive))
                return ServerKind::Embedded;
            if (dbms.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive))
                return ServerKind::SqlServer;
            if (dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
                return ServerKind::PostgreSql;
        }
    }
    switch (db.driver() ? db.driver()->dbmsType() : QSqlDriver::UnknownDbms) {
    case QSqlDriver::SQLite: return ServerKind::Embedded;
    case QSqlDriver::MSSqlServer: return ServerKind::SqlServer;
    case QSqlDriver::PostgreSQL: return ServerKind::PostgreSql;
    default: return ServerKind::Other;
    }
}

const ServerTraits &serverTraits(ServerKind kind)
{
    static const ServerTraits traits[] = {makeTraits(ServerKind::Embedded, sqlite3_libversion_number()),
                                          makeTraits(ServerKind::SqlServer, 0), makeTraits(ServerKind::PostgreSql, 0),
                                          makeTraits(ServerKind::Other, 0)};
    return traits[int(kind)];
}

ServerTraits serverTraitsOf(const QSqlDatabase &db)
{
    const ServerKind kind = serverKindOf(db);
    if (kind == ServerKind::SqlServer) {
        // A chain's database may have triggers of its own (those of db/schema_sqlserver.sql have
        // none). Where it has any enabled on a table, or cannot tell, writes read what they
        // wrote instead of returning it: one statement more, never a refused write.
        ServerTraits t = serverTraits(kind);
        QSqlQuery q(db);
        t.writeReturns = q.exec(QStringLiteral("select count(*) from sys.triggers where parent_class = 1 and is_disabled = 0"))
            && q.next() && q.value(0).toInt() == 0;
        return t;
    }
    if (kind != ServerKind::Embedded || !isOdbc(db))
        return serverTraits(kind); // Qt's embedded driver and this program share one SQLite library
    // The SQLite that an ODBC driver serves, as the driver tells it.
    int version = 0;
    if (SQLHANDLE dbc = odbcHandle(db.driver() ? db.driver()->handle() : QVariant())) {
        SQLCHAR text[64] = {0};
        SQLSMALLINT length = 0;
        const SQLRETURN r = SQLGetInfoA(dbc, SQL_DBMS_VER, text, sizeof text, &length);
        if (r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO)
            version = sqliteVersionNumber(QString::fromLatin1(reinterpret_cast<const char *>(text)));
    }
    return makeTraits(kind, version);
}

void failureCodes(const QSqlDatabase &db, const QSqlQuery &query, QStringList *states, QStringList *nativeCodes)
{
    if (isOdbc(db)) {
        const QSqlResult *result = query.result();
        if (result)
            *states = sqlStates(SQL_HANDLE_STMT, odbcHandle(result->handle()), nativeCodes);
        return;
    }
    // The embedded database: its extended result code says more than the one Qt reports.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        if (sqlite3 *s = *static_cast<sqlite3 *const *>(handle.constData()))
            *nativeCodes << QString::number(sqlite3_extended_errcode(s));
    }
    *nativeCodes << query.lastError().nativeErrorCode();
}

bool noTransactionLeft(const QSqlDatabase &db)
{
    if (!isOdbc(db)) {
        const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            if (sqlite3 *s = *static_cast<sqlite3 *const *>(handle.constData()))
                return sqlite3_get_autocommit(s) != 0;
        return false;
    }
    QStringList codes;
    QString text;
    sqlStates(SQL_HANDLE_DBC, odbcHandle(db.driver() ? db.driver()->handle() : QVariant()), &codes, &text);
    text += db.lastError().text();
    return codes.contains(QLatin1String("3903")) || text.contains(QLatin1String("no transaction is active"))
        || text.contains(QLatin1String("no transaction in progress"));
}

bool connectionLost(const QSqlDatabase &db, const QSqlQuery &query)
{
    if (!isOdbc(db))
        return false; // an embedded database has no connection to lose
    if (lostByText(query.lastError()))
        return true;
    const QSqlResult *result = query.result();
    if (result && anyOfClass08(sqlStates(SQL_HANDLE_STMT, odbcHandle(result->handle()))))
        return true;
    return odbcConnectionDead(db);
}

bool connectionLost(const QSqlDatabase &db)
{
    if (!isOdbc(db))
        return false;
    if (lostByText(db.lastError()))
        return true;
    if (anyOfClass08(sqlStates(SQL_HANDLE_DBC, odbcHandle(db.driver() ? db.driver()->handle() : QVariant()))))
        return true;
    return odbcConnectionDead(db);
}

} // namespace plat
