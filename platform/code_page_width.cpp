#include "code_page_width.h"
#include "gbk.h"

namespace plat {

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
    if (text.size() <= bytes / 4 || codePageBytes(text) <= bytes)
        return text; // at most four bytes a UTF-16 unit: short texts fit without counting
    return text.left(gbk::fittingLength(text, bytes));
}

QValidator::State CodePageWidthValidator::validate(QString &input, int &) const
{
    return codePageBytes(input) <= m_bytes ? Acceptable : Invalid;
}

} // namespace plat
