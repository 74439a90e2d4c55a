#include "disk_names.h"

#include <windows.h>

#include "files.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// The longest path the plain calls take for certain: a folder's path must
// leave room for an 8.3 name below it (CreateDirectoryW), twelve characters.
constexpr size_t PlainPathLimit = MAX_PATH - 12;

// A read's problem in the author's words: a read that is refused is no
// matter of writing; the rest as a write's (files.h).
std::string ReadProblem(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED: return "it or its folder cannot be read";
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_NOT_READY:
    case ERROR_IO_DEVICE: return "the disk could not read it";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "another program holds it locked; close it, then try again";
    default: break;
    }
    return ProblemOf(std::error_code(static_cast<int>(error), std::system_category()));
}

// Errors that say there is nothing of that name, as the C runtime takes them.
bool NothingThere(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
           error == ERROR_INVALID_DRIVE || error == ERROR_NOT_READY || error == ERROR_BAD_NETPATH ||
           error == ERROR_BAD_NET_NAME || error == ERROR_DIRECTORY;
}

// The path made absolute as the plain calls make it; empty where it cannot
// be, which is reached as it is.
std::wstring FullPath(const fs::path& path)
{
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    full.resize(length < size ? length : 0);
    return full;
}

}  // namespace

fs::path SystemPath(const fs::path& path)
{
    const std::wstring& given = path.native();
    if (given.starts_with(LR"(\\?\)") || given.starts_with(LR"(\\.\)"))
        return path;
    // \\?\ takes the path as it is, so it must be whole: no "." nor "..",
    // and '\' alone between names, as GetFullPathNameW gives it.
    const std::wstring full = FullPath(path);
    if (full.size() < PlainPathLimit)
        return path;
    if (full.starts_with(LR"(\\)"))
        return LR"(\\?\UNC\)" + full.substr(2);
    return LR"(\\?\)" + full;
}

bool PlainCallsReach(const fs::path& path) { return FullPath(path).size() < PlainPathLimit; }

NameStatus StatusOnDisk(const fs::path& path)
{
    // No access asked for, and every sharing allowed: only what the name
    // stands for, which a program holding the file open does not hide. Backup
    // semantics open a folder too.
    HANDLE file = CreateFileW(SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (NothingThere(error))
            return {fs::file_status(fs::file_type::not_found), 0, {}};
        return {fs::file_status(fs::file_type::none), 0, ReadProblem(error)};
    }
    NameStatus name{fs::file_status(fs::file_type::unknown), 0, {}};
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(file) != FILE_TYPE_DISK) {
        name.Status = fs::file_status(fs::file_type::character);
    } else if (!GetFileInformationByHandle(file, &information)) {
        name = {fs::file_status(fs::file_type::none), 0, ReadProblem(GetLastError())};
    } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        name.Status = fs::file_status(fs::file_type::directory);
    } else {
        name.Status = fs::file_status(fs::file_type::regular);
        name.Size = (static_cast<uint64_t>(information.nFileSizeHigh) << 32U) | information.nFileSizeLow;
    }
    CloseHandle(file);
    return name;
}

FolderNames ListFolder(const fs::path& folder)
{
    FolderNames listing;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileExW(SystemPath(folder / L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        // A drive's top folder holds no "." and "..": it may be empty.
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            listing.Problem = NothingThere(error) ? "the folder is no longer there" : ReadProblem(error);
        return listing;
    }
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") {
            listing.Names.emplace_back(name);
            listing.IsFolder.push_back((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
            listing.IsLink.push_back((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
        }
    } while (FindNextFileW(search, &found));
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES)
        listing.Problem = ReadProblem(error);
    return listing;
}

FilePart ReadFilePart(const fs::path& path, uint64_t offset, size_t length)
{
    // Every sharing allowed: a program that holds the file open (the
    // simulator, its DLL) does not keep it from being read.
    HANDLE file =
        CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {std::nullopt, ReadProblem(GetLastError())};
    FilePart part;
    std::string bytes(length, '\0');
    size_t got = 0;
    if (GetFileType(file) != FILE_TYPE_DISK)
        part.Problem = "it is not a regular file";
    // Each read from its own place, so that none depends on the file's
    // position.
    while (part.Problem.empty() && got < length) {
        OVERLAPPED at{};
        const uint64_t from = offset + got;
        at.Offset = static_cast<DWORD>(from);
        at.OffsetHigh = static_cast<DWORD>(from >> 32U);
        constexpr size_t MostAtOnce = 1U << 30U;
        const size_t wanted = length - got < MostAtOnce ? length - got : MostAtOnce;
        DWORD count = 0;
        if (!ReadFile(file, bytes.data() + got, static_cast<DWORD>(wanted), &count, &at)) {
            const DWORD error = GetLastError();
            if (error != ERROR_HANDLE_EOF)
                part.Problem = ReadProblem(error);
            break;
        }
        if (count == 0)
            break;
        got += count;
    }
    CloseHandle(file);
    if (part.Problem.empty()) {
        bytes.resize(got);
        part.Bytes = std::move(bytes);
    }
    return part;
}

fs::path ThisProgram()
{
    // The longest path Windows gives, in the \\?\ form.
    constexpr DWORD LongestPath = 32768;
    std::wstring path(LongestPath, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), LongestPath);
    if (length == 0 || length >= LongestPath)
        return {};
    path.resize(length);
    return path;
}

}  // namespace platform
