#pragma once

#include <filesystem>
#include <optional>
#include <string>

// A file on the disk, read whole: one named on the command line, or the
// scenario the page lays out.
struct InputFile {
    std::optional<std::string> Bytes;  // nothing: it could not be read
    std::string Problem;               // why not, in words: "no such file", "it is a folder", ...
};

// Reads the whole file. Anything but a regular file is refused without
// opening it (a FIFO would block).
InputFile ReadInputFile(const std::filesystem::path& path);

// A path as UTF-8 text, the form the settings and platform code take.
std::string Utf8Path(const std::filesystem::path& path);

// A path from UTF-8 text, the form the check names files in.
std::filesystem::path PathFromUtf8(const std::string& text);
