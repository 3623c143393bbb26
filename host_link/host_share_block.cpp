#include "host_share_block.h"

#include "platform/error.h"
#include "platform/gbk.h"

#include <cstring>

namespace vorbel {
namespace {
plat::SharedMemory block;
unsigned char *mapped = nullptr;
} // namespace

bool OpenHostShareBlock(int platformId)
{
    bool created = false;
    if (!block.openExisting(kHostShareBlockName)) {
        created = block.create(kHostShareBlockName, kHostShareBlockSize, platformId);
    }
    if (!block.isOpen())
        throw plat::Error(QStringLiteral("Error creating or open memory mapped file"));
    mapped = block.map(kHostShareBlockSize);
    if (!mapped) {
        block.close();
        throw plat::Error(QStringLiteral("Error Mapping the memory file"));
    }
    // A block opened from the host is never written.
    if (created && block.createdHere())
        std::memset(mapped + kCreatorMarkOffset, 0, kCreatorMarkWidth);
    return true;
}

void CloseHostShareBlock()
{
    block.unmap();
    mapped = nullptr;
    block.close();
}

bool HostShareBlockMapped()
{
    return mapped != nullptr;
}

QString ReadHostShareField(int offset, int width)
{
    return mapped ? plat::gbk::readFixedField(mapped, offset, width) : QString();
}

} // namespace vorbel
