#include "test_database.h"

#include "host_link/host_share_block.h"
#include "platform/database.h"
#include "platform/gbk.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <cstring>
#include <stdexcept>

namespace testing_support {

TempSqlite::TempSqlite(const QStringList &statements)
{
    m_path = m_dir.filePath(QStringLiteral("test.db"));
    m_connection = QStringLiteral("setup-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    for (const QString &s : statements)
        exec(s);
}

TempSqlite::~TempSqlite()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

void TempSqlite::exec(const QString &statement) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!q.exec(statement))
        throw std::runtime_error((statement + QStringLiteral(": ") + q.lastError().text()).toStdString());
}

QVariant TempSqlite::scalar(const QString &statement) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!q.exec(statement) || !q.next())
        throw std::runtime_error((statement + QStringLiteral(": ") + q.lastError().text()).toStdString());
    return q.value(0);
}

void TempSqlite::defineAlias(const QString &alias) const
{
    plat::aliases::define(alias, {plat::AliasDefinition::Kind::Sqlite, m_path});
}

void TempSqlite::defineOdbcAlias(const QString &alias) const
{
    plat::aliases::define(alias, {plat::AliasDefinition::Kind::Odbc,
                                  QStringLiteral("DRIVER={SQLite3};Database=%1").arg(m_path)});
}

HostBlock::HostBlock(const QString &alias, const QString &password, const QString &userCode)
{
    using namespace vorbel;
    plat::SharedMemory::remove(kHostShareBlockName);
    if (!m_memory.create(kHostShareBlockName, kHostShareBlockSize, plat::SharedMemory::platformId()))
        throw std::runtime_error("cannot create the share block");
    m_data = m_memory.map(kHostShareBlockSize);
    std::memset(m_data, 0, kHostShareBlockSize);
    std::memset(m_data + kCreatorMarkOffset, 0x5A, kCreatorMarkWidth); // the host's own bytes
    plat::gbk::writeFixedField(m_data, kDbPasswordOffset, kDbPasswordWidth, password);
    plat::gbk::writeFixedField(m_data, kDbAliasOffset, kDbAliasWidth, alias);
    setUserCode(userCode);
}

HostBlock::~HostBlock()
{
    m_memory.unmap();
    m_memory.close();
}

void HostBlock::setUserCode(const QString &code)
{
    plat::gbk::writeFixedField(m_data, vorbel::kUserCodeOffset, vorbel::kUserCodeWidth, code);
}

} // namespace testing_support
