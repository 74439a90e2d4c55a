#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// Reading and writing an author's files so that nothing is ever lost or
// half written. Each write answers an empty text when it succeeded, or else
// why not, in an author's words ("the folder cannot be written", "the disk
// is full"), and leaves every file as it was. None of them ever replaces or
// removes a file it did not create, but for ReplaceKeepingBackup, which keeps
// the file it replaces, and MoveOver, which puts a backup back.
namespace platform {

// A file read whole: its bytes, or why not. A read that fails or stops short
// is an error, never the end of the file.
struct WholeFile {
    std::optional<std::string> Bytes;
    bool Missing = false;  // there is no file of that name (a dangling link counts as one)
    std::string Problem;   // why it could not be read
};

// Reads a regular file whole, up to mostBytes; anything else (a folder, a
// FIFO, a larger file) is refused without waiting on it.
WholeFile ReadWholeFile(const std::filesystem::path& path, uint64_t mostBytes);

// Writes a file under a name that must be free, a dangling link making it
// taken, and makes sure its bytes are on the disk before answering.
std::string WriteNewFile(const std::filesystem::path& path, std::string_view bytes);

// Renames from to a name that must be free; a file there already is kept,
// and so is from where it cannot be renamed whole (a folder that lets a name
// be added but not removed).
std::string RenameToFreeName(const std::filesystem::path& from, const std::filesystem::path& to);

// Puts replacement in path's place, keeping path's file under backup, a free
// name: the file is moved there, not copied, so that a program writing into
// it meanwhile writes into the backup. The replacement takes the file's mode
// and, where allowed, its owner (on Windows its security, attributes and
// streams, by ReplaceFileW). Refused while another program has the file open
// where the system can tell (Windows, and Linux for a file it may lease).
// The folder's change is on the disk before it answers.
std::string ReplaceKeepingBackup(const std::filesystem::path& path, const std::filesystem::path& replacement,
                                 const std::filesystem::path& backup);

// Moves from over to, replacing it at once: any reader sees either the old
// file or the new one whole. Puts a backup back.
std::string MoveOver(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes a file the caller created.
std::string RemoveCreated(const std::filesystem::path& path);

// Keeps a folder for one run of this program's writes while it stands: a
// second run that asks for the same folder meanwhile is told (Held() is
// false), so that the two never take each other's new files and backups
// for another program's. Other programs are not held back; where the
// system cannot keep the folder, it is held by nobody and Held() is true.
class FolderWrites {
public:
    explicit FolderWrites(const std::filesystem::path& folder);
    FolderWrites(const FolderWrites&) = delete;
    FolderWrites& operator=(const FolderWrites&) = delete;
    ~FolderWrites();
    bool Held() const { return held_; }

private:
    struct Keeper;  // what keeps it: a locked descriptor, or a mutex on Windows
    bool held_ = true;
    std::unique_ptr<Keeper> keeper_;
};

// A system error met elsewhere (by std::filesystem, say), in the same words.
std::string ProblemOf(const std::error_code& error);

}  // namespace platform
