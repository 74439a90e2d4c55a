#pragma once

#include <string>

// veltrand-drive --check PATH, for vehicle authors: without loading the
// module, says which settings files it would read when loaded from the
// current working directory ("./ATS.ini", then the file beside PATH), or,
// for a PATH ending in ".ini", that one file alone; then the five values it
// would end up with and where each comes from, and every likely mistake as
// PATH:LINE: warning: TEXT. Creates, changes and locks no file.
//
// Returns the exit status (exit_status.h): ExitDone when nothing was found,
// ExitProblems when there are warnings, ExitCannotRun when PATH cannot be read.
int RunSettingsCheck(const std::string& path);
