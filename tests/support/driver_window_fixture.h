#pragma once
// The shelf–goods window as a host opens it, over a fresh database of one driver row (see
// driver_rows.h): the library's connection on it, the host's share block, a main window of the
// multiple-document interface (shown and active) and a recording application object. The
// window has every right unless the test says otherwise.

#include "driver_rows.h"
#include "host_link/current_application.h"
#include "host_link/grant.h"
#include "host_link/host_share_block.h"
#include "host_link/library_connection.h"
#include "platform/data_list.h"
#include "recording_application.h"
#include "shelf/shelf_register.h"
#include "shelf/sp_shelf_assign.h"
#include "test_database.h"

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
        block = std::make_unique<HostBlock>(QStringLiteral("DRVWIN"), QString(), QStringLiteral("Z01"));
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

    void tearDown()
    {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        vorbel::CloseHostShareBlock();
        block.reset();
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

    QStringList bodyCodes() const
    {
        QStringList codes;
        for (int r = 0; r < window->QueryBody->recordCount(); ++r)
            codes << window->QueryBody->fieldValue(r, QStringLiteral("InCode")).toString();
        return codes;
    }
};

} // namespace testing_support
