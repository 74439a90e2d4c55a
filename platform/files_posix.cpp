#include "files.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "descriptor_posix.h"

namespace platform {
namespace {

std::string Problem(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return "the folder cannot be written, or the file is read-only";
    case ENOSPC:
    case EDQUOT: return "the disk is full";
    case EEXIST: return "a file of that name is there already";
    case ENOENT: return "the file or its folder is no longer there";
    case EAGAIN:
    case ETXTBSY: return "another program has the file open; close it, then try again";
    case EIO: return "the disk could not read or write it";
    case ENAMETOOLONG: return "its name or path is too long";
    case EXDEV: return "it cannot be moved there, as that lies on another disk";
    case ELOOP: return "a link stands at that name";
    default: break;
    }
    return "the system refused (error " + std::to_string(error) + ")";
}

// Makes a folder's changes of names durable.
void SyncFolder(const std::filesystem::path& path)
{
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

// Where the folder is sticky (as a shared folder is), only the owner of a
// file, or of the folder, may take the file's name away: a rename or a
// replace would add the new name, then fail to remove the old one.
bool StickyKeepsName(const std::filesystem::path& path)
{
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    struct stat file {};
    struct stat parent {};
    if (lstat(path.c_str(), &file) != 0 || stat(folder.c_str(), &parent) != 0)
        return false;
    const uid_t user = geteuid();
    return (parent.st_mode & S_ISVTX) != 0 && user != 0 && file.st_uid != user && parent.st_uid != user;
}

constexpr const char* StickyProblem =
    "the folder lets only the file's owner rename or replace it; run the fix as that user";

// Whether a rename flag is beyond this system or file system, rather than
// refused for this file.
bool Unsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP; }

// Renames from to a name that must be free, at once: never over a file,
// and never with both names standing, so that a run stopped at any moment
// leaves the file under one name. Answers 0, or the system's error.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to)
{
#if defined(RENAME_NOREPLACE)
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (!Unsupported(errno))
        return errno;
#endif
    // A hard link fails where the name is taken; the old name goes once the
    // new one stands.
    if (link(from.c_str(), to.c_str()) == 0) {
        if (unlink(from.c_str()) != 0) {
            const int error = errno;
            unlink(to.c_str());
            return error;
        }
        return 0;
    }
    if (errno == EEXIST || (errno != EPERM && errno != ENOTSUP && errno != ENOSYS && errno != EXDEV))
        return errno;
    // A file system with neither (some network shares): a plain rename after
    // a look.
    struct stat status {};
    if (lstat(to.c_str(), &status) == 0)
        return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// While a write lease is held, another program's open of the file is held
// back until the lease goes, and the system tells the holder by SIGIO,
// whose default ends the program. The plan's own checks decide what such a
// program changed, so the signal is only let pass while the lease stands.
class LeaseSignalIgnored {
public:
    LeaseSignalIgnored()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGIO, &ignore, &before_);
    }
    LeaseSignalIgnored(const LeaseSignalIgnored&) = delete;
    LeaseSignalIgnored& operator=(const LeaseSignalIgnored&) = delete;
    ~LeaseSignalIgnored() { sigaction(SIGIO, &before_, nullptr); }

private:
    struct sigaction before_ {};
};

}  // namespace

WholeFile ReadWholeFile(const std::filesystem::path& path, uint64_t mostBytes)
{
    // Non-blocking, so that a FIFO of that name is refused, not waited on.
    const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0) {
        const int error = errno;
        return {std::nullopt, error == ENOENT, error == ENOENT ? "no such file" : Problem(error)};
    }
    struct stat status {};
    if (fstat(file.Get(), &status) != 0)
        return {std::nullopt, false, Problem(errno)};
    if (S_ISDIR(status.st_mode))
        return {std::nullopt, false, "it is a folder, not a file"};
    if (!S_ISREG(status.st_mode))
        return {std::nullopt, false, "it is not a regular file"};
    if (static_cast<uint64_t>(status.st_size) > mostBytes)
        return {std::nullopt, false, "it is too large"};
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t count = read(file.Get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return {std::nullopt, false, Problem(errno)};
        if (count == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(count));
        if (bytes.size() > mostBytes)
            return {std::nullopt, false, "it is too large"};
    }
    return {std::move(bytes), false, {}};
}

std::string WriteNewFile(const std::filesystem::path& path, std::string_view bytes)
{
    constexpr mode_t Readable = 0644;
    // O_EXCL fails on any name that is there, a dangling link included.
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Readable);
    if (file < 0)
        return Problem(errno);
    size_t written = 0;
    int error = 0;
    while (written < bytes.size() && error == 0) {
        const ssize_t count = write(file, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            error = count < 0 ? errno : ENOSPC;
        else
            written += static_cast<size_t>(count);
    }
    if (error == 0 && fsync(file) != 0 && errno != EINVAL)
        error = errno;
    if (close(file) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        unlink(path.c_str());
        return Problem(error);
    }
    return {};
}

std::string RenameToFreeName(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (StickyKeepsName(from))
        return StickyProblem;
    if (const int error = RenameNoReplace(from, to); error != 0)
        return Problem(error);
    SyncFolder(to);
    return {};
}

namespace {

// Whether the name holds the file of that identity (device and inode).
bool Holds(const std::filesystem::path& path, const struct stat& file)
{
    struct stat now {};
    return lstat(path.c_str(), &now) == 0 && now.st_dev == file.st_dev && now.st_ino == file.st_ino;
}

constexpr const char* ChangedProblem = "another program saved it meanwhile";

// Swaps replacement and path at once, where the system can: path never
// stands empty, and the swap shows what stood at path in that very moment.
// Where that was not the file found (another program saved it in between),
// the two are swapped back and nothing of theirs is lost. The old file then
// goes from the replacement's name to the backup's. Answers 0 or the error;
// EINVAL where the system cannot swap.
int SwapInPlace(const std::filesystem::path& path, const std::filesystem::path& replacement,
                const std::filesystem::path& backup, const struct stat& old, std::string& problem)
{
#if defined(RENAME_EXCHANGE)
    if (renameat2(AT_FDCWD, replacement.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0)
        return errno;
    // Where the two cannot be swapped back, the words say where each is.
    const auto swappedBack = [&](std::string why) {
        if (renameat2(AT_FDCWD, replacement.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0)
            why += "; and the two could not be swapped back (" + Problem(errno) + "): it holds the new bytes, and " +
                   (why == ChangedProblem ? "what the other program saved" : "the file as it was") + " is left as " +
                   replacement.filename().string();
        return why;
    };
    if (!Holds(replacement, old)) {
        problem = swappedBack(ChangedProblem);
        return 0;
    }
    if (const int error = RenameNoReplace(replacement, backup); error != 0)
        problem = swappedBack(Problem(error));
    return 0;
#else
    (void)path, (void)replacement, (void)backup, (void)old, (void)problem;
    return EINVAL;
#endif
}

// The same in two renames, where the system cannot swap: the old file
// moves to the backup's name, then the replacement to path. In between the
// name stands empty for a moment.
std::string MoveAsideThenIn(const std::filesystem::path& path, const std::filesystem::path& replacement,
                            const std::filesystem::path& backup, const struct stat& old)
{
    if (const int error = RenameNoReplace(path, backup); error != 0)
        return Problem(error);
    if (!Holds(backup, old)) {
        RenameNoReplace(backup, path);
        return ChangedProblem;
    }
    if (const int error = RenameNoReplace(replacement, path); error != 0) {
        RenameNoReplace(backup, path);
        return Problem(error);
    }
    return {};
}

}  // namespace

std::string ReplaceKeepingBackup(const std::filesystem::path& path, const std::filesystem::path& replacement,
                                 const std::filesystem::path& backup)
{
    if (StickyKeepsName(path))
        return StickyProblem;
#if defined(F_SETLEASE)
    // Stands until the descriptor below, and with it the lease, is gone.
    const LeaseSignalIgnored signalIgnored;
#endif
    const Descriptor file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0)
        return Problem(errno);
    struct stat status {};
    if (fstat(file.Get(), &status) != 0)
        return Problem(errno);
#if defined(F_SETLEASE)
    // A write lease is granted only while no other program has the file
    // open: one that has is told to close it first. Where leases are not
    // allowed (another owner, a file system without them) the check is left
    // out. The lease goes with the descriptor.
    if (fcntl(file.Get(), F_SETLEASE, F_WRLCK) != 0 && errno == EAGAIN)
        return Problem(EAGAIN);
#endif
    {
        const Descriptor written(open(replacement.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (written.Get() < 0)
            return Problem(errno);
        constexpr mode_t Permissions = 07777;
        if (fchmod(written.Get(), status.st_mode & Permissions) != 0)
            return Problem(errno);
        // Only a privileged user can give a file away; the mode is kept.
        (void)!fchown(written.Get(), status.st_uid, status.st_gid);
    }
    std::string problem;
    if (const int error = SwapInPlace(path, replacement, backup, status, problem); error != 0) {
        if (!Unsupported(error))
            return Problem(error);
        problem = MoveAsideThenIn(path, replacement, backup, status);
    }
    if (problem.empty())
        SyncFolder(path);
    return problem;
}

std::string MoveOver(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return Problem(errno);
    SyncFolder(to);
    return {};
}

std::string RemoveCreated(const std::filesystem::path& path)
{
    // Gone already: a replace took it over.
    return unlink(path.c_str()) == 0 || errno == ENOENT ? std::string() : Problem(errno);
}

// The folder's descriptor, locked: the lock goes with it.
struct FolderWrites::Keeper {
    explicit Keeper(int descriptor) : Folder(descriptor) {}
    Descriptor Folder;
};

FolderWrites::FolderWrites(const std::filesystem::path& folder)
{
    const int descriptor = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        keeper_ = std::make_unique<Keeper>(descriptor);
        return;
    }
    held_ = errno != EWOULDBLOCK;
    close(descriptor);
}

FolderWrites::~FolderWrites() = default;

std::string ProblemOf(const std::error_code& error) { return Problem(error.value()); }

}  // namespace platform
