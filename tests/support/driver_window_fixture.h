#pragma once
// The shelf–goods window as a host opens it, over a fresh database of one driver row (see
// driver_rows.h): the library's connection on it and the host's side (HostSide). The window
// has every right unless the test says otherwise.

#include "driver_rows.h"
#include "host_link/current_application.h"
#include "host_link/grant.h"
#include "host_link/host_share_block.h"
#include "host_link/library_connection.h"
#include "platform/data_list.h"
#include "recording_application.h"
#include "shelf/shelf_register.h"
#include "shelf/sp_shelf_assign.h"
#include "shelf_window_fixture.h"
#include "test_database.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <cstring>
#include <memory>

namespace testing_support {

class DriverWindowFixture : public HostSide {
public:
    DriverDatabase db;
    QPointer<vorbel::TfrmSpShelfAssign> window;

    // Returns false when the main window could not be made active.
    bool setUp(Driver driver, const QStringList &rows, const QSize &mainSize = QSize(1100, 700))
    {
        db.setUp(driver, rows);
        return startHost(QStringLiteral("DRVWIN"), QStringLiteral("Z01"), mainSize);
    }

    void tearDown()
    {
        stopHost();
        db.tearDown();
    }

    // A window as the exported call opens it, with the rights "Y" or not.
    vorbel::TfrmSpShelfAssign *openWindow(bool rights = true)
    {
        window = vorbel::CreateSpShelfAssign(app.get());
        vorbel::setFrmSpShelfAssign(window);
        TGrantCtrl g;
        std::memset(&g, 0, sizeof g);
        if (rights)
            g.AddRight = g.EditRight = g.DeleteRight = TRightFlag{1, 'Y'};
        window->setGrant(vorbel::GrantCopy(g));
        return window;
    }

    quint64 statements() const { return db.connection.statementCount(); }

    QStringList bodyCodes() const { return goodsCodesOf(window); }
};

} // namespace testing_support
