#pragma once
// The block of shared memory in which the host publishes the current login for its plug-in
// libraries. The library maps it at start-up, keeps it mapped until unload and only reads it,
// except for the last four bytes of a block that it had to create itself.

#include "platform/shared_memory.h"

#include <QString>

namespace vorbel {

inline const QString kHostShareBlockName = QStringLiteral("ZelCenterVirual");
constexpr int kHostShareBlockSize = 388;

// Field offsets and widths in bytes.
constexpr int kDbPasswordOffset = 63, kDbPasswordWidth = 10;
constexpr int kDbAliasOffset = 73, kDbAliasWidth = 30;
constexpr int kUserCodeOffset = 312, kUserCodeWidth = 5;
constexpr int kCreatorMarkOffset = 384, kCreatorMarkWidth = 4;

// Opens the host's block, or creates it when the host made none; maps it. Raises
// "Error creating or open memory mapped file" or "Error Mapping the memory file".
bool OpenHostShareBlock(int platformId = plat::SharedMemory::platformId());
// Unmaps and closes the block; errors are ignored.
void CloseHostShareBlock();
bool HostShareBlockMapped();

// A text field of the mapped block, trimmed of codes 0 to 32 at both ends; empty when unmapped.
QString ReadHostShareField(int offset, int width);

} // namespace vorbel
