#include "files.h"

#include <windows.h>

#include <algorithm>

#include "disk_names.h"

namespace platform {
namespace {

// The Windows errors an author can act on, in their words.
std::string Problem(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return "the folder cannot be written, or the file is read-only";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return "another program has the file open; close it, then try again";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "the disk is full";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return "a file of that name is there already";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "the file or its folder is no longer there";
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_NOT_READY:
    case ERROR_IO_DEVICE: return "the disk could not read or write it";
    // ReplaceFileW's own: nothing has changed (a file it had to move went
    // back), and the old file is most likely held open.
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
        return "the file could not be replaced: another program may have it open, it may be read-only, or the disk "
               "could not read or write it";
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW: return "this path is too long for Windows";
    default: break;
    }
    return "Windows refused (error " + std::to_string(error) + ")";
}

// A read's problem: a file that cannot be opened for reading is no matter of
// writing.
std::string ReadProblem(DWORD error)
{
    return error == ERROR_ACCESS_DENIED ? "it or its folder cannot be read" : Problem(error);
}

// Closes a handle on every way out.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

// Whether a name is taken by anything, a file, a folder or a link, or may
// be: only "no such file" says it is free.
bool Taken(const std::filesystem::path& path)
{
    if (GetFileAttributesW(SystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

}  // namespace

WholeFile ReadWholeFile(const std::filesystem::path& path, uint64_t mostBytes)
{
    // Shared every way, so that reading never stands in the way of a
    // program writing the file, nor of a fix that renames it.
    const Handle file(CreateFileW(SystemPath(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return {std::nullopt, missing, missing ? "no such file" : ReadProblem(error)};
    }
    if (GetFileType(file.Get()) != FILE_TYPE_DISK)
        return {std::nullopt, false, "it is not a regular file"};
    // A folder opens only with backup semantics, asked for above so that it
    // is told apart from a file that cannot be opened.
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file.Get(), &information))
        return {std::nullopt, false, ReadProblem(GetLastError())};
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return {std::nullopt, false, "it is a folder, not a file"};
    const uint64_t size = (static_cast<uint64_t>(information.nFileSizeHigh) << 32U) | information.nFileSizeLow;
    if (size > mostBytes)
        return {std::nullopt, false, "it is too large"};
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &count, nullptr))
            return {std::nullopt, false, ReadProblem(GetLastError())};
        if (count == 0)
            break;
        bytes.append(buffer, count);
        if (bytes.size() > mostBytes)
            return {std::nullopt, false, "it is too large"};
    }
    return {std::move(bytes), false, {}};
}

std::string WriteNewFile(const std::filesystem::path& path, std::string_view bytes)
{
    // CREATE_NEW fails on any name that is there, a dangling link included.
    HANDLE file =
        CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Problem(GetLastError());
    size_t written = 0;
    DWORD error = ERROR_SUCCESS;
    while (written < bytes.size() && error == ERROR_SUCCESS) {
        constexpr size_t MostAtOnce = 1 << 20;
        const DWORD chunk = static_cast<DWORD>(std::min(bytes.size() - written, MostAtOnce));
        DWORD count = 0;
        if (!WriteFile(file, bytes.data() + written, chunk, &count, nullptr))
            error = GetLastError();
        else if (count == 0)
            error = ERROR_DISK_FULL;
        written += count;
    }
    if (error == ERROR_SUCCESS && !FlushFileBuffers(file))
        error = GetLastError();
    if (!CloseHandle(file) && error == ERROR_SUCCESS)
        error = GetLastError();
    if (error != ERROR_SUCCESS) {
        DeleteFileW(SystemPath(path).c_str());
        return Problem(error);
    }
    return {};
}

std::string RenameToFreeName(const std::filesystem::path& from, const std::filesystem::path& to)
{
    // Without MOVEFILE_REPLACE_EXISTING a file of that name is kept.
    return MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), MOVEFILE_WRITE_THROUGH)
               ? std::string()
               : Problem(GetLastError());
}

std::string ReplaceKeepingBackup(const std::filesystem::path& path, const std::filesystem::path& replacement,
                                 const std::filesystem::path& backup)
{
    // ReplaceFileW would put the old file over a backup of that name.
    if (Taken(backup))
        return Problem(ERROR_ALREADY_EXISTS);
    if (ReplaceFileW(SystemPath(path).c_str(), SystemPath(replacement).c_str(), SystemPath(backup).c_str(), 0, nullptr,
                     nullptr))
        return {};
    const DWORD error = GetLastError();
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        // The old file went to the backup's name and the replacement kept
        // its own: the old file goes back, so that nothing has changed.
        if (!MoveFileExW(SystemPath(backup).c_str(), SystemPath(path).c_str(), MOVEFILE_WRITE_THROUGH)) {
            const DWORD moveError = GetLastError();
            const std::u8string name = backup.filename().u8string();
            return Problem(error) + "; the old file is left as " +
                   std::string(reinterpret_cast<const char*>(name.data()), name.size()) + " (" + Problem(moveError) +
                   ")";
        }
    }
    return Problem(error);
}

std::string MoveOver(const std::filesystem::path& from, const std::filesystem::path& to)
{
    return MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? std::string()
               : Problem(GetLastError());
}

std::string RemoveCreated(const std::filesystem::path& path)
{
    return DeleteFileW(SystemPath(path).c_str()) ? std::string() : Problem(GetLastError());
}

// The mutex, owned: let go and closed with it.
struct FolderWrites::Keeper {
    explicit Keeper(HANDLE mutex) : Mutex(mutex) {}
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;
    ~Keeper()
    {
        ReleaseMutex(Mutex);
        CloseHandle(Mutex);
    }
    HANDLE Mutex;
};

FolderWrites::FolderWrites(const std::filesystem::path& folder)
{
    // A named mutex of the session, named by the folder's identity (its
    // volume and file index), so that every way of writing its path (a
    // short name, a mapped drive, a trailing backslash) names one mutex.
    const Handle opened(CreateFileW(SystemPath(folder.empty() ? std::filesystem::path(".") : folder).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (opened.Get() == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(opened.Get(), &information))
        return;
    const std::wstring name = L"Local\\Veltrand folder " + std::to_wstring(information.dwVolumeSerialNumber) + L" " +
                              std::to_wstring(information.nFileIndexHigh) + L" " +
                              std::to_wstring(information.nFileIndexLow);
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
    if (mutex == nullptr)
        return;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        // Opened, not made: another run holds it, or is just letting go.
        const DWORD waited = WaitForSingleObject(mutex, 0);
        held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
        if (!held_) {
            CloseHandle(mutex);
            return;
        }
    }
    keeper_ = std::make_unique<Keeper>(mutex);
}

FolderWrites::~FolderWrites() = default;

std::string ProblemOf(const std::error_code& error)
{
    // The standard library gives the system's own error codes, or, for some
    // calls, the C library's: each told in the same words.
    if (error.category() != std::generic_category())
        return Problem(static_cast<DWORD>(error.value()));
    if (error == std::errc::filename_too_long)
        return Problem(ERROR_FILENAME_EXCED_RANGE);
    if (error == std::errc::no_such_file_or_directory)
        return Problem(ERROR_FILE_NOT_FOUND);
    if (error == std::errc::permission_denied)
        return Problem(ERROR_ACCESS_DENIED);
    if (error == std::errc::file_exists)
        return Problem(ERROR_FILE_EXISTS);
    if (error == std::errc::no_space_on_device)
        return Problem(ERROR_DISK_FULL);
    if (error == std::errc::io_error)
        return Problem(ERROR_READ_FAULT);
    return "Windows refused (" + error.message() + ")";
}

}  // namespace platform
