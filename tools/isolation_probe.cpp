// Compiled only by the test tools_know_nothing_of_vorbel, which expects it to fail: a tool
// library sees the platform's headers and Qt, never Vorbel's folders.
#include "platform/error.h"
#include "host_link/host_share_block.h"
