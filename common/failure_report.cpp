#include "failure_report.h"

#include "message_boxes.h"
#include "operation_refused.h"

#include "host_link/current_application.h"
#include "platform/application.h"
#include "platform/data_source.h"
#include "platform/error.h"

#include <QObject>

namespace vorbel {

void ReportFailure(const std::exception_ptr &error) noexcept
{
    // The platform's guard shows the error through the application object, or writes it out
    // when there is none or the report itself fails.
    plat::runGuarded(currentApplication(), [&] { std::rethrow_exception(error); });
}

void ShowFailure(const QString &lead, const std::exception_ptr &error)
{
    ErrorBox(lead + plat::messageOf(error));
}

void guarded(const std::function<void()> &handler) noexcept
{
    plat::runGuarded(currentApplication(), handler);
}

bool RunOperation(const std::function<void()> &operation, const QString &lead)
{
    try {
        operation();
        return true;
    } catch (const OperationRefused &refused) {
        // Nothing failed and nothing changed: the data changed under the action.
        ShowMessageBox(refused.message(), plat::MB_ICONWARNING, refused.details());
        return false;
    } catch (...) {
        ShowFailure(lead, std::current_exception());
        return false;
    }
}

void ReportBoundErrors(plat::DataSource *source)
{
    QObject::connect(source, &plat::DataSource::errorOccurred, source,
                     [](const QString &message) { ReportFailure(std::make_exception_ptr(plat::Error(message))); });
}

} // namespace vorbel
