#pragma once
// The shelf–goods window as a host opens it, over a real embedded database: the tables with
// the test's own rows, the library's connection, and the host's side (HostSide).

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

// The host's side of a window test: its share block, a main window of the multiple-document
// interface (shown and active, so shortcuts work) and a recording application object as the
// host's; the defaults of a new shelf as after loading.
class HostSide {
public:
    std::unique_ptr<HostBlock> block;
    std::unique_ptr<QMainWindow> main;
    std::unique_ptr<RecordingApplication> app;

    // Returns false when the main window could not be made active.
    bool startHost(const QString &alias, const QString &userCode, const QSize &mainSize = QSize(1100, 700))
    {
        block = std::make_unique<HostBlock>(alias, QString(), userCode);
        vorbel::OpenHostShareBlock();
        main = std::make_unique<QMainWindow>();
        auto *area = new QMdiArea;
        main->setCentralWidget(area);
        main->resize(mainSize);
        main->show();
        main->activateWindow();
        if (!QTest::qWaitForWindowActive(main.get()))
            return false;
        app = std::make_unique<RecordingApplication>(QStringLiteral("host"), area);
        vorbel::setCurrentApplication(app.get());
        vorbel::LastShelfValues() = vorbel::TLastShelfValues();
        return true;
    }

    void stopHost()
    {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        vorbel::CloseHostShareBlock();
        block.reset();
    }
};

class ShelfWindowFixture : public HostSide {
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
        return startHost(alias, userCode);
    }

    void tearDown()
    {
        stopHost();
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
