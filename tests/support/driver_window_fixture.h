#pragma once
// The shelf–goods window as a host opens it, over a fresh database of one driver row (see
// driver_rows.h): the host's share block, a main window of the multiple-document interface
// (shown and active, so keys and shortcuts work) and a recording application object.

#include "driver_rows.h"
#include "host_link/current_application.h"
#include "host_link/host_share_block.h"
#include "host_main_window.h"
#include "recording_application.h"
#include "shelf/shelf_register.h"
#include "shelf/sp_shelf_assign.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <cstring>
#include <memory>

namespace testing_support {

class DriverWindowFixture {
public:
    DriverDatabase db;
    std::unique_ptr<HostBlock> block;
    std::unique_ptr<QMainWindow> main;
    std::unique_ptr<RecordingApplication> app;
    QPointer<vorbel::TfrmSpShelfAssign> window;

    // Returns false when the main window could not be made active.
    bool setUp(Driver driver, const QStringList &rows, const QSize &mainSize = QSize(1100, 700))
    {
        db.setUp(driver, rows);
        block = std::make_unique<HostBlock>(db.connection.aliasName(), QString(), QStringLiteral("Z01"));
        vorbel::OpenHostShareBlock();
        return showHostMainWindow(main, app, mainSize);
    }

    void tearDown()
    {
        closeHostMainWindow(main, app);
        vorbel::CloseHostShareBlock();
        block.reset();
        db.tearDown();
    }

    // A shelf–goods window as the exported call opens it, for a user with every right.
    vorbel::TfrmSpShelfAssign *openWindow()
    {
        window = vorbel::CreateSpShelfAssign(app.get());
        TGrantCtrl grant;
        std::memset(&grant, 0, sizeof grant);
        grant.AddRight = grant.EditRight = grant.DeleteRight = TRightFlag{1, 'Y'};
        window->setGrant(vorbel::GrantCopy(grant));
        vorbel::setFrmSpShelfAssign(window);
        return window;
    }
};

} // namespace testing_support
