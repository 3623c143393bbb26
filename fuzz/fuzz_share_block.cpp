// The share block reader: any bytes as the block's image. The login fields are read only
// from a full block, each comes back trimmed, and no read goes past the image.
#include "platform/host_share.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>

namespace {
bool trimmed(const QString &s)
{
    return s.isEmpty() || (s.front().unicode() > 32 && s.back().unicode() > 32);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // An exact-size copy, so AddressSanitizer catches a read past the block.
    const QByteArray image(reinterpret_cast<const char *>(data), qsizetype(size));
    plat::hostshare::Login login;
    const bool read = plat::hostshare::readLogin(image, login);
    check(read == (image.size() >= plat::hostshare::kSize));
    if (read)
        check(trimmed(login.password) && trimmed(login.alias) && trimmed(login.userCode));
    // A field anywhere, as the first bytes say.
    if (size >= 2) {
        const int offset = data[0] * 2, width = data[1] % 64;
        QString text;
        const bool fits = plat::hostshare::readField(image, offset, width, text);
        check(fits == (offset + width <= image.size()));
        check(!fits || trimmed(text));
    }
    return 0;
}
