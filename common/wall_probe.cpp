// Compiled only by the test common_knows_nothing_of_framework, which expects it to fail: the
// common services see the host link below them, never a layer above.
#include "host_link/library_connection.h"
#include "common/message_boxes.h"
#include "framework/template_fx.h"
