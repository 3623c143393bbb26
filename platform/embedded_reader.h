// Statements of the embedded database that return rows (reads, and an insert that tells what it
// wrote), straight from SQLite on the handle of Qt's own connection.
//
// Qt's driver compiles every statement anew and walks its rows through a record cache; a list
// that is read again and again (a shelf clicked, a page fetched) wants neither. The reader keeps
// each statement compiled for the session and builds the rows' values as the driver would
// (integers as qlonglong, reals as double, texts as QString, blobs as QByteArray). SQLite
// compiles a kept statement again by itself when the schema changes, and the columns are taken
// afresh on every read, so a table altered in between is read as it is now.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;

namespace plat {

class EmbeddedReader {
public:
    explicit EmbeddedReader(sqlite3 *handle) : m_handle(handle) {}
    ~EmbeddedReader();
    EmbeddedReader(const EmbeddedReader &) = delete;
    EmbeddedReader &operator=(const EmbeddedReader &) = delete;

    struct Result {
        QStringList fields;
        QVector<QVector<QVariant>> rows;
    };
    // Runs one statement with positional values and reads all its rows; the statement holds
    // nothing of the database after. Failures raise plat::Error with SQLite's own message.
    Result read(const QString &text, const QVector<QVariant> &values);

private:
    sqlite3_stmt *statement(const QString &text);
    [[noreturn]] void fail() const;

    struct Kept {
        sqlite3_stmt *statement = nullptr;
        quint64 used = 0;
    };
    sqlite3 *m_handle;
    QHash<QString, Kept> m_kept;
    quint64 m_uses = 0;
};

} // namespace plat
