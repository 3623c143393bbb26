/*
 * Sends each box through ShowMessageBox with its own style bits; without a current application
 * object that throws, so no caller mistakes an unshown box for an answer.
 */
#include "message_boxes.h"

#include "host_link/current_application.h"
#include "platform/error.h"

namespace vorbel {

unsigned short ShowMessageBox(const QString &text, unsigned short style, const QString &details)
{
    plat::Application *app = currentApplication();
    if (!app)
        throw plat::Error(QStringLiteral("No application object to show a message box"));
    return static_cast<unsigned short>(details.isEmpty() ? app->messageBox(text, kBoxCaption, style)
                                                         : app->messageBoxWithDetails(text, kBoxCaption, style, details));
}

bool ConfirmBox(const QString &text, unsigned short extraStyle, const QString &details)
{
    // The styles are added, not or-ed, so extraStyle must not repeat their bits: 256 gives 292,
    // but 4 would give 40 and lose the Yes/No bit.
    return ShowMessageBox(text, static_cast<unsigned short>(extraStyle + plat::MB_YESNO + plat::MB_ICONQUESTION), details)
        == plat::IDYES;
}

unsigned short ErrorBox(const QString &text) { return ShowMessageBox(text, plat::MB_ICONERROR); }
unsigned short WarningBox(const QString &text) { return ShowMessageBox(text, plat::MB_ICONWARNING); }
unsigned short InfoBox(const QString &text) { return ShowMessageBox(text, plat::MB_ICONINFORMATION); }

} // namespace vorbel
