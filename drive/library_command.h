#pragma once

#include <optional>
#include <string>
#include <vector>

// veltrand-drive --check LIBRARY, in text (the report's other formats are
// of one folder's check): where PATH is a folder that holds no
// Veltrand plug-in itself but vehicle folders with one at any depth below
// it, checks each of those as a vehicle folder alone is checked and prints
// one line for each copy of the plug-in (library_check.h), one for each
// folder that could not be walked, and the summary; answers the library's
// exit status. Answers nothing, printing nothing, where PATH is no such
// folder (no copy of the plug-in below it): it is then checked as any path.
// The walk lists each folder once, checks only folders that hold a DLL, and
// reads of them only what the check needs (the DLLs' headers and the
// settings files); it goes into a link to a folder only where that folder
// was not walked already, so that a link that loops ends at once.
std::optional<int> RunLibraryCheck(const std::string& path);

// The vehicle folders with a copy of the plug-in below PATH, where PATH is a
// library as RunLibraryCheck tells one, as the author would write them, in
// the walk's order; none where it is no library.
std::vector<std::string> VehicleFoldersBelow(const std::string& path);
