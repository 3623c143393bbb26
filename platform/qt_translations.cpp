#include "qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace plat {

QString qtLanguage()
{
    const QString wanted = qEnvironmentVariable("VPLATFORM_QT_LANGUAGE").trimmed();
    const QLocale locale = wanted.isEmpty() ? QLocale::system() : QLocale(wanted);
    if (locale.language() == QLocale::Chinese)
        return QStringLiteral("zh_CN");
    return QStringLiteral("en");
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

} // namespace plat
