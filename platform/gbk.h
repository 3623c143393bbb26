#pragma once
// Texts in the GBK code page (936), as the host writes them into shared memory.

#include <QByteArray>
#include <QString>

namespace plat::gbk {

// Decodes GBK bytes. A byte pair that is no GBK character becomes U+FFFD and the byte after
// it is read anew (0x81 0x22 gives U+FFFD and '"'); a lead byte left alone at the very end
// (half of a character cut by a fixed width) gives nothing.
QString toUnicode(const QByteArray &bytes);
// Encodes in GBK; a character that GBK cannot hold gives nothing.
QByteArray fromUnicode(const QString &text);

// The text with every leading and trailing character of code 0 to 32 removed.
QString trimmed(const QString &text);

// Reads a fixed-width text field: exactly `width` bytes from `offset` (a zero byte does not end
// it), decoded, then every leading and trailing character with a code from 0 to 32 removed.
// Decoding comes first, so a byte of 0 to 32 that is part of an invalid pair is never cut
// from between the bytes, and blanks before a stray last byte still go.
QString readFixedField(const unsigned char *block, int offset, int width);
QString readFixedField(const QByteArray &field);

// How many UTF-16 units of `text` make its longest leading part whose GBK form fits in
// `width` bytes: it ends at a character boundary (a surrogate pair stays whole).
qsizetype fittingLength(const QString &text, int width);
// That leading part in GBK.
QByteArray fitToWidth(const QString &text, int width);

// Writes a fixed-width text field: the text's GBK bytes, filled up with blanks. A text too
// long for the field is cut at the last whole character that fits; false then.
bool writeFixedField(unsigned char *block, int offset, int width, const QString &text);

} // namespace plat::gbk
