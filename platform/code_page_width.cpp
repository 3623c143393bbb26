#include "code_page_width.h"
#include "gbk.h"

namespace plat {
namespace {
// One character (or surrogate pair) as the code page stores it.
int unitBytes(const QString &text, qsizetype at, qsizetype length)
{
    const QChar c = text.at(at);
    if (c.unicode() < 0x80)
        return 1;
    return int(gbk::fromUnicode(text.mid(at, length)).size());
}
} // namespace

int codePageBytes(const QString &text)
{
    // Plain ASCII, the usual code, needs no conversion.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    return ascii ? int(text.size()) : int(gbk::fromUnicode(text).size());
}

QString cutToCodePageBytes(const QString &text, int bytes)
{
    if (bytes < 0)
        return QString();
    if (text.size() <= bytes / 2 || codePageBytes(text) <= bytes)
        return text; // at most two bytes a character: short texts fit without counting
    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const int n = unitBytes(text, i, length);
        if (used + n > bytes)
            break;
        used += n;
        i += length;
    }
    return text.left(i);
}

QValidator::State CodePageWidthValidator::validate(QString &input, int &) const
{
    return codePageBytes(input) <= m_bytes ? Acceptable : Invalid;
}

} // namespace plat
