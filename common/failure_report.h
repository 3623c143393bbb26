#pragma once
// The one place where a failure reaches the user. Everything below the windows raises
// (plat::Error and whatever else is thrown) and lets the error travel up; it ends here:
//
// - a user action that the system names a lead text for ("操作失败！", "查询条件有误！",
//   "系统参数读错误!") runs through RunOperation, which shows ErrorBox with the lead directly
//   followed by the error's message (an expected conflict, OperationRefused, in a warning box
//   of its own words);
// - any other error that escapes a window's handler (guarded), a bound control or a step that
//   reports and goes on (ReportFailure) goes to the general error report of the current
//   application object, which shows its own message.

#include <QString>
#include <exception>
#include <functional>

namespace plat { class DataSource; }

namespace vorbel {

// The general error report: the current application object's, or, without one, the standard
// error stream. Never raises.
void ReportFailure(const std::exception_ptr &error) noexcept;

// ErrorBox with `lead` directly followed by the error's message.
void ShowFailure(const QString &lead, const std::exception_ptr &error);

// Runs a window's handler; an escaping error goes to ReportFailure instead of the event loop.
void guarded(const std::function<void()> &handler) noexcept;

// Runs a user action: on an error ShowFailure(lead, error) and false. Whatever the action
// changed has been put back by the action itself before its error passes on. An action
// refused because the data changed under it (OperationRefused) is shown in a warning box
// without the lead, with the server's text, if any, under it.
bool RunOperation(const std::function<void()> &operation, const QString &lead = QString());

// The failures of a data source's bound controls (a grid move, a typed value), which have no
// caller to raise them to, go to the general error report.
void ReportBoundErrors(plat::DataSource *source);

} // namespace vorbel
