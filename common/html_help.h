#pragma once
// Context help: the help file beside the host's executable, shown at a keyword by the
// platform's HTML Help control (HHCTRL.OCX), which the library loads on the first use and
// keeps until the process ends. User-interface thread only.

#include "common/file_utils.h"

#include <QString>
#include <QtGlobal>

class QWidget;

namespace vorbel {

// The help file, relative to the host executable's folder.
inline const QString HelpFileName = QStringLiteral("Help") + kPathSeparator + QStringLiteral("ZelHelp.chm");

// Commands of the HTML Help control.
inline constexpr unsigned int HH_KEYWORD_LOOKUP = 13;
inline constexpr unsigned int HH_INITIALIZE = 28;

// The control's keyword-lookup record, in its field order with the platform's native field
// sizes; `size` holds sizeof(HH_AKLINK). Texts are GBK, zero-terminated.
struct HH_AKLINK {
    int size;
    int reserved;
    const char *keywords;
    const char *url;          // topic to show when no keyword matches
    const char *messageText;  // message when no keyword matches
    const char *messageTitle; // its title
    const char *window;       // help window name
    int indexOnFail;          // non-zero: a failed lookup shows the index
};

// Opens the help file (HelpFileName beside the host's executable) at the topic of `keyword`;
// a keyword that the file does not know shows the file's index. Raises plat::Error when the
// control cannot be loaded (see CallHtmlHelp); the result of the control is not looked at.
void ShowHelpKeyword(const QString &keyword);

// Forwards one call to the control's entry "HtmlHelpA" and returns its result (a window
// handle). The first use loads the control from the platform's library folder and initialises
// it once; it raises plat::Error with "HHCtrl.OCX not installed!", a carriage return and
// " HTMLHELP cannot displayed!" when the control cannot be loaded, or "Function HTMLHELP cannot
// loaded!" when it lacks the entry. After a failure the next call tries again.
quintptr CallHtmlHelp(quintptr ownerWindow, const QString &file, unsigned int command, quintptr data);

// F1 in a dialog: opens the help at `keyword` (the dialog's topic), or, with an empty keyword,
// at the dialog's caption when F1 is pressed. A failure goes to the current application
// object's general error report.
void InstallHelpKey(QWidget *dialog, const QString &keyword = QString());

} // namespace vorbel
