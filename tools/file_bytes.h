#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The whole content of a file, or nothing when it cannot be read (errno says
// why).
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path);

// A path as UTF-8 text, the form the settings and platform code take.
std::string Utf8Path(const std::filesystem::path& path);
