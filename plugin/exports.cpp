// The library's exported calls and its entry for the loader's notifications: the composition
// root, the one place that sees every layer and puts them together.

#include "host_link/vorbel.h"

#include "common/failure_report.h"
#include "framework/query_pas.h"
#include "host_link/current_application.h"
#include "host_link/grant.h"
#include "host_link/host_share_block.h"
#include "host_link/library_connection.h"
#include "platform/counted_text.h"
#include "platform/error.h"
#include "platform/library_loader.h"
#include "platform/qt_translations.h"
#include "shelf/sp_shelf_assign.h"

#include <cstring>

using namespace vorbel;

namespace {

// Holds a reference to the record's text for the length of the exported call.
class TextReference {
public:
    explicit TextReference(plat::text::Handle h) : m_handle(h) { plat::text::addRef(h); }
    ~TextReference() { plat::text::release(m_handle); }

private:
    plat::text::Handle m_handle;
};

// The longest leading part of a UTF-8 text that fits in `limit` bytes, ending at a character.
qsizetype utf8Prefix(const QByteArray &bytes, qsizetype limit)
{
    if (bytes.size() <= limit)
        return bytes.size();
    qsizetype n = qMax<qsizetype>(limit, 0);
    while (n > 0 && (static_cast<unsigned char>(bytes.at(n)) & 0xC0) == 0x80)
        --n; // a continuation byte: the character began before
    return n;
}

// A message for the loader's caller, cut at a character when it is too long.
void writeMessage(char *buffer, int capacity, const QString &text)
{
    if (!buffer || capacity <= 0)
        return;
    const QByteArray bytes = text.toUtf8();
    const qsizetype n = utf8Prefix(bytes, capacity - 1);
    std::memcpy(buffer, bytes.constData(), size_t(n));
    buffer[n] = '\0';
}

// A result for the caller: the whole text and its terminating zero, or, when that does not
// fit, only the zero and false. Never a part: a cut condition is another condition.
bool writeWhole(char *buffer, int capacity, const QByteArray &bytes)
{
    if (!buffer || capacity <= 0)
        return false;
    if (bytes.size() + 1 > capacity) {
        buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    buffer[bytes.size()] = '\0';
    return true;
}

// Set by a successful start-up through the platform's loader, cleared at unload. A library
// opened some other way has no share block, connection or application object of its own.
bool started = false;

void requireStarted()
{
    if (!started)
        throw plat::Error(QStringLiteral(
            "Vorbel.dll was loaded without its start-up: load it with the platform's library loader "
            "(plat::Library::load), which calls its entry PlatformLibraryEntry"));
}

// The library's own application object, made when its modules start up; it owns
// LibraryConnection and frees it when the library is unloaded.
plat::Application *ownApplication = nullptr;

void startModules()
{
    OpenHostShareBlock();
    ownApplication = plat::createLibraryApplication(QStringLiteral("Vorbel"));
    setCurrentApplication(ownApplication);
    // Qt's texts in the library's windows (the calendar, the standard dialogs) in its language.
    plat::installQtTranslations();
}

void stopModules()
{
    CloseHostShareBlock();
    setCurrentApplication(nullptr);
    setSavedApplication(nullptr);
    delete ownApplication;
    ownApplication = nullptr;
    setLibraryConnection(nullptr);
}

// The notification handler: creates and opens LibraryConnection on process attach.
void onAttach()
{
    auto *connection = new plat::Connection;
    currentApplication()->own(connection);
    setLibraryConnection(connection);
    const QString password = ReadHostShareField(kDbPasswordOffset, kDbPasswordWidth);
    const QString alias = ReadHostShareField(kDbAliasOffset, kDbAliasWidth);
    ConnectDatabase(*connection, alias, password);
}

} // namespace

extern "C" VORBEL_API int PlatformLibraryEntry(int reason, char *error, int errorCapacity)
{
    try {
        switch (reason) {
        case plat::ProcessAttach:
            startModules();
            setSavedApplication(currentApplication());
            onAttach();
            started = true;
            return 1;
        case plat::ProcessDetach:
            started = false;
            stopModules();
            return 1;
        default:
            return 1;
        }
    } catch (...) {
        writeMessage(error, errorCapacity, plat::messageOf(std::current_exception()));
        started = false;
        // A failed start-up unloads the library: what started must stop again.
        stopModules();
        return 0;
    }
}

extern "C" VORBEL_API void *VORBEL_CALL CallFormSpShelfAssign(void *hostApplication, TDestroyCallback callback,
                                                              TGrantCtrl grant, uint32_t /*unused*/)
{
    TextReference textRef(grant.GrantText);
    requireStarted();
    setCurrentApplication(static_cast<plat::Application *>(hostApplication));
    PendingDestroyCallback() = callback;
    TfrmSpShelfAssign *window = CreateSpShelfAssign(currentApplication());
    window->setGrant(GrantCopy(grant));
    setFrmSpShelfAssign(window);
    return window;
}

extern "C" VORBEL_API void VORBEL_CALL SetOldApplication(void)
{
    setCurrentApplication(savedApplication());
}

extern "C" VORBEL_API int VORBEL_CALL ExecuteQueryDialog(const char *itemKey, char *conditionText, int capacity)
{
    QString text;
    bool executed = false;
    if (conditionText && capacity > 0)
        conditionText[0] = '\0';
    guarded([&] {
        requireStarted();
        executed = ExecuteQueryPAS(QString::fromUtf8(itemKey ? itemKey : ""), text);
    });
    if (!executed)
        return 0;
    return writeWhole(conditionText, capacity, text.toUtf8()) ? 1 : 0;
}
