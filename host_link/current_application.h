#pragma once
// The library's current application object and the one it had when it was loaded.

#include "platform/application.h"

#include <functional>

namespace plat { class DataSource; }

namespace vorbel {

plat::Application *currentApplication();
void setCurrentApplication(plat::Application *app);

// The application object that was current when the library was loaded (its own).
plat::Application *savedApplication();
void setSavedApplication(plat::Application *app);

// Runs a window's handler; an escaping error reaches the general error report of the current
// application object instead of the event loop.
void guarded(const std::function<void()> &handler) noexcept;

// Shows the failures of a data source's bound controls (a grid move, a typed value), which
// have no caller to raise them to, through the current application's general error report.
void ReportBoundErrors(plat::DataSource *source);

} // namespace vorbel
