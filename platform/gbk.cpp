#include "gbk.h"

#include <QTextCodec>
#include <cstring>

namespace plat::gbk {
namespace {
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

QByteArray fitToWidth(const QString &text, int width)
{
    QByteArray out;
    if (width <= 0)
        return out;
    // One character at a time (a surrogate pair is one character).
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QByteArray bytes = fromUnicode(text.mid(i, n));
        if (out.size() + bytes.size() > width)
            break;
        out += bytes;
        i += n;
    }
    return out;
}

bool writeFixedField(unsigned char *block, int offset, int width, const QString &text)
{
    const QByteArray bytes = fitToWidth(text, width);
    std::memset(block + offset, ' ', width);
    std::memcpy(block + offset, bytes.constData(), bytes.size());
    return bytes == fromUnicode(text);
}

} // namespace plat::gbk
