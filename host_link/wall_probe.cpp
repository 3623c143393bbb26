// Compiled only by the test host_link_knows_nothing_of_common, which expects it to fail: the
// host link sees the platform and its own folder, never a layer above it.
#include "host_link/library_connection.h"
#include "common/message_boxes.h"
