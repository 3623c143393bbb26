#pragma once
// Every message of the library reaches the user through these boxes, shown by the current
// application object with the caption "管理系统".

#include <QString>

namespace vorbel {

inline const QString kBoxCaption = QStringLiteral("管理系统");

// Shows the system's modal message box with the style unchanged; returns the pressed button.
// `details`, when given, stand under the text (what the box is about).
unsigned short ShowMessageBox(const QString &text, unsigned short style, const QString &details = QString());
// Yes/No with the question icon (style 36 plus `extraStyle`); true exactly on Yes.
bool ConfirmBox(const QString &text, unsigned short extraStyle = 0, const QString &details = QString());
unsigned short ErrorBox(const QString &text);   // style 16
unsigned short WarningBox(const QString &text); // style 48
unsigned short InfoBox(const QString &text);    // style 64

} // namespace vorbel
