#pragma once
// A temporary SQLite database with a small shelf table, reached through the platform layer as
// the program reaches its own: an alias, a connection opened by it, query objects by name.

#include "platform/data_list.h"
#include "platform/database.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace testing_support {

class ShelfDatabase {
    QTemporaryDir m_dir; // first: it outlives the connection

public:
    static constexpr const char *kName = "LISTSDB";

    ShelfDatabase()
    {
        const QString path = m_dir.filePath(QStringLiteral("lists.db"));
        QFile file(path);
        file.open(QIODevice::WriteOnly); // an empty file is an empty SQLite database
        file.close();
        plat::aliases::define(QLatin1String(kName), {plat::AliasDefinition::Kind::Sqlite, path});
        connection.setAliasName(QLatin1String(kName));
        connection.setDatabaseName(QLatin1String(kName));
        connection.open();
        exec(QStringLiteral("create table shelf (ShelfCode char(50) primary key, ShelfName char(50), "
                            "GrpNo char(6), Price decimal(12,2))"));
    }
    ~ShelfDatabase()
    {
        connection.close();
        plat::aliases::undefine(QLatin1String(kName));
    }

    int exec(const QString &statement)
    {
        plat::Query q;
        q.setDatabaseName(QLatin1String(kName));
        q.setSql(statement);
        return q.execSql();
    }

    // "code|name" per row, in code order.
    QStringList shelves()
    {
        plat::Query q;
        q.setDatabaseName(QLatin1String(kName));
        q.setSql(QStringLiteral("select ShelfCode, ShelfName from shelf order by ShelfCode"));
        q.open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next())
            rows << q.field(QStringLiteral("ShelfCode")).asString() + QLatin1Char('|')
                        + q.field(QStringLiteral("ShelfName")).asString();
        return rows;
    }

    // The shelf list as the shelf-goods window sets it up, change statements included.
    void setUpShelfList(plat::DataList &list)
    {
        list.setDatabaseName(QLatin1String(kName));
        list.setSql(QStringLiteral("select * from shelf order by shelfcode "));
        list.addTextField(QStringLiteral("ShelfCode"), 50);
        list.addTextField(QStringLiteral("ShelfName"), 50);
        list.addTextField(QStringLiteral("GrpNo"), 6);
        list.addNumberField(QStringLiteral("Price"));
        list.setInsertSql({QStringLiteral("insert into shelf"), QStringLiteral("  (ShelfCode, ShelfName, GrpNo, Price)"),
                           QStringLiteral("values"), QStringLiteral("  (:ShelfCode, :ShelfName, :GrpNo, :Price)")});
        list.setModifySql({QStringLiteral("update shelf"), QStringLiteral("set"),
                           QStringLiteral("  ShelfCode = :ShelfCode,"), QStringLiteral("  ShelfName = :ShelfName,"),
                           QStringLiteral("  GrpNo = :GrpNo,"), QStringLiteral("  Price = :Price"),
                           QStringLiteral("where"), QStringLiteral("  ShelfCode = :OLD_ShelfCode")});
        list.setDeleteSql({QStringLiteral("delete from shelf"), QStringLiteral("where"),
                           QStringLiteral("  ShelfCode = :old_shelfcode")});
    }

    plat::Connection connection;
};

} // namespace testing_support
