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

// A statement that the server refused, with the server's own text as the message. `conflict`
// names the refusals that workstations sharing one server meet as a matter of course, known by
// the server's error codes (server_kind.h), so that callers can tell them in their own words.
class ServerError : public Error {
public:
    enum class Conflict { None, KeyTaken, LockTimeout, Deadlock };
    ServerError(QString serverText, Conflict conflict, QString code = QString())
        : Error(std::move(serverText)), m_conflict(conflict), m_code(std::move(code)) {}
    Conflict conflict() const noexcept { return m_conflict; }
    // The SQLSTATE or the server's error number that told the conflict; empty when none did.
    const QString &code() const noexcept { return m_code; }

private:
    Conflict m_conflict;
    QString m_code;
};

// The message of whatever was thrown, for the places that catch everything.
QString messageOf(const std::exception_ptr &error);

} // namespace plat
