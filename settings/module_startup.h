#pragma once

#include <cstdint>

// Module start-up: where the settings come from.
//
// When the module is loaded, GlobalSettings is built from the defaults and
// the "DATA" section of "./ATS.ini" in the working directory, if that file
// exists. Then every module notification (process attach, thread attach and
// detach, process detach) reads the settings file beside the module, named
// after the module with the extension ".ini"; when that file does not exist
// it is created from the values in memory. When the module is unloaded,
// after the last notification, GlobalSettings is released; nothing is
// written then.

// The notification kinds, as the platform numbers them. Every kind is
// handled alike, but for the process detach at process exit.
enum ModuleNotification : uint32_t { ProcessDetach = 0, ProcessAttach = 1, ThreadAttach = 2, ThreadDetach = 3 };

// The platform's module notification: reads the module's settings file, or
// creates it when it is missing. Always answers 1, so that loading never
// fails. When the platform cannot give the module path whole, nothing is
// read or written and the module runs on the values it has. A process detach
// with a non-null reserved argument (the process is ending, not unloading
// the module) does nothing at all.
int32_t OnModuleNotification(void* module, uint32_t notification, void* reserved);
