#pragma once
// The shelf–goods window on one driver row (driver_rows.h): the test's rows in a fresh
// database of that driver, the library's connection on it, a second connection for another
// workstation, and the host around the window (host_fixture.h).

#include "driver_rows.h"
#include "host_fixture.h"
#include "shelf/sp_shelf_assign.h"

#include <QPointer>

namespace testing_support {

class DriverWindowFixture : public HostFixture {
public:
    DriverDatabase db;
    QPointer<vorbel::TfrmSpShelfAssign> window;

    // False when the main window could not be made active.
    bool setUp(Driver driver, const QStringList &rows, const QString &userCode = QStringLiteral("Z01"))
    {
        db.setUp(driver, rows);
        if (!openHost(db.connection.aliasName(), userCode))
            return false;
        window = vorbel::CreateSpShelfAssign(app.get());
        vorbel::setFrmSpShelfAssign(window);
        app->clear();
        return true;
    }

    void tearDown()
    {
        closeHost();
        db.tearDown();
    }
};

} // namespace testing_support
