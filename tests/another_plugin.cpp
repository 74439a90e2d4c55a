// A plug-in of another maker for the same host: every entry point of the
// convention, each doing nothing, and a version resource of its own. It
// stands beside Veltrand in the folder checks' cases.

#include "entry_points.h"

#define ANOTHER_PLUGIN_ENTRY_POINT(result, name, parameters)                                                           \
    result VELTRAND_CALL name parameters { return result(); }
// NOLINTBEGIN(misc-unused-parameters): the convention names them; this plug-in reads none
extern "C" {
VELTRAND_ENTRY_POINTS(ANOTHER_PLUGIN_ENTRY_POINT)
}
// NOLINTEND(misc-unused-parameters)
