#pragma once

#include <optional>
#include <string>
#include <string_view>

// The extension of the module's settings file.
constexpr std::string_view SettingsExtension = ".ini";

// The settings file in the working directory, read when the module is loaded
// and never written.
constexpr std::string_view WorkingDirectorySettings = "./ATS.ini";

// The settings file beside a module: the module path with the extension of
// its file name (from the last '.' after the last '\' or '/') replaced by
// ".ini", or ".ini" appended when the name has none. Nothing when the path is
// empty.
std::optional<std::string> SettingsPathFor(std::string_view modulePath);
