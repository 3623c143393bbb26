/*
 * Stands in for message boxes: each is recorded before boxShown goes out, so a directly connected
 * slot may still queue its answer.
 */
#include "recording_application.h"

namespace testing_support {

int RecordingApplication::messageBox(const QString &text, const QString &caption, unsigned short style)
{
    boxes.append(ShownBox{text, caption, style, boxDetails()});
    emit boxShown(text);
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    // The low four bits hold the button set; icon bits are masked off.
    return (style & 0x0F) == plat::MB_YESNO ? plat::IDYES : plat::IDOK;
}

QStringList RecordingApplication::texts() const
{
    QStringList out;
    for (const ShownBox &b : boxes)
        out << b.text;
    return out;
}

} // namespace testing_support
