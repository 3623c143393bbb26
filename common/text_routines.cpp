/*
 * Cuts a text at its first separator, which belongs to neither part: "12-3-4" cut at "-" gives
 * "12" and "3-4".
 */
#include "text_routines.h"

namespace vorbel {

QString SplitSide(const QString &text, QChar separator, QChar side)
{
    const QChar s = side.toUpper();
    if (s == QLatin1Char('L')) {
        const qsizetype p = text.indexOf(separator);
        // Unlike TextBefore, a missing separator gives the whole text here.
        return p < 0 ? text : text.left(p);
    }
    if (s == QLatin1Char('R'))
        return TextAfter(text, separator);
    return text;
}

QString TextBefore(const QString &text, QChar separator)
{
    const qsizetype p = text.indexOf(separator);
    return p < 0 ? QString() : text.left(p);
}

QString TextAfter(const QString &text, QChar separator)
{
    const qsizetype p = text.indexOf(separator);
    return p < 0 ? text : text.mid(p + 1);
}

} // namespace vorbel
