#pragma once
// The block of shared memory in which the host publishes the current login for its plug-in
// libraries (layout: platform/host_share.h). The library maps it at start-up, keeps it mapped
// until unload and only reads it, except for the last four bytes of a block that it had to
// create itself.

#include "platform/host_share.h"
#include "platform/shared_memory.h"

#include <QString>

namespace vorbel {

inline const QString kHostShareBlockName = plat::hostshare::kName;
constexpr int kHostShareBlockSize = plat::hostshare::kSize;

// Field offsets and widths in bytes.
constexpr int kDbPasswordOffset = plat::hostshare::kDbPasswordOffset, kDbPasswordWidth = plat::hostshare::kDbPasswordWidth;
constexpr int kDbAliasOffset = plat::hostshare::kDbAliasOffset, kDbAliasWidth = plat::hostshare::kDbAliasWidth;
constexpr int kUserCodeOffset = plat::hostshare::kUserCodeOffset, kUserCodeWidth = plat::hostshare::kUserCodeWidth;
constexpr int kCreatorMarkOffset = plat::hostshare::kCreatorMarkOffset, kCreatorMarkWidth = plat::hostshare::kCreatorMarkWidth;

// Opens the host's block, or creates it when the host made none; maps it. Raises
// "Error creating or open memory mapped file" (also for a block that belongs to another user
// or that others may read or write) or "Error Mapping the memory file".
bool OpenHostShareBlock(int platformId = plat::SharedMemory::platformId());
// Unmaps and closes the block; errors are ignored.
void CloseHostShareBlock();
bool HostShareBlockMapped();

// A text field of the block as it is now, trimmed of codes 0 to 32 at both ends; empty when
// unmapped. Raises "Error Mapping the memory file" when the block has shrunk below the field.
QString ReadHostShareField(int offset, int width);

} // namespace vorbel
