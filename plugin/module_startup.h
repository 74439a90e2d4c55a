#pragma once

#include <string>

#include "indicator_settings.h"
#include "module_hook.h"

// Module start-up: where the module's settings come from, in the order of
// SettingsReadOrder.
//
// When the module is loaded, GlobalSettings is built from the defaults and
// the "DATA" section of "./ATS.ini" in the working directory, if that file
// exists. Then every module notification (process attach, thread attach and
// detach, process detach) reads the settings file beside the module, named
// after the module with the extension ".ini"; when that file does not exist
// it is created from the values in memory. When the module is unloaded,
// after the last notification, GlobalSettings is released; nothing is
// written then.
//
// OnModuleNotification (declared with the loader hook) always answers 1, so
// that loading never fails. When the platform cannot give the module path
// whole, nothing is read or written and the module runs on the values it
// has. A process detach with a non-null reserved argument (the process is
// ending, not unloading the module) does nothing at all.

// The module's one settings record, alive for as long as the module is loaded.
extern IndicatorSettings GlobalSettings;

// Shows the module path in a message box owned by the module, with an empty
// caption and a single OK button, or does nothing: the module is built with
// one of the two.
void ShowModulePath(void* module, const std::string& path);
