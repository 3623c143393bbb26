#include "database.h"
#include "embedded_reader.h"
#include "error.h"
#include "sql_text.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <limits>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace plat {
namespace {
QHash<QString, AliasDefinition> &definedAliases()
{
    static QHash<QString, AliasDefinition> map;
    return map;
}

QHash<QString, Connection *> &openConnections()
{
    static QHash<QString, Connection *> map;
    return map;
}

QString aliasFile()
{
    const QString env = qEnvironmentVariable("VPLATFORM_ALIASES");
    if (!env.isEmpty())
        return env;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/db-aliases.ini");
}

int connectionSerial = 0;

// Whether an ODBC target says which database to use: a data source name does (its entry in
// odbc.ini names it); a connection string must name a data source or a database. A string cut
// short (an INI reader stops at ";") would otherwise connect, and a file driver such as
// SQLite's would make an empty database named after the text.
bool odbcTargetNamesDatabase(const QString &target)
{
    if (!target.contains(QLatin1Char('=')))
        return !target.trimmed().isEmpty();
    for (const char *needed : {"DSN", "FILEDSN", "Database"})
        if (!odbcConnectionValue(target, QLatin1String(needed)).isEmpty())
            return true;
    return false;
}

// What Qt's ODBC driver is given for a connection string: it puts "DSN=" in front of any text
// that names neither DRIVER= nor SERVER=, so a string that starts with DSN= goes without it.
QString qtOdbcName(const QString &connectionString)
{
    if (connectionString.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive)
        || connectionString.contains(QLatin1String("SERVER="), Qt::CaseInsensitive)
        || !connectionString.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive))
        return connectionString;
    return connectionString.mid(4);
}

// SQL types of fixed-width text columns in ODBC, whose values come back padded with blanks.
constexpr int kSqlChar = 1;
constexpr int kSqlWChar = -8;
} // namespace

namespace aliases {
void define(const QString &alias, const AliasDefinition &definition)
{
    definedAliases().insert(alias.toLower(), definition);
}

void undefine(const QString &alias)
{
    definedAliases().remove(alias.toLower());
}

std::optional<AliasDefinition> find(const QString &alias)
{
    if (alias.isEmpty())
        return std::nullopt;
    auto it = definedAliases().constFind(alias.toLower());
    if (it != definedAliases().constEnd())
        return *it;
    const QString file = aliasFile();
    if (!QFileInfo::exists(file))
        return std::nullopt;
    QSettings ini(file, QSettings::IniFormat);
    for (const QString &group : ini.childGroups()) {
        if (group.compare(alias, Qt::CaseInsensitive) != 0)
            continue;
        ini.beginGroup(group);
        AliasDefinition def;
        const QString driver = ini.value(QStringLiteral("Driver")).toString();
        if (driver.compare(QLatin1String("ODBC"), Qt::CaseInsensitive) == 0) {
            def.kind = AliasDefinition::Kind::Odbc;
            def.target = ini.value(QStringLiteral("DataSource")).toString();
        } else {
            def.kind = AliasDefinition::Kind::Sqlite;
            def.target = ini.value(QStringLiteral("Database")).toString();
        }
        bool ok = false;
        const double seconds = ini.value(QStringLiteral("LockTimeout")).toString().toDouble(&ok);
        if (ok && seconds >= 0)
            def.lockTimeoutMs = int(seconds * 1000);
        def.writesReturn = ini.value(QStringLiteral("WritesReturn"), true).toBool();
        return def;
    }
    return std::nullopt;
}
} // namespace aliases

// ---- Connection ----

Connection::Connection(QObject *parent) : QObject(parent)
{
    m_qtName = QStringLiteral("plat-connection-%1").arg(++connectionSerial);
}

Connection::~Connection()
{
    close();
    if (QSqlDatabase::contains(m_qtName))
        QSqlDatabase::removeDatabase(m_qtName);
}

void Connection::setParam(const QString &name, const QString &value)
{
    if (name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0)
        m_password = value;
}

void Connection::setDatabaseName(const QString &name)
{
    if (m_registered && openConnections().value(m_name.toLower()) == this)
        openConnections().remove(m_name.toLower());
    m_name = name;
    if (m_registered)
        openConnections().insert(m_name.toLower(), this);
}

bool Connection::isOpen() const
{
    return m_registered && !m_lost && QSqlDatabase::contains(m_qtName)
        && QSqlDatabase::database(m_qtName, false).isOpen();
}

void Connection::open()
{
    if (isOpen())
        return;
    const auto def = aliases::find(m_alias);
    if (!def)
        throw Error(QStringLiteral("Unknown database alias: \"%1\"").arg(m_alias));
    m_kind = def->kind;
    m_target = def->target;
    if (!m_lockTimeoutSet)
        m_lockTimeoutMs = def->lockTimeoutMs;
    m_writesReturn = def->writesReturn;
    openSession();
    m_registered = true;
    openConnections().insert(m_name.toLower(), this);
}

void Connection::openSession()
{
    closeSession();
    const QString driver = m_kind == AliasDefinition::Kind::Odbc ? QStringLiteral("QODBC") : QStringLiteral("QSQLITE");
    if (QSqlDatabase::contains(m_qtName) && QSqlDatabase::database(m_qtName, false).driverName() != driver)
        QSqlDatabase::removeDatabase(m_qtName);
    QSqlDatabase db = QSqlDatabase::contains(m_qtName) ? QSqlDatabase::database(m_qtName, false)
                                                       : QSqlDatabase::addDatabase(driver, m_qtName);
    if (!db.isValid())
        throw Error(QStringLiteral("The database driver for alias \"%1\" is not installed").arg(m_alias));
    if (m_kind == AliasDefinition::Kind::Sqlite) {
        // An embedded database must exist: opening never creates an empty one by mistake.
        if (!QFileInfo::exists(m_target))
            throw Error(QStringLiteral("Database file not found: %1").arg(m_target));
        db.setDatabaseName(m_target);
    } else {
        // Refused here, not at the first statement; the text is not repeated (it may hold a password).
        if (!odbcTargetNamesDatabase(m_target))
            throw Error(QStringLiteral("The ODBC connection of alias \"%1\" names no database (Database= or DSN=)").arg(m_alias));
        db.setPassword(m_password);
        // The server's options go with the first connect, chosen by the driver the alias names;
        // the alias's own text stays as it is, so that every reconnect starts from it again.
        db.setDatabaseName(qtOdbcName(odbcConnectionString(m_target, odbcServerKindOf(m_target), m_lockTimeoutMs)));
    }
    if (!db.open()) {
        const QString why = db.lastError().text();
        throw Error(QStringLiteral("Cannot connect to database \"%1\": %2").arg(m_alias, why));
    }
    m_traits = serverTraitsOf(db);
    m_traits.writeReturns = m_traits.writeReturns && m_writesReturn;
    if (m_kind == AliasDefinition::Kind::Odbc) {
        // A driver that serves another server than its name said: connect again with that
        // server's options.
        const QString right = qtOdbcName(odbcConnectionString(m_target, m_traits.kind, m_lockTimeoutMs));
        if (right != db.databaseName()) {
            db.close();
            db.setDatabaseName(right);
            if (!db.open()) {
                const QString why = db.lastError().text();
                throw Error(QStringLiteral("Cannot connect to database \"%1\": %2").arg(m_alias, why));
            }
        }
    }
    for (const QString &statement : server().sessionSetup(m_lockTimeoutMs)) {
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            const QString why = q.lastError().text();
            q = QSqlQuery();
            db.close();
            throw Error(QStringLiteral("Cannot prepare the session on \"%1\": %2").arg(m_alias, why));
        }
    }
    m_lost = false;
    m_inTransaction = false;
    m_transactionLost = false;
}

void Connection::closeSession()
{
    m_reader.reset(); // its statements first: SQLite closes no connection that has some left
    if (QSqlDatabase::contains(m_qtName)) {
        QSqlDatabase db = QSqlDatabase::database(m_qtName, false);
        db.close();
    }
}

void Connection::close()
{
    if (m_registered && openConnections().value(m_name.toLower()) == this)
        openConnections().remove(m_name.toLower());
    m_registered = false;
    m_inTransaction = false;
    m_transactionLost = false;
    closeSession();
}

void Connection::ensureOpen()
{
    if (m_transactionLost)
        throw Error(QStringLiteral("The connection to the server was lost; the transaction was rolled back"));
    if (!m_lost && database().isOpen())
        return;
    openSession();
    ++m_reconnects;
}

bool Connection::replaceSession()
{
    m_lost = true;
    closeSession();
    try {
        openSession();
    } catch (const Error &) {
        return false; // still lost: the next statement tries again
    }
    ++m_reconnects;
    return true;
}

bool Connection::recoverLostConnection(bool reading)
{
    const bool inTransaction = m_inTransaction;
    const bool nothingSent = m_transactionStatements == 0;
    // The server has already undone whatever the lost session held; a new session starts clean.
    if (!replaceSession()) {
        m_inTransaction = inTransaction;
        m_transactionLost = inTransaction;
        return false;
    }
    if (!inTransaction)
        return reading;
    if (nothingSent) {
        // The transaction had only been begun: begin it again on the new session.
        QSqlDatabase db = database();
        if (db.transaction()) {
            m_inTransaction = true;
            return true;
        }
    }
    m_inTransaction = true;
    m_transactionLost = true;
    return false;
}

void Connection::beginTransaction()
{
    if (!m_registered)
        throw Error(QStringLiteral("Database \"%1\" is not connected").arg(m_name));
    if (m_inTransaction && !m_transactionLost)
        throw Error(QStringLiteral("A transaction is already active"));
    m_transactionLost = false;
    m_inTransaction = false;
    ensureOpen();
    countStatement();
    if (!beginOnSession()) {
        const bool lost = connectionLost(database());
        const QString why = database().lastError().text();
        if (!lost)
            throw Error(why.isEmpty() ? QStringLiteral("The transaction could not be begun") : why);
        // Lost while idle: nothing of this transaction was sent, so begin on a new session.
        m_lost = true;
        openSession();
        ++m_reconnects;
        if (!beginOnSession())
            throw Error(database().lastError().text());
    }
    m_inTransaction = true;
    m_transactionStatements = 0;
}

bool Connection::beginOnSession()
{
    QSqlDatabase db = database();
    const QString begin = server().beginStatement();
    if (begin.isEmpty() || m_kind != AliasDefinition::Kind::Sqlite)
        return db.transaction();
    QSqlQuery q(db);
    if (q.exec(begin))
        return true;
    // Never lost (the database is a file): the write lock not had in time, raised as the
    // conflict it is.
    throw ServerError(q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText(),
                      server().conflictOf({}, {q.lastError().nativeErrorCode()}, q.lastError().text()),
                      q.lastError().nativeErrorCode());
}

void Connection::commitTransaction()
{
    if (m_transactionLost)
        throw Error(QStringLiteral("The connection to the server was lost; the transaction was rolled back"));
    if (!m_inTransaction)
        throw Error(QStringLiteral("No transaction is active"));
    countStatement();
    QSqlDatabase db = database();
    if (!db.commit()) {
        const QString why = db.lastError().text();
        if (connectionLost(db)) {
            m_lost = true;
            m_transactionLost = true;
        }
        // Still in the transaction: the caller rolls it back.
        throw Error(why.isEmpty() ? QStringLiteral("The transaction could not be committed") : why);
    }
    m_inTransaction = false;
}

void Connection::rollbackTransaction()
{
    if (m_transactionLost) {
        m_transactionLost = false;
        m_inTransaction = false;
        return;
    }
    if (!m_inTransaction)
        throw Error(QStringLiteral("No transaction is active"));
    countStatement();
    m_inTransaction = false;
    QSqlDatabase db = database();
    if (!db.rollback()) {
        const QString why = db.lastError().text();
        if (noTransactionLeft(db)) {
            // The server ended the transaction itself (a deadlock victim, a trigger's roll
            // back): nothing is left to undo, and the session is as good as before.
            endDriverTransaction();
            return;
        }
        const bool lost = connectionLost(db);
        // Whatever the session still holds must not reach the next action: start a new one
        // (or, when the server cannot be reached now, with the next statement).
        replaceSession();
        if (lost)
            return; // the server undid the transaction when the connection ended
        throw Error(why.isEmpty() ? QStringLiteral("The transaction could not be rolled back") : why);
    }
}

void Connection::endDriverTransaction()
{
    if (m_kind != AliasDefinition::Kind::Odbc)
        return;
    // The driver still counts the transaction that the server ended (and would neither begin
    // the next one nor leave autocommit off): one begun on the server lets the driver's roll
    // back through, which sets its count right and autocommit on again.
    QSqlDatabase db = database();
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("BEGIN TRANSACTION"));
    }
    if (!db.rollback())
        replaceSession(); // a driver that cannot be set right: a fresh session then
}

EmbeddedReader *Connection::embeddedReader()
{
    if (m_kind != AliasDefinition::Kind::Sqlite)
        return nullptr;
    if (!m_reader) {
        const QVariant handle = database().driver()->handle();
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
            return nullptr;
        sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
        if (!db)
            return nullptr;
        m_reader = std::make_unique<EmbeddedReader>(db);
    }
    return m_reader.get();
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_qtName, false);
}

Connection *Connection::byName(const QString &name)
{
    return openConnections().value(name.toLower());
}

// ---- FieldValue ----

QString FieldValue::asString() const
{
    return m_value.isNull() ? QString() : m_value.toString();
}

int FieldValue::asInteger() const
{
    if (m_value.isNull())
        return 0;
    // Through a 64-bit integer or a double, then tested against the 32-bit range: a value
    // beyond it is an error, never a wrapped number.
    bool ok = false;
    const int type = m_value.metaType().id();
    qlonglong v = type == QMetaType::Double || type == QMetaType::Float ? 0 : m_value.toLongLong(&ok);
    if (!ok) {
        const double d = m_value.toString().trimmed().toDouble(&ok);
        ok = ok && d >= double(std::numeric_limits<int>::min()) && d <= double(std::numeric_limits<int>::max())
            && d == double(qlonglong(d));
        if (ok)
            v = qlonglong(d);
    }
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw Error(QStringLiteral("'%1' is not a valid integer value for field '%2'")
                        .arg(m_value.toString(), m_name));
    return int(v);
}

double FieldValue::asFloat() const
{
    if (m_value.isNull())
        return 0;
    bool ok = false;
    const double v = m_value.toString().trimmed().toDouble(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' is not a valid floating point value for field '%2'")
                        .arg(m_value.toString(), m_name));
    return v;
}

// ---- Query ----

Query::Query(QObject *parent) : QObject(parent) {}
Query::~Query() = default;

void Query::close()
{
    m_open = false;
    m_fields.clear();
    m_rows.clear();
    m_row = 0;
}

void Query::setSql(const QString &text)
{
    close();
    m_sql = text;
    m_params.setMarkers(sql::prepare(text).parameters, false);
}

Connection *Query::connection() const
{
    Connection *c = Connection::byName(m_databaseName);
    if (!c)
        throw Error(QStringLiteral("Database \"%1\" is not connected").arg(m_databaseName));
    return c;
}

QSqlQuery Query::run(bool reading)
{
    Connection *c = connection();
    c->ensureOpen();
    const QVector<QVariant> values = m_params.markerValues();
    for (int attempt = 0;; ++attempt) {
        QString why, code;
        bool lost = false;
        ServerError::Conflict conflict = ServerError::Conflict::None;
        {
            QSqlDatabase db = c->database();
            QSqlQuery q(db);
            q.setForwardOnly(true);
            const QString text = sql::prepare(m_sql, c->server().dialect).text;
            bool ok = q.prepare(text);
            if (ok) {
                for (const QVariant &value : values)
                    q.addBindValue(value);
                c->countStatement();
                ok = q.exec();
            }
            if (ok) {
                c->statementSucceeded();
                return q;
            }
            const QSqlError error = q.lastError();
            // The server's own words: the driver's "Unable to execute statement" adds nothing.
            why = error.databaseText().trimmed().isEmpty() ? error.text() : error.databaseText().trimmed();
            lost = connectionLost(db, q);
            if (!lost) {
                QStringList states, codes;
                failureCodes(db, q, &states, &codes);
                conflict = c->server().conflictOf(states, codes, error.text());
                code = states.isEmpty() ? codes.value(0) : states.join(QLatin1Char(';'));
            }
        } // the failed statement is gone before the session is replaced
        if (!lost)
            throw ServerError(why, conflict, code);
        if (attempt > 0 || !c->recoverLostConnection(reading))
            throw Error(why);
    }
}

void Query::open()
{
    openRows(true);
}

void Query::execSqlReturning()
{
    openRows(false);
}

void Query::openRows(bool reading)
{
    close();
    Connection *c = connection();
    c->ensureOpen();
    if (EmbeddedReader *reader = c->embeddedReader()) {
        const QVector<QVariant> values = m_params.markerValues();
        c->countStatement();
        EmbeddedReader::Result result = reader->read(sql::prepare(m_sql, c->server().dialect).text, values);
        c->statementSucceeded();
        takeResult(std::move(result.fields), std::move(result.rows));
        return;
    }
    QSqlQuery q = run(reading);
    const bool odbc = c->isOdbc();
    const QSqlRecord rec = q.record();
    QStringList fields;
    QVector<bool> padded(rec.count(), false);
    for (int i = 0; i < rec.count(); ++i) {
        fields << rec.fieldName(i);
        const int type = rec.field(i).typeID();
        padded[i] = odbc && (type == kSqlChar || type == kSqlWChar);
    }
    const int columns = rec.count();
    const bool anyPadded = padded.contains(true);
    QVector<QVector<QVariant>> rows;
    while (q.next()) {
        QVector<QVariant> values(columns);
        for (int i = 0; i < columns; ++i) {
            QVariant v = q.value(i);
            if (anyPadded && padded.at(i) && !v.isNull()) {
                QString s = v.toString();
                qsizetype end = s.size();
                while (end > 0 && s.at(end - 1) == QLatin1Char(' '))
                    --end;
                s.truncate(end);
                v = s;
            }
            values[i] = std::move(v);
        }
        rows.append(std::move(values));
    }
    q.finish();
    takeResult(std::move(fields), std::move(rows));
}

void Query::takeResult(QStringList fields, QVector<QVector<QVariant>> rows)
{
    m_fields = std::move(fields);
    m_rows = std::move(rows);
    m_row = 0;
    m_open = true;
}

QVector<QVector<QVariant>> Query::takeRows()
{
    QVector<QVector<QVariant>> rows = std::move(m_rows);
    m_rows.clear();
    m_row = 0;
    return rows;
}

int Query::execSql()
{
    close();
    QSqlQuery q = run(false);
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

int Query::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

FieldValue Query::field(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("Field '%1' not found").arg(name));
    if (!m_open || eof())
        return FieldValue(m_fields.at(i), QVariant());
    return FieldValue(m_fields.at(i), m_rows.at(m_row).at(i));
}

} // namespace plat
