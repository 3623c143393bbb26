#include "qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

namespace plat {

QLocale libraryLocale()
{
    const QString wanted = qEnvironmentVariable("VPLATFORM_QT_LANGUAGE").trimmed();
    if (!wanted.isEmpty())
        return QLocale(wanted);
    // A default the host has set is the host's choice; the system's locale is not.
    if (QLocale().name() != QLocale::system().name())
        return QLocale();
    return QLocale(QLocale::Chinese, QLocale::China);
}

QString qtLanguage()
{
    return libraryLocale().language() == QLocale::Chinese ? QStringLiteral("zh_CN") : QStringLiteral("en");
}

bool installQtTranslations()
{
    // Goes with the application object it was installed in.
    static QPointer<QTranslator> installed;
    if (installed)
        return true;
    if (!QCoreApplication::instance())
        return false;
    const QString language = qtLanguage();
    if (language == QLatin1String("en"))
        return false;
    // Qt's texts already in another language: the host's own translation.
    if (QCoreApplication::translate("QPrintPreviewDialog", "Print") != QLatin1String("Print"))
        return false;
    auto *translator = new QTranslator(QCoreApplication::instance());
    // "qt" is the catalogue that gathers qtbase and the other modules' texts.
    if (!translator->load(QStringLiteral("qt_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && !translator->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

void useLibraryLocale(QWidget *window)
{
    window->setLocale(libraryLocale());
}

} // namespace plat
