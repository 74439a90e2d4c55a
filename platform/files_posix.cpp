#include "files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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
    default: break;
    }
    return "the system refused (error " + std::to_string(error) + ")";
}

}  // namespace

std::string WriteNewFile(const std::filesystem::path& path, std::string_view bytes)
{
    constexpr mode_t Readable = 0644;
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Readable);
    if (file < 0)
        return Problem(errno);
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = write(file, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            const int error = count < 0 ? errno : ENOSPC;
            close(file);
            unlink(path.c_str());
            return Problem(error);
        }
        written += static_cast<size_t>(count);
    }
    if (fsync(file) != 0 && errno != EINVAL) {
        const int error = errno;
        close(file);
        unlink(path.c_str());
        return Problem(error);
    }
    if (close(file) != 0) {
        const int error = errno;
        unlink(path.c_str());
        return Problem(error);
    }
    return {};
}

std::string MoveOver(const std::filesystem::path& from, const std::filesystem::path& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0 ? std::string() : Problem(errno);
}

std::string RenameToFreeName(const std::filesystem::path& from, const std::filesystem::path& to)
{
    // A hard link fails where the name is taken, so no file is ever
    // replaced; the old name goes once the new one stands. A file system
    // without hard links gets a plain rename after a look.
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return {};
    }
    if (errno == EEXIST || (errno != EPERM && errno != ENOTSUP && errno != ENOSYS && errno != EXDEV))
        return Problem(errno);
    if (access(to.c_str(), F_OK) == 0)
        return Problem(EEXIST);
    return std::rename(from.c_str(), to.c_str()) == 0 ? std::string() : Problem(errno);
}

}  // namespace platform
