/* The tests' gate for the embedded database: vtest_gate(PATH), called by a trigger, holds the
 * first transaction that reaches it while the file PATH exists, so that another workstation's
 * action meets it in the middle. Only the first caller waits (it leaves PATH.taken behind);
 * it goes on once PATH is removed, or after 30 s. */
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void gate(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    const char *path = argc > 0 ? (const char *)sqlite3_value_text(argv[0]) : NULL;
    if (path && access(path, F_OK) == 0) {
        char taken[4096];
        snprintf(taken, sizeof taken, "%s.taken", path);
        int fd = open(taken, O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (fd >= 0) {
            close(fd);
            const struct timespec step = {0, 10 * 1000 * 1000};
            for (int i = 0; i < 3000 && access(path, F_OK) == 0; ++i)
                nanosleep(&step, NULL);
        }
    }
    sqlite3_result_int(context, 0);
}

#ifdef _WIN32
__declspec(dllexport)
#endif
int sqlite3_extension_init(sqlite3 *db, char **error, const sqlite3_api_routines *api)
{
    (void)error;
    SQLITE_EXTENSION_INIT2(api);
    return sqlite3_create_function(db, "vtest_gate", 1, SQLITE_UTF8, NULL, gate, NULL, NULL);
}
