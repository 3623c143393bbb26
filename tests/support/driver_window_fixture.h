#pragma once
// The shelf–goods window on one driver row (driver_rows.h): the test's rows in a fresh
// database of that driver, the library's connection on it, a second connection for another
// workstation, the host's share block, an active main window and a recording application
// object as the host's.

#include "driver_rows.h"
#include "host_link/current_application.h"
#include "host_link/host_share_block.h"
#include "recording_application.h"
#include "shelf/sp_shelf_assign.h"
#include "test_database.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <memory>

namespace testing_support {

class DriverWindowFixture {
public:
    DriverDatabase db;
    std::unique_ptr<HostBlock> block;
    std::unique_ptr<QMainWindow> main;
    std::unique_ptr<RecordingApplication> app;
    QPointer<vorbel::TfrmSpShelfAssign> window;

    // False when the main window could not be made active.
    bool setUp(Driver driver, const QStringList &rows, const QString &userCode = QStringLiteral("Z01"))
    {
        db.setUp(driver, rows);
        block = std::make_unique<HostBlock>(db.connection.aliasName(), QString(), userCode);
        vorbel::OpenHostShareBlock();
        main = std::make_unique<QMainWindow>();
        auto *area = new QMdiArea;
        main->setCentralWidget(area);
        main->resize(1100, 700);
        main->show();
        main->activateWindow();
        if (!QTest::qWaitForWindowActive(main.get()))
            return false;
        app = std::make_unique<RecordingApplication>(QStringLiteral("host"), area);
        vorbel::setCurrentApplication(app.get());
        vorbel::LastShelfValues() = vorbel::TLastShelfValues();
        window = vorbel::CreateSpShelfAssign(app.get());
        vorbel::setFrmSpShelfAssign(window);
        app->clear();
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
};

} // namespace testing_support
