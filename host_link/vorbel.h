/* Vorbel: the shelf–goods plug-in library. The interface for host applications.
 *
 * The library (Vorbel.dll; libVorbel.so on this platform) opens the window "货架－商品对照" in
 * the host's main window. Its exports have C linkage, but what crosses the boundary is C++:
 * host and library share one process, one user-interface thread and one platform library
 * (libvplatform.so, the Vorbel::vplatform target of find_package(Vorbel)), whose objects they
 * hand each other (the application object, counted texts). A host is a C++ program that links
 * the platform library and Qt; it does not link Vorbel but loads it at run time.
 *
 * 1. Share block. Before it loads the library the host publishes the login in the named block
 *    of shared memory "ZelCenterVirual" (plat::hostshare::kName), 388 bytes, and keeps it
 *    open while the library is loaded:
 *        plat::SharedMemory block;
 *        block.create(plat::hostshare::kName, plat::hostshare::kSize, plat::SharedMemory::platformId());
 *        unsigned char *p = block.map(plat::hostshare::kSize);
 *    The block belongs to the user: its system name carries the user's id, it is readable and
 *    writable by that user only, and a block that another user made or that others may read
 *    or write is refused (by the host's create() and by the library). It lives while any
 *    process holds it open and goes with its last holder; one that nobody holds any more (its
 *    host was killed) is replaced by the next create().
 *    Layout, offsets in bytes (platform/host_share.h has them as constants):
 *        offset size field        content
 *             0   63 reserved     not read by the library
 *            63   10 DbPassword   text: the database password; used only to connect
 *            73   30 DbAlias      text: the database alias, read once at load
 *           103  209 reserved     not read
 *           312    5 UserCode     text: the logged-in user, read each time a window is shown
 *           317    8 reserved     text the library does not use
 *           325   20 reserved     text the library does not use
 *           345   39 reserved     not read
 *           384    4 reserved     set to zero by the library only when it had to create the
 *                                 block itself (no host): its alias is then empty and the load
 *                                 fails at the connection
 *    Texts are fixed-width byte fields in GBK (code page 936), filled up with blanks or zero
 *    bytes. The library reads all of a field's bytes, decodes them, then removes leading and
 *    trailing characters with codes 0 to 32. Write the whole login at once with
 *    plat::hostshare::writeLogin(p, {password, alias, userCode}) (platform/host_share.h), or
 *    one field with plat::gbk::writeFixedField; both never split a character and return false
 *    when a text did not fit (refuse such a login rather than publish it cut). A block that
 *    shrinks below a field makes its read fail with "Error Mapping the memory file".
 *
 * 2. Database alias. DbAlias names the database: an alias the host defines in its process
 *    (plat::aliases::define, platform/database.h: an embedded SQLite file, or an ODBC data
 *    source or connection string), else an entry of the alias file db-aliases.ini beside the
 *    host executable (or the file that VPLATFORM_ALIASES names). An ODBC connection string
 *    must name a data source (DSN=) or a database (Database=); one that names neither is
 *    refused at connect.
 *    The database holds the tables of the kit's share/vorbel/schema_sqlite.sql (or
 *    schema_postgresql.sql, schema_sqlserver.sql, where the host product owns them), and the
 *    window needs one row in table Important: its PrintRpt (1 allows printing), PrtRptMode
 *    (0 preview, 1 print dialog, 2 PDF) and Rprecision (price decimals). Without that row the
 *    window reads zeros and "打印&P" does nothing, without a word. The add-goods search offers
 *    the query items of table querycs under the key "goods". For a workstation of its own, a
 *    host makes an embedded database with all of this, and nothing else, with
 *    vorbel::demo::createWorkstationDatabase(file, VORBEL_SCHEMA_SQLITE) (db/demo_database.h,
 *    the Vorbel::database target of find_package(Vorbel)).
 *
 * 3. Loading. Load the library with the platform's loader, never with a plain dlopen:
 *        plat::Library vorbel;
 *        if (!vorbel.load("Vorbel.dll")) report(vorbel.errorText());
 *    The loader finds the file by full path only: the host executable's folder, then the
 *    platform's library folder (where libvplatform.so lies, or VPLATFORM_SYSTEM_DIR when only
 *    its owner may write to it). It then calls the library's entry PlatformLibraryEntry with
 *    the attach notification, which opens the share block, makes the library's own application
 *    object and opens the library's database connection with DbAlias and DbPassword. When that
 *    fails, load() returns false and errorText() carries the reason: "Error creating or open
 *    memory mapped file", "Error Mapping the memory file", or the database layer's text (such
 *    as "Unknown database alias: \"\""). The password never appears in it. A library opened
 *    some other way never started: CallFormSpShelfAssign then throws plat::Error ("Vorbel.dll
 *    was loaded without its start-up ...") and ExecuteQueryDialog returns 0.
 *    vorbel.free() unloads: the share block is closed, and the connection goes with the
 *    library's own application object.
 *
 * 4. The exports, resolved by name (vorbel.resolveAs<decltype(&CallFormSpShelfAssign)>(...)).
 *    There are three: CallFormSpShelfAssign, SetOldApplication and ExecuteQueryDialog, all to
 *    be called on the host's user-interface thread.
 *    The window opens at its designed size (756 x 461); a host that wants it maximised calls
 *    showMaximized() on the QMdiSubWindow that CallFormSpShelfAssign returns.
 *    Qt's own dialogs (print, preview, file) speak the language of the system locale, or the
 *    one VPLATFORM_QT_LANGUAGE names ("zh_CN", "en"); their translations come with Debian's
 *    qt6-translations-l10n.
 *    ExecuteQueryDialog returns SQL, not a text for the user: it begins with " and " and may
 *    end with an ordering (" order by fname asc "), and is appended to a statement of the
 *    host's own that ends in a where clause, such as "select incode, fname from goods where
 *    1=1" (the demo host does so). Its values are written into it as literals by the
 *    library's rules, so nothing is bound; show the goods it selects, never the text.
 *
 * 5. The application object. hostApplication is the host's plat::Application
 *    (platform/application.h), made with the QMdiArea of the host's main window. The library
 *    makes it its current application object: the window becomes a child window of that area,
 *    and the application object owns it. All the library's messages go through its
 *    messageBox(text, caption, style): the caption is "管理系统", style and result are the
 *    standard message-box values (MB_ICONERROR 16, MB_ICONWARNING 48, MB_ICONINFORMATION 64,
 *    MB_YESNO + MB_ICONQUESTION 36 for confirmations, which return IDYES 6 or IDNO 7), and the
 *    text is plain text. Errors that no routine of the window catches reach its
 *    showException(message). A host that wants the boxes elsewhere (a log of an unattended
 *    run, its own dialogs) derives from plat::Application and overrides these two.
 *
 * 6. Failures. An error while CallFormSpShelfAssign creates the window is thrown to the
 *    caller as a C++ exception of type plat::Error (platform/error.h, derived from
 *    std::exception; message() is the text, what() its UTF-8): catch it around the call. No
 *    window exists then. Errors after that (a failed command, a lost connection) are shown to
 *    the user in boxes as above and never reach the host's call.
 *
 * Calling convention: on 32-bit Windows the exports are __stdcall, as the host's binaries
 * expect. On every other platform they use the platform's C convention; the argument order and
 * the record layout stay the same. */
#ifndef VORBEL_H
#define VORBEL_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define VORBEL_CALL __stdcall
#else
#define VORBEL_CALL
#endif

#if defined(_WIN32)
#define VORBEL_API __declspec(dllexport)
#else
#define VORBEL_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A one-character flag: a length byte (0 or 1) and the character. */
typedef struct TRightFlag {
    uint8_t length;
    char letter;
} TRightFlag;

/* The user-rights record, passed by value: 20 bytes, little-endian, packed. A right is granted
 * exactly when its flag has the length 1 and the letter 'Y' (upper case); a length of 0, a
 * lower-case y, a blank or any other letter denies it. GrantText and the reserved bytes are the
 * host's: the window keeps its own reference to the GrantText text (plat::text, the counted
 * texts of the platform library) for its life and never reads it. */
#pragma pack(push, 1)
typedef struct TGrantCtrl {
    uint32_t GrantText;    /* counted text of the shared runtime (0: the empty text); never read */
    uint8_t Reserved1[2];
    TRightFlag AddRight;   /* add a shelf, add goods to a shelf */
    TRightFlag EditRight;  /* edit a shelf */
    TRightFlag DeleteRight;/* delete a shelf, remove one or all goods of a shelf */
    uint8_t Reserved2[8];
} TGrantCtrl;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(TGrantCtrl) == 20, "TGrantCtrl is 20 bytes");
static_assert(offsetof(TGrantCtrl, GrantText) == 0, "GrantText at 0");
static_assert(offsetof(TGrantCtrl, AddRight) == 6, "AddRight at 6");
static_assert(offsetof(TGrantCtrl, EditRight) == 8, "EditRight at 8");
static_assert(offsetof(TGrantCtrl, DeleteRight) == 10, "DeleteRight at 10");
static_assert(offsetof(TGrantCtrl, Reserved2) == 12, "reserved tail at 12");
#else
_Static_assert(sizeof(TGrantCtrl) == 20, "TGrantCtrl is 20 bytes");
_Static_assert(offsetof(TGrantCtrl, AddRight) == 6, "AddRight at 6");
_Static_assert(offsetof(TGrantCtrl, EditRight) == 8, "EditRight at 8");
_Static_assert(offsetof(TGrantCtrl, DeleteRight) == 10, "DeleteRight at 10");
_Static_assert(offsetof(TGrantCtrl, Reserved2) == 12, "reserved tail at 12");
#endif

/* Called once per window when the window is destroyed (the user closed it, or the host's
 * application object was freed with the window still open), with the window as first and
 * second argument. The library calls it without testing it: it must be a valid function. */
typedef void (*TDestroyCallback)(void *window, void *sameWindow);

/* Opens a new shelf–goods window as a child window of the host's main window and returns it:
 * a QMdiSubWindow * (as void *), already shown in hostApplication's QMdiArea, owned by
 * hostApplication (a plat::Application *). Each call opens another window. The rights record
 * is copied into the window; the last argument is ignored. A failure throws plat::Error to the
 * caller (see 6 above); no window exists then. */
VORBEL_API void *VORBEL_CALL CallFormSpShelfAssign(void *hostApplication, TDestroyCallback callback,
                                                   TGrantCtrl grant, uint32_t unused);

/* Makes the application object of the library's load time current again: later boxes go
 * through the library's own application object instead of the host's. The library never calls
 * it itself. */
VORBEL_API void VORBEL_CALL SetOldApplication(void);

/* Opens the modal query-condition dialog for the item key (UTF-8, the Item of table querycs,
 * such as "goods") and, when the user executes it, writes the condition text (UTF-8, such as
 * " and  fname like \"%ab%\"   order by fname asc ") with its terminating zero into
 * conditionText, which holds capacity bytes. Returns 1 then. Returns 0, with only a
 * terminating zero written (when capacity > 0), when the user cancelled, when the whole text
 * and its zero do not fit in capacity bytes (the text is never cut, so a host never runs a
 * different condition and no character is ever split), or when the library never started.
 * For hosts that offer the dialog on its own (the demo host does). */
VORBEL_API int VORBEL_CALL ExecuteQueryDialog(const char *itemKey, char *conditionText, int capacity);

#ifdef __cplusplus
}
#endif

#endif /* VORBEL_H */
