#include "files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    case ENAMETOOLONG: return "its path is too long";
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

// Puts replacement in path's place, where path is still the file found
// (by its device and inode, as status gives them). Where the system can
// swap two names at once, the swap shows what stood at path in that very
// moment: another program's save that came in between is swapped back, and
// nothing of it is lost. Elsewhere a plain rename, which cannot tell.
std::string PutInPlace(const std::filesystem::path& replacement, const std::filesystem::path& path,
                       const struct stat& status)
{
#if defined(RENAME_EXCHANGE)
    constexpr const char* ChangedProblem = "another program saved it meanwhile";
    if (renameat2(AT_FDCWD, replacement.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
        struct stat displaced {};
        if (lstat(replacement.c_str(), &displaced) == 0 && displaced.st_dev == status.st_dev &&
            displaced.st_ino == status.st_ino) {
            unlink(replacement.c_str());  // the old file, which the backup keeps
            return {};
        }
        renameat2(AT_FDCWD, replacement.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE);
        return ChangedProblem;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return Problem(errno);
#else
    (void)status;
#endif
    return std::rename(replacement.c_str(), path.c_str()) == 0 ? std::string() : Problem(errno);
}

// Closes a descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (descriptor_ >= 0)
            close(descriptor_);
    }
    int Get() const { return descriptor_; }

private:
    int descriptor_;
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
    // A hard link fails where the name is taken, so no file is ever
    // replaced; the old name goes once the new one stands. A file system
    // without hard links gets a plain rename after a look.
    if (StickyKeepsName(from))
        return StickyProblem;
    if (link(from.c_str(), to.c_str()) == 0) {
        if (unlink(from.c_str()) != 0) {
            // A sticky folder lets a name be added, not removed: the file
            // keeps its one old name.
            const int error = errno;
            unlink(to.c_str());
            return Problem(error);
        }
        SyncFolder(to);
        return {};
    }
    if (errno == EEXIST || (errno != EPERM && errno != ENOTSUP && errno != ENOSYS && errno != EXDEV))
        return Problem(errno);
    struct stat status {};
    if (lstat(to.c_str(), &status) == 0)
        return Problem(EEXIST);
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return Problem(errno);
    SyncFolder(to);
    return {};
}

std::string ReplaceKeepingBackup(const std::filesystem::path& path, const std::filesystem::path& replacement,
                                 const std::filesystem::path& backup)
{
    if (StickyKeepsName(path))
        return StickyProblem;
    const Descriptor file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0)
        return Problem(errno);
    struct stat status {};
    if (fstat(file.Get(), &status) != 0)
        return Problem(errno);
#if defined(F_SETLEASE)
    // A write lease is granted only while no other program has the file
    // open; held until the file is replaced, it keeps others from opening
    // it meanwhile. Where leases are not allowed (another owner, a file
    // system without them) the check is left out.
    bool leased = false;
    if (fcntl(file.Get(), F_SETLEASE, F_WRLCK) == 0)
        leased = true;
    else if (errno == EAGAIN)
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
    if (link(path.c_str(), backup.c_str()) != 0)
        return Problem(errno);
    if (std::string problem = PutInPlace(replacement, path, status); !problem.empty()) {
        unlink(backup.c_str());
        return problem;
    }
#if defined(F_SETLEASE)
    if (leased)
        fcntl(file.Get(), F_SETLEASE, F_UNLCK);
#endif
    SyncFolder(path);
    return {};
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

}  // namespace platform
