#include "host_share_block.h"

#include "platform/error.h"
#include "platform/gbk.h"

#include <cstring>

namespace vorbel {
namespace {
plat::SharedMemory block;
unsigned char *mapped = nullptr;

const QString kOpenError = QStringLiteral("Error creating or open memory mapped file");
const QString kMapError = QStringLiteral("Error Mapping the memory file");
} // namespace

bool OpenHostShareBlock(int platformId)
{
    bool created = false;
    if (!block.openExisting(kHostShareBlockName)) {
        if (block.status() == plat::SharedMemory::Status::Refused)
            throw plat::Error(kOpenError);
        created = block.create(kHostShareBlockName, kHostShareBlockSize, platformId);
    }
    if (!block.isOpen())
        throw plat::Error(kOpenError);
    mapped = block.map(kHostShareBlockSize);
    if (!mapped) {
        block.close();
        throw plat::Error(kMapError);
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
    if (!mapped)
        return QString();
    // Read from the block, not the mapping: a block made smaller behind our back is an error
    // here instead of a bus error at the first byte past its end.
    QByteArray bytes;
    if (!block.read(std::size_t(offset), std::size_t(width), bytes))
        throw plat::Error(kMapError);
    return plat::gbk::readFixedField(bytes);
}

} // namespace vorbel
