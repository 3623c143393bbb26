#pragma once
// The window of a fixture for a user with every right, as the exported call hands it a rights
// record that grants adding, editing and deleting.

#include "driver_window_fixture.h"
#include "host_link/grant.h"

#include <QTest>
#include <cstring>

namespace testing_support {

inline vorbel::TfrmSpShelfAssign *withEveryRight(DriverWindowFixture &f)
{
    TGrantCtrl grant;
    std::memset(&grant, 0, sizeof grant);
    grant.AddRight = grant.EditRight = grant.DeleteRight = TRightFlag{1, 'Y'};
    f.window->setGrant(vorbel::GrantCopy(grant));
    return f.window;
}

} // namespace testing_support
