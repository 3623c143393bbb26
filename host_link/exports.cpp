// The library's exported calls and its entry for the loader's notifications.

#include "host_link/vorbel.h"

#include "current_application.h"
#include "grant.h"
#include "host_share_block.h"
#include "library_connection.h"
#include "platform/counted_text.h"
#include "platform/error.h"
#include "platform/library_loader.h"
#include "framework/query_pas.h"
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

void writeText(char *buffer, int capacity, const QString &text)
{
    if (!buffer || capacity <= 0)
        return;
    QByteArray bytes = text.toUtf8().left(capacity - 1);
    std::memcpy(buffer, bytes.constData(), bytes.size());
    buffer[bytes.size()] = '\0';
}

// The library's own application object, made when its modules start up; it owns
// LibraryConnection and frees it when the library is unloaded.
plat::Application *ownApplication = nullptr;

void startModules()
{
    OpenHostShareBlock();
    ownApplication = plat::createLibraryApplication(QStringLiteral("Vorbel"));
    setCurrentApplication(ownApplication);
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
            return 1;
        case plat::ProcessDetach:
            stopModules();
            return 1;
        default:
            return 1;
        }
    } catch (...) {
        writeText(error, errorCapacity, plat::messageOf(std::current_exception()));
        // A failed start-up unloads the library: what started must stop again.
        stopModules();
        return 0;
    }
}

extern "C" VORBEL_API void *VORBEL_CALL CallFormSpShelfAssign(void *hostApplication, TDestroyCallback callback,
                                                              TGrantCtrl grant, uint32_t /*unused*/)
{
    TextReference textRef(grant.GrantText);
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
    guarded([&] { executed = ExecuteQueryPAS(QString::fromUtf8(itemKey), text); });
    writeText(conditionText, capacity, text);
    return executed ? 1 : 0;
}
