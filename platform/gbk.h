#pragma once
// Texts in the GBK code page (936), as the host writes them into shared memory.

#include <QByteArray>
#include <QString>

namespace plat::gbk {

QString toUnicode(const QByteArray &bytes);
QByteArray fromUnicode(const QString &text);

// Reads a fixed-width text field: exactly `width` bytes from `offset` (a zero byte does not end
// it), then every leading and trailing byte with a code from 0 to 32 removed.
QString readFixedField(const unsigned char *block, int offset, int width);

// Writes a fixed-width text field, cut to the width and filled up with blanks.
void writeFixedField(unsigned char *block, int offset, int width, const QString &text);

} // namespace plat::gbk
