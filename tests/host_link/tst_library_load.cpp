// Loading Vorbel as a host does, the two exports, the destroy callback and the application
// objects of host and library.

#include "common/message_boxes.h"
#include "host_link/current_application.h"
#include "host_link/host_share_block.h"
#include "host_link/library_connection.h"
#include "host_link/vorbel.h"
#include "platform/counted_text.h"
#include "platform/error.h"
#include "platform/library_loader.h"
#include "platform/shared_memory.h"
#include "recording_application.h"
#include "shelf/sp_shelf_assign.h"
#include "test_database.h"
#include "test_schema.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <dlfcn.h>
#include <memory>

using namespace testing_support;

namespace {
// Destroy callbacks in order of arrival. The callback is a plain function without context, so it
// records here at file level, and init() must clear the list before each test.
QList<QPair<void *, void *>> callbacks;
void recordDestroy(void *window, void *same) { callbacks.append({window, same}); }

// Builds a grant from up to three letters, in the order add, edit, delete: "YyN" sets 'Y', 'y' and
// 'N'. A shorter string ends the loop at its zero, and the remaining flags stay zero. The caller
// holds the one reference to GrantText and must release it; the reference counts in the tests
// start from that 1.
TGrantCtrl grantOf(const char *flags)
{
    TGrantCtrl g;
    std::memset(&g, 0, sizeof g);
    g.GrantText = plat::text::create("host rights");
    TRightFlag *f[] = {&g.AddRight, &g.EditRight, &g.DeleteRight};
    for (int i = 0; i < 3 && flags[i]; ++i)
        *f[i] = TRightFlag{1, flags[i]};
    return g;
}

// Objects given to deleteLater() are freed only when their event is delivered. The test functions
// do not return to an event loop in between, so this delivers those events now, for all receivers.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

// The loading tests make their own host block first, because start-up reads it while the library
// loads. Database, alias and application factory are shared by the whole run; main window, host
// application and loaded library belong to one test.
class TestLibraryLoad : public QObject {
    Q_OBJECT
    std::unique_ptr<TempSqlite> db;
    std::unique_ptr<QMainWindow> mainWindow;
    // Owned by mainWindow as its central widget; valid from init() until cleanup() resets that
    // window.
    QMdiArea *area = nullptr;
    // Owns the form windows opened for it: resetting it frees them and so triggers their destroy
    // callbacks.
    std::unique_ptr<RecordingApplication> hostApp;
    // Shares its name with the namespace. In "vorbel::" the compiler looks only for namespaces and
    // types, so that still means the namespace, while "vorbel." means this member.
    plat::Library vorbel;
    // The types come from the declarations in vorbel.h, so a changed export signature changes the
    // calls here too. Both pointers are usable only while the library is loaded.
    decltype(&CallFormSpShelfAssign) callForm = nullptr;
    decltype(&SetOldApplication) setOld = nullptr;

    void load()
    {
        QVERIFY2(vorbel.load(QStringLiteral("Vorbel.dll")), qPrintable(vorbel.errorText()));
        callForm = vorbel.resolveAs<decltype(callForm)>("CallFormSpShelfAssign");
        setOld = vorbel.resolveAs<decltype(setOld)>("SetOldApplication");
        QVERIFY(callForm && setOld);
        // Only its presence matters here; the test that calls it resolves it with its type.
        QVERIFY(vorbel.resolve("ExecuteQueryDialog"));
    }

private slots:
    void initTestCase()
    {
        // Must be set before the first load: the library's own application object is then a
        // RecordingApplication, which setOldApplicationRestoresTheLoadTimeObject casts it to.
        plat::setLibraryApplicationFactory([](const QString &title) { return new RecordingApplication(title); });
        db = std::make_unique<TempSqlite>(shelfSchema());
        db->exec(importantRow(1, 0, 2));
        db->defineAlias(QStringLiteral("ZELTEST"));
    }

    void init()
    {
        callbacks.clear();
        mainWindow = std::make_unique<QMainWindow>();
        area = new QMdiArea;
        mainWindow->setCentralWidget(area);
        mainWindow->show();
        hostApp = std::make_unique<RecordingApplication>(QStringLiteral("host"), area);
    }

    // The order matters. The host application frees windows still open, then the flush frees
    // closed ones, both while the library is loaded and the area exists. The block's name goes
    // last, so that loadWithoutHostFails finds none.
    void cleanup()
    {
        hostApp.reset();
        flushDeletes();
        vorbel.free();
        mainWindow.reset();
        plat::SharedMemory::remove(vorbel::kHostShareBlockName);
    }

    // No host made the block: the library creates it empty and its start-up fails at the
    // connection, with the database layer's text handed to the loader's caller.
    void loadWithoutHostFails()
    {
        plat::Library lib;
        QVERIFY(!lib.load(QStringLiteral("Vorbel.dll")));
        QCOMPARE(lib.errorText(), QStringLiteral("Unknown database alias: \"\""));
        // A failed start-up leaves neither a load count nor a mapping behind, so the next load
        // starts afresh.
        QCOMPARE(plat::Library::loadCount(QStringLiteral("Vorbel.dll")), 0);
        QVERIFY(!vorbel::HostShareBlockMapped());
    }

    // A block too small for its layout cannot be mapped: start-up ends and the library does
    // not load; the host's block is left as it was.
    void loadWithAnUnmappableBlockFails()
    {
        plat::SharedMemory small;
        // In a full block the host's own bytes alone start at offset 384, so 100 bytes cannot hold
        // the layout.
        QVERIFY(small.create(vorbel::kHostShareBlockName, 100, plat::SharedMemory::platformId()));
        plat::Library lib;
        QVERIFY(!lib.load(QStringLiteral("Vorbel.dll")));
        QCOMPARE(lib.errorText(), QStringLiteral("Error Mapping the memory file"));
        QCOMPARE(plat::Library::loadCount(QStringLiteral("Vorbel.dll")), 0);
        plat::SharedMemory still;
        QVERIFY(still.openExisting(vorbel::kHostShareBlockName));
    }

    // Opened with a plain dlopen the library never started up (no share block, connection or
    // application object): its exports refuse with a clear error instead of a broken window.
    void plainDlopenRefusesTheExports()
    {
        // The block is valid, so the refusal below can only come from the start-up that did not
        // run.
        HostBlock block(QStringLiteral("ZELTEST"), QString(), QStringLiteral("QUILT"));
        const QByteArray path = QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/libVorbel.so"));
        void *handle = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        QVERIFY(handle);
        auto plainCall = reinterpret_cast<decltype(&CallFormSpShelfAssign)>(::dlsym(handle, "CallFormSpShelfAssign"));
        auto plainQuery = reinterpret_cast<decltype(&ExecuteQueryDialog)>(::dlsym(handle, "ExecuteQueryDialog"));
        QVERIFY(plainCall && plainQuery);
        TGrantCtrl grant = grantOf("YYY");
        try {
            plainCall(hostApp.get(), &recordDestroy, grant, 0);
            QFAIL("no error");
        } catch (const plat::Error &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Vorbel.dll was loaded without its start-up")), qPrintable(e.message()));
            QVERIFY(e.message().contains(QStringLiteral("PlatformLibraryEntry")));
        }
        QCOMPARE(area->subWindowList().size(), 0);
        QCOMPARE(plat::text::refCount(grant.GrantText), 1); // the call's reference went again
        char text[16];
        // Filled with 'x' so that a zero in the first byte must have been written by the call.
        std::memset(text, 'x', sizeof text);
        QCOMPARE(plainQuery("goods", text, int(sizeof text)), 0);
        QCOMPARE(text[0], '\0');
        ::dlclose(handle);
        plat::text::release(grant.GrantText);
    }

    void loadOpensTheConnectionWithTheBlocksLogin()
    {
        HostBlock block(QStringLiteral("ZELTEST"), QStringLiteral("pw"), QStringLiteral("QUILT"));
        load();
        QVERIFY(vorbel::LibraryConnection());
        QVERIFY(vorbel::LibraryConnection()->isOpen());
        QCOMPARE(vorbel::LibraryConnection()->aliasName(), QStringLiteral("ZELTEST"));
        QCOMPARE(vorbel::LibraryConnection()->databaseName(), QStringLiteral("ZELTEST"));
        QVERIFY(!vorbel::LibraryConnection()->loginPrompt());
        QVERIFY(!vorbel::LibraryConnection()->keepConnection());
        QVERIFY(vorbel::savedApplication());
        // Until a form is opened for a host, the library's own application object is the current
        // one.
        QCOMPARE(vorbel::currentApplication(), vorbel::savedApplication());
        // The host's own bytes at the end of its block stay as the host wrote them.
        QCOMPARE(QByteArray(reinterpret_cast<char *>(block.data()) + 384, 4), QByteArray(4, 0x5A));
        vorbel.free();
        QCOMPARE(plat::Library::loadCount(QStringLiteral("Vorbel.dll")), 0);
        QVERIFY(!vorbel::HostShareBlockMapped());
        QVERIFY(!vorbel::LibraryConnection()); // freed with the library's application object
    }

    void windowClosedByTheUserCallsBackOnce()
    {
        HostBlock block(QStringLiteral("ZELTEST"), QString(), QStringLiteral("QUILT"));
        load();
        // Only a capital 'Y' grants: add is allowed, while 'y' for edit and 'N' for delete are
        // both refused.
        TGrantCtrl grant = grantOf("YyN");
        void *window = callForm(hostApp.get(), &recordDestroy, grant, 0);
        QCOMPARE(plat::text::refCount(grant.GrantText), 2); // ours and the window's copy
        auto *w = static_cast<vorbel::TfrmSpShelfAssign *>(window);
        QCOMPARE(vorbel::frmSpShelfAssign(), w);
        QCOMPARE(vorbel::currentApplication(), hostApp.get());
        QVERIFY(area->subWindowList().contains(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("货架－商品对照"));
        QVERIFY(w->grant().addRight());
        QVERIFY(!w->grant().editRight());
        QVERIFY(!w->grant().deleteRight());

        QVERIFY(w->close());
        QCOMPARE(vorbel::frmSpShelfAssign(), nullptr); // cleared when it closed
        // Delivers pending deletions before the callbacks are counted.
        flushDeletes();
        QCOMPARE(callbacks.size(), 1);
        QCOMPARE(callbacks.at(0).first, window);
        QCOMPARE(callbacks.at(0).second, window);
        QCOMPARE(plat::text::refCount(grant.GrantText), 1);
        // The host application must not free the closed window again: the count stays at 1.
        hostApp.reset();
        QCOMPARE(callbacks.size(), 1);
        plat::text::release(grant.GrantText);
    }

    void hostFreesAnOpenWindow()
    {
        HostBlock block(QStringLiteral("ZELTEST"), QString(), QStringLiteral("QUILT"));
        load();
        TGrantCtrl grant = grantOf("YYY");
        void *first = callForm(hostApp.get(), &recordDestroy, grant, 0);
        void *second = callForm(hostApp.get(), &recordDestroy, grant, 0);
        // Each call makes a new window, and frmSpShelfAssign() follows the newest.
        QVERIFY(first != second);
        QCOMPARE(static_cast<void *>(vorbel::frmSpShelfAssign()), second);
        QCOMPARE(area->subWindowList().size(), 2);
        hostApp.reset();
        QCOMPARE(callbacks.size(), 2);
        QCOMPARE(callbacks.at(0).first, second); // the owner frees the newest first
        QCOMPARE(callbacks.at(1).first, first);
        // A deletion still queued for either window would show here as a third callback.
        flushDeletes();
        QCOMPARE(callbacks.size(), 2);
        plat::text::release(grant.GrantText);
    }

    // The condition goes back whole or not at all: a buffer too small for it and its zero gets
    // only the zero and the call returns 0, so the host never runs a cut condition.
    void executeQueryDialogNeverCutsTheCondition()
    {
        HostBlock block(QStringLiteral("ZELTEST"), QString(), QStringLiteral("QUILT"));
        // The database is shared by all tests, so the dialog's rows are set up from nothing.
        db->exec(QStringLiteral("delete from querycs"));
        db->exec(QStringLiteral("insert into querycs (Item, ItemIndex, ItemName, FieldName, Fieldtype, Mark, DefValue) "
                                "values ('goods', 1, '名称', '商品名称', 'C', '1', '')"));
        load();
        auto execute = vorbel.resolveAs<decltype(&ExecuteQueryDialog)>("ExecuteQueryDialog");
        // In UTF-8 this is 10 + 4 * 3 + 5 = 27 bytes, so the capacities below are 28, 27, 24 and
        // 1. The column comes from FieldName, not from the shown ItemName.
        const QByteArray expected = QStringLiteral(" order by 商品名称 asc ").toUtf8();
        const struct { int capacity; int result; } rows[] = {
            {int(expected.size()) + 1, 1},
            {int(expected.size()), 0},     // no room for the zero
            {int(expected.size()) - 3, 0}, // would end inside a character
            {1, 0},
        };
        for (const auto &row : rows) {
            // Queued before the call, because execute() blocks in the modal dialog; the timer
            // fires inside the dialog's own event loop and ends it. Each row needs a new one.
            QTimer::singleShot(0, qApp, [] {
                auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                auto *execute = dialog->findChild<QPushButton *>(QStringLiteral("BitBtn1"));
                QVERIFY(execute);
                // click() does nothing on a disabled button, and the dialog would then stay open.
                execute->setEnabled(true); // the user ended without conditions and sorts by 名称
                execute->click();
            });
            // Eight bytes longer than the text, so that a write beyond the stated capacity shows
            // up as a changed 'x'.
            QByteArray buffer(expected.size() + 8, 'x');
            QCOMPARE(execute("goods", buffer.data(), row.capacity), row.result);
            if (row.result == 1) {
                QCOMPARE(QByteArray(buffer.constData()), expected);
            } else {
                QCOMPARE(buffer.at(0), '\0');
                QCOMPARE(buffer.mid(1), QByteArray(buffer.size() - 1, 'x'));
            }
        }
    }

    void setOldApplicationRestoresTheLoadTimeObject()
    {
        HostBlock block(QStringLiteral("ZELTEST"), QString(), QStringLiteral("QUILT"));
        load();
        auto *own = qobject_cast<RecordingApplication *>(vorbel::savedApplication());
        QVERIFY(own);
        TGrantCtrl grant = grantOf("YYY");
        // Opening the form makes the host's application current, so the first box goes to the
        // host.
        callForm(hostApp.get(), &recordDestroy, grant, 0);
        // Drops whatever load and form recorded, so each list ends with exactly one text.
        own->clear();
        hostApp->clear();
        vorbel::ErrorBox(QStringLiteral("经宿主"));
        setOld();
        QCOMPARE(vorbel::currentApplication(), own);
        vorbel::WarningBox(QStringLiteral("经本库"));
        QCOMPARE(hostApp->texts(), QStringList{QStringLiteral("经宿主")});
        QCOMPARE(own->texts(), QStringList{QStringLiteral("经本库")});
        QCOMPARE(own->boxes.at(0).caption, QStringLiteral("管理系统"));
        QCOMPARE(own->boxes.at(0).style, (unsigned short)48);
        // Releases only the test's reference; the window is still open with its own until
        // cleanup() resets the host application.
        plat::text::release(grant.GrantText);
    }
};

// Creates a QApplication, which the widgets here need; a main without GUI would not do.
QTEST_MAIN(TestLibraryLoad)
#include "tst_library_load.moc"
