#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Finding names on the disk, and reading parts of files, for paths of any
// length. On Windows a path of
// MAX_PATH characters or more is out of reach of the plain Win32 calls and
// of the C runtime, whose folder listing stops there even in the \\?\ form;
// these go through the \\?\ form and the Win32 calls themselves.
namespace platform {

// The path as the system is to be given it: on Windows, one too long for
// the plain calls made absolute in the \\?\ form; else the path itself, so
// that every path short enough is reached as it always was.
std::filesystem::path SystemPath(const std::filesystem::path& path);

// Whether the system's plain calls reach the path as it is: those that take
// no \\?\ form, such as the profile functions, reach no other. On Windows a
// path shorter than MAX_PATH less an 8.3 name; elsewhere any.
bool PlainCallsReach(const std::filesystem::path& path);

// What a name stands for, links followed, as std::filesystem::status says
// it, and a regular file's size. Where the system cannot tell, the type is
// none and Problem says why, in an author's words.
struct NameStatus {
    std::filesystem::file_status Status;
    uint64_t Size = 0;
    std::string Problem;
};
NameStatus StatusOnDisk(const std::filesystem::path& path);

// The names in a folder, without "." and "..", or why it cannot be listed;
// and, name for name, whether it is a folder (links followed) and whether
// it is a link (a symbolic link, or on Windows any reparse point: a
// junction too), as the listing tells without asking the system about each.
struct FolderNames {
    std::vector<std::filesystem::path> Names;
    std::string Problem;
    std::vector<bool> IsFolder{};
    std::vector<bool> IsLink{};
};
FolderNames ListFolder(const std::filesystem::path& folder);

// Up to length bytes of a regular file from offset, fewer only where the
// file ends there; or why they cannot be read. A read that fails is an
// error, never the end of the file. Anything but a regular file is refused
// without waiting on it (a FIFO would block).
struct FilePart {
    std::optional<std::string> Bytes;
    std::string Problem;  // why not, in an author's words
};
FilePart ReadFilePart(const std::filesystem::path& path, uint64_t offset, size_t length);

// The file of the program running, where the system tells; empty elsewhere.
std::filesystem::path ThisProgram();

}  // namespace platform
