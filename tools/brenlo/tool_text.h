#pragma once
// Texts and messages of the grid-tools library.
//
// The library is unloaded after every call. A text that may outlive the call (a message that
// the application object keeps, a result) must not point into the library's read-only data, as
// a QStringLiteral does: the library makes every text of its own at run time, with text().

#include <QString>

namespace plat {
class Application;
} // namespace plat

namespace brenlo {

inline QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Shows a message box through the application object of the call (a plain one when there is
// none) with the caption "管理系统"; returns the pressed button.
int ShowToolMessage(plat::Application *application, const QString &message, unsigned short style);

} // namespace brenlo
