#pragma once

#include <filesystem>

#include "plugin_api.h"

// The benchmarks' copy of the built module, in a folder of its own with a
// settings file that turns all three outputs on; loaded once, on first use.
std::filesystem::path BenchModulePath();
const PluginApi& BenchApi();

// The settings file beside it.
extern const char* const TypicalSettings;
