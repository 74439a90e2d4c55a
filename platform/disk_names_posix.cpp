/*
 * Reaches names on the disk the POSIX way. Paths go to the system unchanged, status and listings
 * go through std::filesystem's error-code forms, and partial reads go through open and pread.
 * Every failure becomes an author-facing text through ReadProblem. ReadProblem words refused and
 * failed reads itself and leaves the rest to ProblemOf.
 */
#include "disk_names.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "descriptor_posix.h"
#include "files.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// A read's problem in the author's words: a read that is refused is no
// matter of writing; the rest as a write's (files.h).
std::string ReadProblem(const std::error_code& error)
{
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return "it or its folder cannot be read";
    if (error == std::errc::io_error)
        return "the disk could not read it";
    return ProblemOf(error);
}

std::string ReadProblem(int error) { return ReadProblem(std::error_code(error, std::generic_category())); }

}  // namespace

fs::path SystemPath(const fs::path& path) { return path; }

bool PlainCallsReach(const fs::path& /*path*/) { return true; }

NameStatus StatusOnDisk(const fs::path& path)
{
    std::error_code error;
    NameStatus name{fs::status(path, error), 0, {}};
    // A missing name comes back as not_found rather than none, so it gets no Problem.
    if (name.Status.type() == fs::file_type::none)
        name.Problem = ReadProblem(error);
    if (fs::is_regular_file(name.Status)) {
        const uint64_t size = fs::file_size(path, error);
        // A size that cannot be read, as for a file removed since the status call, is left as 0.
        name.Size = error ? 0 : size;
    }
    return name;
}

FolderNames ListFolder(const fs::path& folder)
{
    FolderNames listing;
    std::error_code error;
    // Stepped with the error_code form: a listing that fails halfway says
    // why, where the iterator's ++ would throw.
    for (fs::directory_iterator entry(folder, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        std::error_code kind;
        listing.Names.push_back(entry->path().filename());
        // A failed check on one entry yields false for it instead of ending the listing.
        listing.IsFolder.push_back(entry->is_directory(kind));
        listing.IsLink.push_back(entry->is_symlink(kind));
    }
    if (error)
        listing.Problem = ReadProblem(error);
    return listing;
}

FilePart ReadFilePart(const fs::path& path, uint64_t offset, size_t length)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO for a writer. The type is checked on this
    // descriptor, so the file checked is the file read.
    const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0)
        return {std::nullopt, ReadProblem(errno)};
    struct stat status {};
    if (fstat(file.Get(), &status) != 0)
        return {std::nullopt, ReadProblem(errno)};
    if (!S_ISREG(status.st_mode))
        return {std::nullopt, "it is not a regular file"};
    std::string bytes(length, '\0');
    size_t got = 0;
    while (got < length) {
        // Each read names its own offset. A short count just loops, an interrupted read is
        // retried, and 0 means the file ended: with length 100 and 40 bytes left, got ends at 40
        // and the text is cut to that.
        const ssize_t count = pread(file.Get(), bytes.data() + got, length - got, static_cast<off_t>(offset + got));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return {std::nullopt, ReadProblem(errno)};
        if (count == 0)
            break;
        got += static_cast<size_t>(count);
    }
    bytes.resize(got);
    return {std::move(bytes), {}};
}

fs::path ThisProgram()
{
    std::error_code error;
    // On a system without this link, the error yields an empty path.
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : program;
}

}  // namespace platform
