#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "settings_check.h"
#include "vehicle_folder.h"

// Folders and files on the disk as the check sees them: the program checks
// the author's own disk, the page its in-memory file system laid out as the
// simulator has its folders, both through these.

// The separator between a folder and a name, as this system writes paths.
constexpr char PathSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

// A folder on the disk as the check sees it, named shown: its listing, read
// now, and its files read as the check asks. Where names are given, only the
// entries of those names are listed. Every file is reached by the path the
// system reaches it by, however long. A read that fails gives no bytes, and
// the view then says why (FolderView::WhyUnreadable). A shown name that ends
// in separators is shown without them, and "." as the current folder.
FolderView DiskFolder(const std::filesystem::path& folder, std::string shown,
                      const std::vector<std::string>& only = {});

// What the system's own profile functions read in a settings file, where they
// answer (the program on Windows, for a path short enough for them);
// nothing elsewhere.
std::optional<SystemReading> ReadAsTheSystemDoes(const std::filesystem::path& file);
