#pragma once
// Cutting a text at the first occurrence of a one-character separator.

#include <QString>

namespace vorbel {

// Side 'L' (or 'l'): the part before the first separator; 'R' (or 'r'): the part after it;
// both give the whole text when there is no separator; any other side gives the whole text.
QString SplitSide(const QString &text, QChar separator, QChar side);
// The part before the first separator; the empty text when there is none.
QString TextBefore(const QString &text, QChar separator);
// The part after the first separator; the whole text when there is none.
QString TextAfter(const QString &text, QChar separator);

} // namespace vorbel
