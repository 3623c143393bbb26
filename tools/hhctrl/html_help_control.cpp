// The entries of the HTML Help control.

#include "html_help_control.h"

#include "help_window.h"
#include "platform/gbk.h"
#include "platform/library_loader.h"

#include <QApplication>
#include <QFile>
#include <QPointer>

namespace {
int initializeCount = 0;
// One help window per process, made on the first lookup and kept for the next ones.
QPointer<hhctrl::HelpWindow> helpWindow;

void deleteHelpWindow()
{
    delete helpWindow.data();
}

hhctrl::HelpWindow *theHelpWindow()
{
    if (!helpWindow) {
        helpWindow = new hhctrl::HelpWindow;
        // Widgets must go before the application object does.
        qAddPostRoutine(deleteHelpWindow);
    }
    return helpWindow;
}

QString gbkText(const char *text)
{
    return text ? plat::gbk::toUnicode(QByteArray(text)) : QString();
}

quintptr initialize(quintptr data)
{
    if (!data)
        return 0;
    ++initializeCount;
    *reinterpret_cast<quint32 *>(data) = quint32(initializeCount);
    return 1;
}

quintptr keywordLookup(const char *file, const hhctrl::KeywordLink *link)
{
    if (!link || link->size < int(sizeof(hhctrl::KeywordLink)) || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return 0;
    const QString keywords = gbkText(link->keywords);
    hhctrl::HelpWindow *window = theHelpWindow();
    const bool opened = window->openFile(file ? QFile::decodeName(file) : QString());
    const QString topic = opened ? window->index().topicFor(keywords) : QString();
    if (!topic.isEmpty()) {
        window->showTopic(topic);
    } else if (link->indexOnFail) {
        window->showIndex(keywords);
        // A file that did not open, or has no index, already says so in the message line.
        if (window->message().isEmpty() && !keywords.trimmed().isEmpty())
            window->setMessage(QStringLiteral("没有找到关键字：%1").arg(keywords));
    } else if (opened && link->url) {
        window->showTopic(gbkText(link->url));
    } else if (link->messageText) {
        const QString title = gbkText(link->messageTitle);
        const QString text = gbkText(link->messageText);
        window->setMessage(title.isEmpty() ? text : title + QStringLiteral("：") + text);
    } else {
        return 0;
    }
    window->showInFront();
    return reinterpret_cast<quintptr>(window);
}
} // namespace

extern "C" {

quintptr HtmlHelpA(quintptr callerWindow, const char *file, unsigned int command, quintptr data)
{
    Q_UNUSED(callerWindow); // the help window outlives any caller's window, so it has no owner
    switch (command) {
    case hhctrl::kInitialize:
        return initialize(data);
    case hhctrl::kKeywordLookup:
        return keywordLookup(file, reinterpret_cast<const hhctrl::KeywordLink *>(data));
    default:
        return 0;
    }
}

int HtmlHelpInitializeCount()
{
    return initializeCount;
}

// The loader's notifications: the window's code goes with the library, so the window goes first.
Q_DECL_EXPORT int PlatformLibraryEntry(int reason, char *error, int errorCapacity)
{
    Q_UNUSED(error);
    Q_UNUSED(errorCapacity);
    if (reason == plat::ProcessDetach) {
        qRemovePostRoutine(deleteHelpWindow);
        deleteHelpWindow();
    }
    return 1;
}

} // extern "C"
