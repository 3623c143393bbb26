/*
 * Converts between QString and GBK bytes, and builds reading and writing of fixed-width fields on
 * those two conversions. Writing measures the text character by character, cuts it to fit and pads
 * the rest. Block offsets and widths are not checked here, so the caller must pass a range that
 * lies within the block.
 */
#include "gbk.h"

#include <QTextCodec>
#include <cstring>

namespace plat::gbk {
namespace {
// Looked up once; where Qt offers no GBK codec this stays null and both conversions fall back to
// Latin-1.
QTextCodec *codec()
{
    static QTextCodec *c = QTextCodec::codecForName("GBK");
    return c;
}
} // namespace

QString toUnicode(const QByteArray &bytes)
{
    return codec() ? codec()->toUnicode(bytes) : QString::fromLatin1(bytes);
}

QByteArray fromUnicode(const QString &text)
{
    return codec() ? codec()->fromUnicode(text) : text.toLatin1();
}

// Unlike QString::trimmed, this keeps the full-width space U+3000, whose code is above 32.
QString trimmed(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

QString readFixedField(const QByteArray &field)
{
    return trimmed(toUnicode(field));
}

QString readFixedField(const unsigned char *block, int offset, int width)
{
    return readFixedField(QByteArray(reinterpret_cast<const char *>(block + offset), width));
}

qsizetype fittingLength(const QString &text, int width)
{
    if (width <= 0)
        return 0;
    int used = 0;
    qsizetype i = 0;
    // One character at a time (a surrogate pair is one character); ASCII takes one byte.
    while (i < text.size()) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const int bytes = text.at(i).unicode() < 0x80 ? 1 : int(fromUnicode(text.mid(i, n)).size());
        if (used + bytes > width)
            break;
        used += bytes;
        i += n;
    }
    return i;
}

QByteArray fitToWidth(const QString &text, int width)
{
    return fromUnicode(text.left(fittingLength(text, width)));
}

bool writeFixedField(unsigned char *block, int offset, int width, const QString &text)
{
    const QByteArray bytes = fitToWidth(text, width);
    // Blanks go in first, then the text over them. With a width of 5, "AB中文" is cut to "AB中": 4
    // bytes and one blank, and the result is false.
    std::memset(block + offset, ' ', width);
    std::memcpy(block + offset, bytes.constData(), bytes.size());
    return bytes == fromUnicode(text);
}

} // namespace plat::gbk
