#pragma once
// Qt's own texts (the print, print preview and file dialogs, the standard buttons) in the
// language of the people who use the program. Qt ships them in English; its Chinese ones come
// with the system's Qt translations (the package qt6-translations-l10n).

#include <QString>

namespace plat {

// The language Qt's texts are wanted in: VPLATFORM_QT_LANGUAGE when set ("zh_CN"; "en" or
// "C" for Qt's own English), else the system's locale ("zh_CN" for any Chinese one).
QString qtLanguage();

// Installs Qt's translations for qtLanguage() once per process (later calls do nothing);
// true when they are in place. Without the translation files Qt's English stays.
// User-interface thread, with the application object made.
bool installQtTranslations();

} // namespace plat
