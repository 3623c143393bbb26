/*
 * Reads and writes the login texts at their fixed places in the share block through the GBK field
 * helpers. Reading checks the size of the bytes it is given; writing goes straight to memory whose
 * length the caller answers for.
 */
#include "host_share.h"

#include "gbk.h"

namespace plat::hostshare {

bool readField(const QByteArray &image, int offset, int width, QString &text)
{
    // The user code, 5 bytes at 312, needs an image of at least 317.
    if (offset < 0 || width < 0 || image.size() < qsizetype(offset) + width)
        return false;
    text = gbk::readFixedField(image.mid(offset, width));
    return true;
}

bool writeLogin(unsigned char *block, const Login &login, QString *tooLong)
{
    const struct { int offset, width; const QString &text; const char *name; } fields[] = {
        {kDbPasswordOffset, kDbPasswordWidth, login.password, "DbPassword"},
        {kDbAliasOffset, kDbAliasWidth, login.alias, "DbAlias"},
        {kUserCodeOffset, kUserCodeWidth, login.userCode, "UserCode"},
    };
    bool allFit = true;
    for (const auto &f : fields) {
        // The write stands before the test of `allFit`, so fields after one that does not fit are
        // still written; the name reported is the first one's.
        if (!gbk::writeFixedField(block, f.offset, f.width, f.text) && allFit) {
            allFit = false;
            if (tooLong)
                *tooLong = QLatin1String(f.name);
        }
    }
    return allFit;
}

bool readLogin(const QByteArray &image, Login &login)
{
    // The whole layout is required, though the last text ends at 317. A shorter image leaves
    // `login` untouched.
    if (image.size() < kSize)
        return false;
    return readField(image, kDbPasswordOffset, kDbPasswordWidth, login.password)
        && readField(image, kDbAliasOffset, kDbAliasWidth, login.alias)
        && readField(image, kUserCodeOffset, kUserCodeWidth, login.userCode);
}

} // namespace plat::hostshare
