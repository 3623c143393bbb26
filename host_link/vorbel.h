/* Vorbel: the shelf–goods plug-in library. The C interface for host applications.
 *
 * A host fills the shared block "ZelCenterVirual" (388 bytes) with the database alias, password
 * and user code, loads the library (file Vorbel.dll; libVorbel.so on this platform) with the
 * platform's library loader, and calls CallFormSpShelfAssign on its user-interface thread.
 *
 * Calling convention: on 32-bit Windows both exports are __stdcall, as the host's binaries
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

/* The user-rights record, passed by value: 20 bytes, little-endian, packed. */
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

/* Called once per window when the window is destroyed, with the window as first and second
 * argument. The library calls it without testing it: it must be a valid function. */
typedef void (*TDestroyCallback)(void *window, void *sameWindow);

/* Opens a new shelf–goods window as a child window of the host's main window.
 * hostApplication: the host's application object (a plat::Application); the last argument is
 * ignored. Returns the window. A failure while the window is created reaches the caller. */
VORBEL_API void *VORBEL_CALL CallFormSpShelfAssign(void *hostApplication, TDestroyCallback callback,
                                                   TGrantCtrl grant, uint32_t unused);

/* Makes the application object of the library's load time current again. */
VORBEL_API void VORBEL_CALL SetOldApplication(void);

/* Opens the query-condition dialog for the item key (UTF-8) and writes the condition text it
 * returns (UTF-8, zero-terminated, cut to the capacity) into conditionText. Returns 1 when the
 * user executed the query, 0 when the dialog was cancelled. For hosts that offer the dialog on
 * its own (the demo host does). */
VORBEL_API int VORBEL_CALL ExecuteQueryDialog(const char *itemKey, char *conditionText, int capacity);

#ifdef __cplusplus
}
#endif

#endif /* VORBEL_H */
