// Compiled only by the test framework_knows_nothing_of_shelf, which expects it to fail: the
// window framework sees the common services and the host link below it, never the shelves.
#include "host_link/library_connection.h"
#include "common/message_boxes.h"
#include "framework/template_fx.h"
#include "shelf/shelf_register.h"
