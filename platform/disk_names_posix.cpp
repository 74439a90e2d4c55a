#include "disk_names.h"

#include <system_error>

namespace fs = std::filesystem;

namespace platform {
namespace {

std::string ReadProblem(const std::error_code& error)
{
    if (error == std::errc::permission_denied)
        return "it or its folder cannot be read";
    if (error == std::errc::filename_too_long)
        return "its path is too long";
    return error.message();
}

}  // namespace

fs::path SystemPath(const fs::path& path) { return path; }

bool PlainCallsReach(const fs::path& /*path*/) { return true; }

NameStatus StatusOnDisk(const fs::path& path)
{
    std::error_code error;
    NameStatus name{fs::status(path, error), 0, {}};
    if (name.Status.type() == fs::file_type::none)
        name.Problem = ReadProblem(error);
    if (fs::is_regular_file(name.Status)) {
        const uint64_t size = fs::file_size(path, error);
        name.Size = error ? 0 : size;
    }
    return name;
}

FolderNames ListFolder(const fs::path& folder)
{
    FolderNames listing;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        std::error_code kind;
        listing.Names.push_back(entry.path().filename());
        listing.IsFolder.push_back(entry.is_directory(kind));
        listing.IsLink.push_back(entry.is_symlink(kind));
    }
    if (error)
        listing.Problem = ReadProblem(error);
    return listing;
}

fs::path ThisProgram()
{
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : program;
}

}  // namespace platform
