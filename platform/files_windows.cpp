#include "files.h"

#include <windows.h>

namespace platform {
namespace {

std::string Problem(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return "the folder cannot be written, or the file is read-only";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "another program has the file open";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "the disk is full";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return "a file of that name is there already";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "the file or its folder is no longer there";
    default: break;
    }
    return "Windows refused (error " + std::to_string(error) + ")";
}

}  // namespace

std::string WriteNewFile(const std::filesystem::path& path, std::string_view bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Problem(GetLastError());
    size_t written = 0;
    DWORD error = ERROR_SUCCESS;
    while (written < bytes.size() && error == ERROR_SUCCESS) {
        constexpr size_t MostAtOnce = 1 << 20;
        const DWORD chunk = static_cast<DWORD>(std::min(bytes.size() - written, MostAtOnce));
        DWORD count = 0;
        if (!WriteFile(file, bytes.data() + written, chunk, &count, nullptr) || count == 0)
            error = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_DISK_FULL;
        written += count;
    }
    if (error == ERROR_SUCCESS && !FlushFileBuffers(file))
        error = GetLastError();
    CloseHandle(file);
    if (error != ERROR_SUCCESS) {
        DeleteFileW(path.c_str());
        return Problem(error);
    }
    return {};
}

std::string MoveOver(const std::filesystem::path& from, const std::filesystem::path& to)
{
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? std::string()
               : Problem(GetLastError());
}

std::string RenameToFreeName(const std::filesystem::path& from, const std::filesystem::path& to)
{
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) ? std::string() : Problem(GetLastError());
}

}  // namespace platform
