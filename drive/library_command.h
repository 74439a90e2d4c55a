#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check_command.h"
#include "host_time.h"
#include "library_walk.h"
#include "report_formats.h"

// The program's carrier of a library's walk (library_walk.h): it lists the
// folders the walk asks for from the disk, each once, and checks each
// vehicle folder the walk names as a folder alone is checked, reading only
// what the check needs (the DLLs' headers and the settings files).

// The walk of PATH, where it is a library: a folder that holds no Veltrand
// plug-in itself, but vehicle folders with one (or a DLL that may be one) at
// any depth below it. Nothing where it is no such folder.
std::optional<LibraryWalk> WalkLibrary(const std::string& path);
// The same, where PATH's own check is made already (CheckPath).
std::optional<LibraryWalk> WalkLibrary(const std::string& path, const PathCheck& own);

// veltrand-drive --check LIBRARY, for the walk of PATH where it is a
// library: its lines (library_check.h) and its summary as text, or every
// vehicle's report and the summary as JSON or SARIF (report_formats.h);
// answers the library's exit status.
int PrintLibrary(const LibraryWalk& walk, ReportFormat format, TimeUnit unit);

// The vehicle folders with a copy of the plug-in below PATH, where PATH is a
// library, as the author would write them, in the walk's order; none where
// it is no library.
std::vector<std::string> VehicleFoldersBelow(const std::string& path);
