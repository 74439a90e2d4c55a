#pragma once

#include <string>

#include <vector>

#include "host_time.h"
#include "settings_check.h"

// veltrand-drive --check PATH, for vehicle authors: without loading anything,
// says how the plug-in will read its settings. PATH is told apart by what is
// in the file, not by its name: for a plug-in module, the settings files it
// would read when loaded from the current folder ("./ATS.ini", then the file
// beside it, and files beside it that look like that one); for any other
// file, that settings file alone. Then the five values it would end up with
// and where each comes from, every likely mistake as PATH:LINE: warning:
// TEXT, and a verdict in words. Creates, changes and locks no file.
//
// Returns the exit status (exit_status.h): ExitDone when there is nothing to
// fix, ExitProblems when there is, ExitCannotRun when PATH cannot be checked.
// With found given, the findings are also left there, for a page that marks
// them at their lines.
int RunSettingsCheck(const std::string& path, TimeUnit unit, std::vector<Finding>* found = nullptr);
