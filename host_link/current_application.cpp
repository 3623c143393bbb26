#include "current_application.h"

#include "platform/data_source.h"

namespace vorbel {
namespace {
plat::ApplicationSlot currentSlot;
plat::ApplicationSlot savedSlot;
} // namespace

plat::Application *currentApplication() { return currentSlot.current(); }
void setCurrentApplication(plat::Application *app) { currentSlot.setCurrent(app); }
plat::Application *savedApplication() { return savedSlot.current(); }
void setSavedApplication(plat::Application *app) { savedSlot.setCurrent(app); }

void guarded(const std::function<void()> &handler) noexcept
{
    plat::runGuarded(currentApplication(), handler);
}

void ReportBoundErrors(plat::DataSource *source)
{
    QObject::connect(source, &plat::DataSource::errorOccurred, source, [](const QString &message) {
        if (plat::Application *app = currentApplication())
            app->showException(message);
    });
}

} // namespace vorbel
