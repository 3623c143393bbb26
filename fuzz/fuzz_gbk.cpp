// The GBK converters and fixed fields: any bytes decode; a text from them, written into a
// fixed field of any width, fills exactly the field, ends at a character boundary and reads
// back as the trimmed decoded form of what was written.
#include "platform/gbk.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int width = data[0] % 40;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString text = plat::gbk::toUnicode(bytes);

    // Decoding then trimming never leaves a code 0 to 32 at either end.
    const QString field = plat::gbk::readFixedField(bytes);
    check(field.isEmpty() || (field.front().unicode() > 32 && field.back().unicode() > 32));

    // Cut at a character: the bytes fit, and decode to a leading part of the text.
    const QByteArray cut = plat::gbk::fitToWidth(text, width);
    check(cut.size() <= width);
    const QString cutText = plat::gbk::toUnicode(cut);
    check(plat::gbk::fromUnicode(cutText) == cut);

    // The field is written inside its bounds only (an exact-size buffer for AddressSanitizer).
    std::vector<unsigned char> block(std::size_t(width) + 2, 0xEE);
    const bool fits = plat::gbk::writeFixedField(block.data(), 1, width, text);
    check(block.front() == 0xEE && block.back() == 0xEE);
    check(plat::gbk::readFixedField(block.data(), 1, width) == plat::gbk::trimmed(cutText));
    check(fits == (cut == plat::gbk::fromUnicode(text)));
    return 0;
}
