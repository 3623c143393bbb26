#include "server_kind.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>

#include <sql.h>
#include <sqlext.h>

namespace plat {
namespace {

bool isOdbc(const QSqlDatabase &db) { return db.driverName() == QLatin1String("QODBC"); }

SQLHANDLE odbcHandle(const QVariant &handle)
{
    return handle.isValid() ? handle.value<SQLHANDLE>() : nullptr;
}

// SQLSTATEs of the diagnostic records of an ODBC handle; reading them leaves them in place.
QStringList sqlStates(SQLSMALLINT type, SQLHANDLE handle)
{
    QStringList states;
    if (!handle)
        return states;
    for (SQLSMALLINT i = 1; i < 20; ++i) {
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR message[8];
        SQLSMALLINT length = 0;
        const SQLRETURN r = SQLGetDiagRecA(type, handle, i, state, &native, message, sizeof message, &length);
        if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
            break;
        states << QString::fromLatin1(reinterpret_cast<const char *>(state));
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

ServerTraits makeTraits(ServerKind kind)
{
    ServerTraits t;
    t.kind = kind;
    switch (kind) {
    case ServerKind::Embedded: t.name = QStringLiteral("SQLite"); break;
    case ServerKind::SqlServer:
        t.name = QStringLiteral("SQL Server");
        t.dialect.bracketIsLikePattern = true;
        t.dialect.unicodeLiterals = true;
        break;
    case ServerKind::PostgreSql:
        t.name = QStringLiteral("PostgreSQL");
        t.dialect.backslashEscapesLike = true;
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
    case ServerKind::PostgreSql: return {{QStringLiteral("Protocol"), QStringLiteral("7.4-1")}};
    case ServerKind::SqlServer:
    case ServerKind::Other: break;
    }
    return {};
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
    // for every add, and only quotes, backslashes and control characters need escaping.
    qsizetype size = 2;
    for (const QString &v : values)
        size += v.size() + 3;
    QString out;
    out.reserve(size);
    out += QLatin1Char('[');
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        out += QLatin1Char('"');
        for (const QChar c : values.at(i)) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                out += c;
            } else if (c.unicode() < 0x20) {
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
        out += QLatin1Char('"');
    }
    out += QLatin1Char(']');
    return out;
}

QString withOdbcOptions(const QString &target, ServerKind kind, int lockTimeoutMs)
{
    QString out = target;
    for (const auto &[keyword, value] : serverTraits(kind).odbcOptions(lockTimeoutMs)) {
        bool named = false;
        for (const QString &part : target.split(QLatin1Char(';')))
            named = named || part.section(QLatin1Char('='), 0, 0).trimmed().compare(keyword, Qt::CaseInsensitive) == 0;
        if (!named)
            out += QLatin1Char(';') + keyword + QLatin1Char('=') + value;
    }
    return out;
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
    static const ServerTraits traits[] = {makeTraits(ServerKind::Embedded), makeTraits(ServerKind::SqlServer),
                                          makeTraits(ServerKind::PostgreSql), makeTraits(ServerKind::Other)};
    return traits[int(kind)];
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
