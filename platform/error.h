#pragma once
// The one error type of the platform layer: a message text that reaches the user as it is.

#include <QString>
#include <QByteArray>
#include <exception>

namespace plat {

class Error : public std::exception {
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The message of whatever was thrown, for the places that catch everything.
QString messageOf(const std::exception_ptr &error);

} // namespace plat
