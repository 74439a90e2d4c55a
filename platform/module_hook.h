#pragma once

#include <cstdint>

// The loader hook: the platform's way of telling a loaded module about its
// own life. The hook calls OnModuleNotification, which the module defines,
// for every notification the platform sends: on Windows every loader
// notification, elsewhere process attach when the module is loaded and
// process detach when it is unloaded.

// The notification kinds, as the Windows loader numbers them.
enum ModuleNotification : uint32_t { ProcessDetach = 0, ProcessAttach = 1, ThreadAttach = 2, ThreadDetach = 3 };

// Defined by the module. The answer is the loader's: 0 makes the load fail.
// With ProcessDetach, a non-null reserved argument means the process is
// ending rather than unloading the module.
int32_t OnModuleNotification(void* module, uint32_t notification, void* reserved);
