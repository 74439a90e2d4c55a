#pragma once

#include "entry_points.h"

// The sixteen entry points of a plug-in, typed as the host calls them.
struct PluginApi {
// NOLINTNEXTLINE(bugprone-macro-parentheses): name is the name of a declaration
#define VELTRAND_API_SLOT(result, name, parameters) decltype(&::name) name = nullptr;
    VELTRAND_ENTRY_POINTS(VELTRAND_API_SLOT)
#undef VELTRAND_API_SLOT
};
