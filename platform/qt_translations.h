#pragma once
// The language of the library's own widgets and of Qt's texts in them (the calendar, spin
// boxes, the print, print preview and file dialogs, the standard buttons): Chinese, the
// language of the people who use the program, whatever the locale the host runs under, unless
// the host asks for another. Qt ships its texts in English; its Chinese ones come with the
// system's Qt translations (the package qt6-translations-l10n).

#include <QLocale>
#include <QString>

class QWidget;

namespace plat {

// The locale of the library's widgets: the language VPLATFORM_QT_LANGUAGE names when set
// ("zh_CN"; "en" or "C" for English); else the host's default locale when the host has set
// one (QLocale::setDefault) other than the system's; else Chinese (China).
QLocale libraryLocale();

// The language Qt's texts are wanted in, by libraryLocale(): "zh_CN" for any Chinese, else
// "en" (Qt's own English).
QString qtLanguage();

// Installs Qt's translations for qtLanguage() once per process (later calls do nothing);
// true when they are in place. A host that has put Qt's texts in a language of its own keeps
// them; without the translation files Qt's English stays. User-interface thread, with the
// application object made.
bool installQtTranslations();

// Gives a window or dialog of the library (and the controls in it) libraryLocale().
void useLibraryLocale(QWidget *window);

} // namespace plat
