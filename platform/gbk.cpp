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

QString readFixedField(const unsigned char *block, int offset, int width)
{
    const unsigned char *p = block + offset;
    int begin = 0;
    int end = width;
    while (begin < end && p[begin] <= 32)
        ++begin;
    while (end > begin && p[end - 1] <= 32)
        --end;
    return toUnicode(QByteArray(reinterpret_cast<const char *>(p + begin), end - begin));
}

void writeFixedField(unsigned char *block, int offset, int width, const QString &text)
{
    QByteArray bytes = fromUnicode(text).left(width);
    std::memset(block + offset, ' ', width);
    std::memcpy(block + offset, bytes.constData(), bytes.size());
}

} // namespace plat::gbk
