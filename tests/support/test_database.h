#pragma once
// Small real databases for tests: a temporary SQLite file, reached through an alias, and the
// host's share block as a host would publish it.

#include "platform/shared_memory.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace testing_support {

class TempSqlite {
public:
    // Creates the file and runs the statements (plain SQLite, outside the platform layer).
    explicit TempSqlite(const QStringList &statements = {});
    ~TempSqlite();
    QString path() const { return m_path; }
    void exec(const QString &statement) const;
    QVariant scalar(const QString &statement) const;
    // Defines `alias` to lead to this file (embedded SQLite) or, through the SQLite ODBC
    // driver, to the same file over ODBC.
    void defineAlias(const QString &alias) const;
    void defineOdbcAlias(const QString &alias) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_connection;
};

// The host's side of the share block: creates it and writes the fields, as a host does.
class HostBlock {
public:
    HostBlock(const QString &alias, const QString &password, const QString &userCode);
    ~HostBlock();
    unsigned char *data() const { return m_data; }
    void setUserCode(const QString &code);

private:
    plat::SharedMemory m_memory;
    unsigned char *m_data = nullptr;
};

} // namespace testing_support
