#pragma once
// The shelf–goods window as a host opens it, over a real embedded database: the tables with
// the test's own rows, the library's connection, and the host around it (host_fixture.h).

#include "host_fixture.h"
#include "host_link/current_application.h"
#include "host_link/host_share_block.h"
#include "host_link/library_connection.h"
#include "recording_application.h"
#include "shelf/sp_shelf_assign.h"
#include "test_database.h"
#include "test_schema.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <memory>

namespace testing_support {

// The goods codes of a window's goods list, in order.
inline QStringList goodsCodesOf(const vorbel::TfrmSpShelfAssign *window)
{
    QStringList codes;
    for (int r = 0; r < window->QueryBody->recordCount(); ++r)
        codes << window->QueryBody->fieldValue(r, QStringLiteral("InCode")).toString();
    return codes;
}

class ShelfWindowFixture : public HostFixture {
public:
    std::unique_ptr<TempSqlite> db;
    std::unique_ptr<plat::Connection> connection;
    QPointer<vorbel::TfrmSpShelfAssign> window;

    // Returns false when the main window could not be made active.
    bool setUp(const QString &alias, const QStringList &rows, const QString &userCode = QStringLiteral("Z01"))
    {
        db = std::make_unique<TempSqlite>(shelfSchema());
        for (const QString &row : rows)
            db->exec(row);
        db->defineAlias(alias);
        connection = std::make_unique<plat::Connection>();
        vorbel::ConnectDatabase(*connection, alias, QString());
        vorbel::setLibraryConnection(connection.get());
        return openHost(alias, userCode);
    }

    void tearDown()
    {
        closeHost();
        vorbel::setLibraryConnection(nullptr);
        connection.reset();
        db.reset();
    }

    // A shelf–goods window as the exported call opens it (the test keeps it in `window`).
    vorbel::TfrmSpShelfAssign *openWindow()
    {
        auto *w = vorbel::CreateSpShelfAssign(app.get());
        vorbel::setFrmSpShelfAssign(w);
        return w;
    }

    int count(const QString &sql) const { return db->scalar(sql).toInt(); }

    // The goods codes of `window`'s goods list, in order.
    QStringList bodyCodes() const { return goodsCodesOf(window); }
};

} // namespace testing_support
