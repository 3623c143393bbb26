#include "html_help.h"

#include "failure_report.h"

#include "platform/error.h"
#include "platform/gbk.h"
#include "platform/library_loader.h"

#include <QFile>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

namespace vorbel {
namespace {
using HtmlHelpEntry = quintptr (*)(quintptr callerWindow, const char *file, unsigned int command, quintptr data);

// Library-wide state of the control. The library object never frees it (its destructor does
// not), so the control stays loaded until the process ends.
plat::Library helpControl;
HtmlHelpEntry htmlHelp = nullptr;
quint32 helpCookie = 0;

void LoadHtmlHelp()
{
    const QString path = plat::Library::systemDirectory() + kPathSeparator + QStringLiteral("HHCTRL.OCX");
    if (!helpControl.load(path))
        throw plat::Error(QStringLiteral("HHCtrl.OCX not installed!") + QChar(13) + QStringLiteral(" HTMLHELP cannot displayed!"));
    const auto entry = helpControl.resolveAs<HtmlHelpEntry>("HtmlHelpA");
    if (!entry) {
        // A file without the entry is of no use; the next attempt loads afresh.
        helpControl.free();
        throw plat::Error(QStringLiteral("Function HTMLHELP cannot loaded!"));
    }
    entry(0, nullptr, HH_INITIALIZE, reinterpret_cast<quintptr>(&helpCookie));
    htmlHelp = entry;
}
} // namespace

quintptr CallHtmlHelp(quintptr ownerWindow, const QString &file, unsigned int command, quintptr data)
{
    if (!htmlHelp)
        LoadHtmlHelp();
    const QByteArray fileName = QFile::encodeName(file); // zero-terminated
    return htmlHelp(ownerWindow, fileName.constData(), command, data);
}

void ShowHelpKeyword(const QString &keyword)
{
    const QByteArray keywordText = plat::gbk::fromUnicode(keyword); // zero-terminated
    HH_AKLINK link {};
    link.size = int(sizeof link);
    link.reserved = 0;
    link.keywords = keywordText.constData();
    link.url = nullptr;
    link.messageText = nullptr;
    link.messageTitle = nullptr;
    link.window = nullptr;
    link.indexOnFail = -1; // true, all bits set
    CallHtmlHelp(0, JoinPath(ExeDir(), HelpFileName), HH_KEYWORD_LOOKUP, reinterpret_cast<quintptr>(&link));
}

void InstallHelpKey(QWidget *dialog, const QString &keyword)
{
    auto *key = new QShortcut(QKeySequence(Qt::Key_F1), dialog);
    key->setObjectName(QStringLiteral("helpKey"));
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, dialog, [dialog = QPointer<QWidget>(dialog), keyword] {
        if (!dialog)
            return;
        const QString topic = keyword.isEmpty() ? dialog->windowTitle() : keyword;
        guarded([&] { ShowHelpKeyword(topic); });
    });
}

} // namespace vorbel
