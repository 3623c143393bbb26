/*
 * Shows a message box under a fixed caption, through the caller's application object or, without
 * one, through a temporary that lives for this call.
 */
#include "tool_text.h"

#include "platform/application.h"

namespace brenlo {

int ShowToolMessage(plat::Application *application, const QString &message, unsigned short style)
{
    const QString caption = text("管理系统");
    if (application)
        return application->messageBox(message, caption, style);
    plat::Application plain;
    return plain.messageBox(message, caption, style);
}

} // namespace brenlo
