// The smallest host: publishes a login in the share block, loads Vorbel with the platform's
// loader, opens the shelf-goods window through the export and closes it again.
// Usage: outside_host DATABASE_FILE. Exit code 0 when all went as vorbel.h promises.

#include <vorbel.h>

#include <db/demo_database.h>

#include <platform/application.h>
#include <platform/counted_text.h>
#include <platform/database.h>
#include <platform/error.h>
#include <platform/host_share.h>
#include <platform/library_loader.h>
#include <platform/shared_memory.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cstdio>
#include <cstring>

namespace {
// Runs once through a fixed order: database and alias, share block, main window, library, shelf
// window, close, unload. A failed setup step leaves main at once with exit code 1, while a failed
// check on the opened window is only noted in result, so that closing and unloading still take
// place. The counter here links the callback handed to the library with the check made after the
// window closes.
int destroyed = 0;
void onDestroy(void *, void *) { ++destroyed; }

// Returns the exit code 1, so a caller can either return it directly or store it in result.
int fail(const QString &why)
{
    std::fprintf(stderr, "outside_host: %s\n", why.toUtf8().constData());
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        return fail(QStringLiteral("usage: outside_host DATABASE_FILE"));
    const QString file = QString::fromLocal8Bit(argv[1]);
    // An empty workstation database from the kit's schema, with the rows the window needs.
    QString error;
    if (!vorbel::demo::createWorkstationDatabase(file, QStringLiteral(SCHEMA_FILE), &error))
        return fail(error);
    // The alias name must match the one written into the login below, as that text is what ties
    // the login to this database file.
    plat::aliases::define(QStringLiteral("OUTSIDE"), {plat::AliasDefinition::Kind::Sqlite, file});

    // The login, in the block that must exist before the library loads.
    namespace hs = plat::hostshare;
    // Declared outside the inner block, so the share block is still there when the library is
    // unloaded.
    plat::SharedMemory block;
    if (!block.create(hs::kName, hs::kSize, plat::SharedMemory::platformId()))
        return fail(QStringLiteral("cannot create the share block"));
    unsigned char *p = block.map(hs::kSize);
    // Cleared first, so that bytes the login does not fill read as zero.
    std::memset(p, 0, hs::kSize);
    if (!hs::writeLogin(p, {QString(), QStringLiteral("OUTSIDE"), QStringLiteral("QUILT")}))
        return fail(QStringLiteral("the login does not fit the share block"));

    QMainWindow mainWindow;
    auto *area = new QMdiArea;
    mainWindow.setCentralWidget(area);
    mainWindow.show();
    int result = 0;
    {
        // The inner block destroys the library and the application object before the main window
        // and its area, which the application object points to.
        plat::Application hostApp(QStringLiteral("outside host"), area);
        plat::Library vorbel;
        if (!vorbel.load(QStringLiteral("Vorbel.dll")))
            return fail(QStringLiteral("load: ") + vorbel.errorText());
        // The pointer type comes from the declaration in vorbel.h, so it follows a change there;
        // the name in quotes has to be kept in step by hand.
        auto callForm = vorbel.resolveAs<decltype(&CallFormSpShelfAssign)>("CallFormSpShelfAssign");
        auto setOld = vorbel.resolveAs<decltype(&SetOldApplication)>("SetOldApplication");
        // ExecuteQueryDialog is only checked for being exported and is not called.
        if (!callForm || !setOld || !vorbel.resolve("ExecuteQueryDialog"))
            return fail(QStringLiteral("an export is missing"));

        TGrantCtrl grant;
        // Starts with every right zeroed, then sets the add right alone.
        std::memset(&grant, 0, sizeof grant);
        grant.AddRight = TRightFlag{1, 'Y'};
        void *window = nullptr;
        try {
            window = callForm(&hostApp, &onDestroy, grant, 0);
        } catch (const plat::Error &e) {
            return fail(QStringLiteral("CallFormSpShelfAssign: ") + e.message());
        }
        auto *sub = static_cast<QMdiSubWindow *>(window);
        // Compares addresses only, so the title is read just for a pointer known to be one of the
        // area's windows.
        if (!area->subWindowList().contains(sub))
            result = fail(QStringLiteral("the window is not a child window of the host's main window"));
        else if (sub->windowTitle() != QStringLiteral("货架－商品对照"))
            result = fail(QStringLiteral("wrong caption: ") + sub->windowTitle());
        sub->close();
        // No event loop runs here, so a deletion put off by the close is carried out by hand;
        // otherwise the count below could still be 0.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Exactly one call is wanted: 0 means the host was not told, 2 that it was told twice.
        if (destroyed != 1)
            result = fail(QStringLiteral("the destroy callback ran %1 times").arg(destroyed));
        // Has to come before the unload, after which the pointer leads nowhere.
        setOld();
        vorbel.free();
    }
    if (result == 0)
        std::puts("outside_host: window opened and closed through the installed kit");
    return result;
}
