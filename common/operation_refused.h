#pragma once
// An operation refused because the data changed under it (another workstation removed,
// changed or added a row the operation is about): an expected conflict, not a failure.
// Nothing was changed; the message says what changed, in words for the user, and `details`
// carry the server's own text when the server was the one that said no. RunOperation shows it
// as a warning (failure_report.h).

#include "platform/error.h"

#include <QString>

namespace vorbel {

class OperationRefused : public plat::Error {
public:
    explicit OperationRefused(QString message, QString details = QString())
        : plat::Error(std::move(message)), m_details(std::move(details))
    {
    }
    const QString &details() const noexcept { return m_details; }

private:
    QString m_details;
};

} // namespace vorbel
