/* Brenlo: the host's grid-tools library (file Brenlo.dll; libBrenlo.so on this platform).
 *
 * A caller loads the library for one call with the platform's library loader, resolves one
 * entry by name, calls it on its user-interface thread and frees the library right after. Every
 * entry finishes its whole work, including the modal dialog it shows, before it returns.
 *
 * Objects cross the boundary as themselves; host, tool library and caller share the platform
 * library (vplatform), so they agree on the classes:
 *   application  a plat::Application *, the caller's current application object. The tool
 *                shows its messages through it (caption "管理系统"); it is kept only for the
 *                length of the call. May be null: messages then use a plain application object.
 *   grid         a plat::DbGrid *, the grid itself.
 *
 * Texts cross the boundary as zero-terminated UTF-8. A text that an entry returns belongs to
 * the library: it stays valid until the next call into the library or until the library is
 * freed, so the caller copies it at once.
 *
 * Tool result text: "" when the user chose nothing (cancel); otherwise a leading field, a
 * vertical bar and the payload: "L|field|value|case|partial" (flags "1" or "0"),
 * "F|expression" (filter syntax of platform/filter_expression.h; empty: no filter),
 * "S|value" (the first listed field of the chosen row).
 *
 * Failure: an entry never lets an exception out. When its work fails it tells the user why
 * (through the application object) and returns a null pointer (text entries) or 0
 * (xtSelGridEhColumn): the tool "raised a failure", and the caller does nothing further.
 *
 * Calling convention: __stdcall on 32-bit Windows, the platform's C convention elsewhere.
 *
 * A caller that resolves the entries defines BRENLO_ENTRY_TYPES_ONLY before including this
 * header: it then sees only the entry types, not prototypes of functions it does not link. */
#ifndef BRENLO_H
#define BRENLO_H

#if defined(_WIN32) && !defined(_WIN64)
#define BRENLO_CALL __stdcall
#else
#define BRENLO_CALL
#endif

#if defined(_WIN32)
#define BRENLO_API __declspec(dllexport)
#else
#define BRENLO_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#ifndef BRENLO_ENTRY_TYPES_ONLY

/* "定位": field (the grid's visible columns by title), value, "区分大小写", "部分匹配" (checked
 * at first). OK: "L|field|value|case|partial"; cancel: "". The value box takes no "|", which
 * the result could not carry. */
BRENLO_API const char *BRENLO_CALL xtShowGridEhLocate(void *application, void *grid);

/* "过滤": up to three conditions (field, operator, value) joined by 并且/或者, shown as the
 * expression text, which may be edited directly. OK: "F|expression"; "清除过滤": "F|";
 * cancel: "". The expression is not tested here: the caller's list judges it. */
BRENLO_API const char *BRENLO_CALL xtShowGridEhFilter(void *application, void *grid);

/* Lists "select <fields joined by ,> from <tablePart>" with a search box that filters the rows
 * as the user types. fieldList: plain identifiers joined by "|" (anything else is refused,
 * as a failure); titles: the column headings joined by "|", in the same order; tablePart: the
 * text after FROM (a table, optionally WHERE and ORDER BY), from the calling library and used
 * as given, never from a user. `reserved` is always 0. OK, double-click or Enter: "S|value";
 * cancel: "". The database: the connection open under the alias that the host share block
 * "ZelCenterVirual" names, or a connection of the tool's own with that alias and password,
 * closed before the entry returns. */
BRENLO_API const char *BRENLO_CALL xtShowSelectGrid(void *application, const char *tablePart, const char *fieldList,
                                                    const char *titles, int reserved);

/* "选择列": a check box per column of the grid; OK applies the visibility to the grid. At least
 * one column stays visible. Returns 1 when the tool finished normally (also on cancel). */
BRENLO_API int BRENLO_CALL xtSelGridEhColumn(void *application, void *grid);

/* Called by the caller after a tool returned normally: the library lets go of the application
 * object of the call. */
BRENLO_API void BRENLO_CALL SetOldApplication(void);

#endif /* BRENLO_ENTRY_TYPES_ONLY */

/* Entry types, for callers that resolve the entries by name. */
typedef const char *(BRENLO_CALL *xtShowGridEhLocateProc)(void *application, void *grid);
typedef const char *(BRENLO_CALL *xtShowGridEhFilterProc)(void *application, void *grid);
typedef const char *(BRENLO_CALL *xtShowSelectGridProc)(void *application, const char *tablePart,
                                                        const char *fieldList, const char *titles, int reserved);
typedef int(BRENLO_CALL *xtSelGridEhColumnProc)(void *application, void *grid);
typedef void(BRENLO_CALL *SetOldApplicationProc)(void);

#ifdef __cplusplus
}
#endif

#endif /* BRENLO_H */
