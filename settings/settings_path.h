#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The extension of the module's settings file.
constexpr std::string_view SettingsExtension = ".ini";

// The settings file in the working directory, read when the module is loaded
// and never written; and its name alone, as it stands in a folder.
constexpr std::string_view WorkingDirectorySettings = "./ATS.ini";
constexpr std::string_view WorkingDirectorySettingsName = WorkingDirectorySettings.substr(2);

// The settings file beside a module: the module path with the extension of
// its file name (from the last '.' after the last '\' or '/') replaced by
// ".ini", or ".ini" appended when the name has none. Nothing when the path is
// empty.
std::optional<std::string> SettingsPathFor(std::string_view modulePath);

// The files a module's settings come from, in the order it reads them over
// the defaults: WorkingDirectorySettings once, when the module is loaded,
// then the file beside the module at every module notification. Each key a
// later file gives replaces the value an earlier one gave. The second is
// missing when the module path is empty.
std::vector<std::string> SettingsReadOrder(std::string_view modulePath);
