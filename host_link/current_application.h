#pragma once
// The library's current application object and the one it had when it was loaded.

#include "platform/application.h"

namespace vorbel {

plat::Application *currentApplication();
void setCurrentApplication(plat::Application *app);

// The application object that was current when the library was loaded (its own).
plat::Application *savedApplication();
void setSavedApplication(plat::Application *app);

} // namespace vorbel
