// A help control that offers only the wide entry "HtmlHelpW", not "HtmlHelpA": the library
// loads it and finds no entry that it can call.

#include <QtGlobal>

extern "C" Q_DECL_EXPORT quintptr HtmlHelpW(quintptr callerWindow, const wchar_t *file, unsigned int command, quintptr data)
{
    Q_UNUSED(callerWindow);
    Q_UNUSED(file);
    Q_UNUSED(command);
    Q_UNUSED(data);
    return 0;
}
