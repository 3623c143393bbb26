/*
 * Keeps two independent slots, so making a host's application object current leaves the saved one
 * in place for SetOldApplication to bring back.
 */
#include "current_application.h"

namespace vorbel {
namespace {
plat::ApplicationSlot currentSlot;
plat::ApplicationSlot savedSlot;
} // namespace

plat::Application *currentApplication() { return currentSlot.current(); }
void setCurrentApplication(plat::Application *app) { currentSlot.setCurrent(app); }
plat::Application *savedApplication() { return savedSlot.current(); }
void setSavedApplication(plat::Application *app) { savedSlot.setCurrent(app); }

} // namespace vorbel
