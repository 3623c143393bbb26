#include "embedded_reader.h"
#include "server_kind.h"
#include "error.h"

#include <QDateTime>
#include <QTime>
#include <sqlite3.h>

namespace plat {
namespace {

// Enough for every statement a window reads again; statements with values written into their
// text (a search condition) would otherwise pile up.
constexpr qsizetype kKeptStatements = 64;

// What the statement holds of the database is let go however the read ends.
struct ResetOnExit {
    sqlite3_stmt *statement;
    ~ResetOnExit()
    {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

QString columnName(sqlite3_stmt *statement, int column)
{
    // As Qt's driver names columns: without quotes and without a table's name before them.
    QString name = QString::fromUtf16(static_cast<const char16_t *>(sqlite3_column_name16(statement, column)));
    name.remove(QLatin1Char('"'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.mid(dot + 1);
}

int bind(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(statement, index, qint64(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::QDateTime:
        return sqlite3_bind_text16(statement, index, value.toDateTime().toString(Qt::ISODateWithMs).utf16(), -1,
                                   SQLITE_TRANSIENT);
    case QMetaType::QTime:
        return sqlite3_bind_text16(statement, index, value.toTime().toString(u"hh:mm:ss.zzz").utf16(), -1,
                                   SQLITE_TRANSIENT);
    default: {
        // UTF-8, as the database stores texts: SQLite takes it without converting (a list of
        // thousands of codes is one such value).
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

} // namespace

EmbeddedReader::~EmbeddedReader()
{
    // The connection cannot be closed while a statement of it is left.
    for (const Kept &kept : std::as_const(m_kept))
        sqlite3_finalize(kept.statement);
}

void EmbeddedReader::fail() const
{
    const QString text = QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(m_handle)));
    const QString code = QString::number(sqlite3_extended_errcode(m_handle));
    throw ServerError(text, serverTraits(ServerKind::Embedded).conflictOf({}, {code}, text), code);
}

sqlite3_stmt *EmbeddedReader::statement(const QString &text)
{
    const auto it = m_kept.find(text);
    if (it != m_kept.end()) {
        it->used = ++m_uses;
        return it->statement;
    }
    sqlite3_stmt *statement = nullptr;
    const void *tail = nullptr;
    if (sqlite3_prepare16_v3(m_handle, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_PREPARE_PERSISTENT,
                             &statement, &tail)
        != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail();
    }
    if (!statement)
        throw Error(QStringLiteral("The statement is empty"));
    const auto *end = reinterpret_cast<const char16_t *>(text.utf16()) + text.size();
    const QStringView rest(static_cast<const char16_t *>(tail), end);
    if (!rest.trimmed().isEmpty() && rest.trimmed() != u";") {
        sqlite3_finalize(statement);
        throw Error(QStringLiteral("Unable to execute multiple statements at a time"));
    }
    if (m_kept.size() >= kKeptStatements) {
        auto oldest = m_kept.begin();
        for (auto k = m_kept.begin(); k != m_kept.end(); ++k)
            if (k->used < oldest->used)
                oldest = k;
        sqlite3_finalize(oldest->statement);
        m_kept.erase(oldest);
    }
    m_kept.insert(text, Kept{statement, ++m_uses});
    return statement;
}

EmbeddedReader::Result EmbeddedReader::read(const QString &text, const QVector<QVariant> &values)
{
    sqlite3_stmt *st = statement(text);
    const ResetOnExit reset{st};
    if (sqlite3_bind_parameter_count(st) != values.size())
        throw Error(QStringLiteral("Parameter count mismatch"));
    for (int i = 0; i < values.size(); ++i)
        if (bind(st, i + 1, values.at(i)) != SQLITE_OK)
            fail();
    Result result;
    int rc = sqlite3_step(st);
    // Taken after the first step: a statement compiled again for a changed schema has its new
    // columns only then.
    const int columns = sqlite3_column_count(st);
    result.fields.reserve(columns);
    for (int c = 0; c < columns; ++c)
        result.fields << columnName(st, c);
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
        QVector<QVariant> row(columns);
        QVariant *value = row.data();
        for (int c = 0; c < columns; ++c, ++value) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                *value = QVariant(qlonglong(sqlite3_column_int64(st, c)));
                break;
            case SQLITE_FLOAT:
                *value = QVariant(sqlite3_column_double(st, c));
                break;
            case SQLITE_TEXT: {
                // As stored, in UTF-8: no conversion by SQLite, and Qt's is quick on plain codes.
                const auto *chars = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                *value = QVariant(QString::fromUtf8(chars, sqlite3_column_bytes(st, c)));
                break;
            }
            case SQLITE_BLOB: {
                const auto *bytes = static_cast<const char *>(sqlite3_column_blob(st, c));
                *value = QVariant(QByteArray(bytes, sqlite3_column_bytes(st, c)));
                break;
            }
            default:
                break; // NULL
            }
        }
        result.rows.append(std::move(row));
    }
    if (rc != SQLITE_DONE)
        fail();
    return result;
}

} // namespace plat
