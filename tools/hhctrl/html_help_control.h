#pragma once
// The platform's HTML Help control (HHCTRL.OCX, the file libHHCTRL.so): shows topics of a
// compiled help file (CHM) in one help window per process. Callers load it by name and resolve
// the entries below; everything runs on the user-interface thread.

#include <QtGlobal>

namespace hhctrl {

// The commands that the control understands; any other command does nothing and returns 0.
enum : unsigned int {
    kKeywordLookup = 13, // data: a KeywordLink
    kInitialize = 28,    // data: address of a 32-bit cookie that the control fills in
};

// The keyword-lookup record. Texts are zero-terminated and in the GBK code page; the fields
// have the platform's native sizes, and `size` must hold sizeof(KeywordLink).
struct KeywordLink {
    int size;
    int reserved;
    const char *keywords;     // one or more keywords, separated by ";"
    const char *url;          // topic to show when no keyword matches (used without indexOnFail)
    const char *messageText;  // shown when no keyword matches, without indexOnFail and url
    const char *messageTitle; // caption of that message
    const char *window;       // name of a window type; the control has one window and ignores it
    int indexOnFail;          // non-zero: a failed lookup shows the index
};

} // namespace hhctrl

extern "C" {
// callerWindow: ignored, the help window belongs to no caller's window. file: the help file, in
// the local 8-bit encoding of file names. Returns the help window (as an integer) when it shows
// something, else 0; kInitialize returns 1 once the cookie is filled.
Q_DECL_EXPORT quintptr HtmlHelpA(quintptr callerWindow, const char *file, unsigned int command, quintptr data);
// How many kInitialize calls the control has had in this process.
Q_DECL_EXPORT int HtmlHelpInitializeCount();
}
