#pragma once
// The host's main window for tests of the shelf–goods window: a main window of the
// multiple-document interface, shown and active (so that keys and shortcuts work), and a
// recording application object on its area, made the library's current one.

#include "host_link/current_application.h"
#include "recording_application.h"
#include "shelf/shelf_register.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTest>
#include <memory>

namespace testing_support {

// Returns false when the main window could not be made active. The defaults of a new shelf
// start empty, as in a library just loaded.
inline bool showHostMainWindow(std::unique_ptr<QMainWindow> &main, std::unique_ptr<RecordingApplication> &app,
                               const QSize &size = QSize(1100, 700))
{
    main = std::make_unique<QMainWindow>();
    auto *area = new QMdiArea;
    main->setCentralWidget(area);
    main->resize(size);
    main->show();
    main->activateWindow();
    if (!QTest::qWaitForWindowActive(main.get()))
        return false;
    app = std::make_unique<RecordingApplication>(QStringLiteral("host"), area);
    vorbel::setCurrentApplication(app.get());
    vorbel::LastShelfValues() = vorbel::TLastShelfValues();
    return true;
}

// The application object first (it frees the windows it owns), then the main window.
inline void closeHostMainWindow(std::unique_ptr<QMainWindow> &main, std::unique_ptr<RecordingApplication> &app)
{
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main.reset();
}

} // namespace testing_support
