#pragma once
// The host around a window under test: the host's share block for `alias` and a user, an
// active main window of the multiple-document interface (so that shortcuts work) and a
// recording application object as the host's. The database is the fixture's that uses it.

#include "host_link/current_application.h"
#include "host_link/host_share_block.h"
#include "recording_application.h"
#include "shelf/shelf_register.h"
#include "test_database.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTest>
#include <memory>

namespace testing_support {

class HostFixture {
public:
    std::unique_ptr<HostBlock> block;
    std::unique_ptr<QMainWindow> main;
    std::unique_ptr<RecordingApplication> app;

    // Returns false when the main window could not be made active.
    bool openHost(const QString &alias, const QString &userCode)
    {
        block = std::make_unique<HostBlock>(alias, QString(), userCode);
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
        return true;
    }

    void closeHost()
    {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        vorbel::CloseHostShareBlock();
        block.reset();
    }
};

} // namespace testing_support
