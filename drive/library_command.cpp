#include "library_command.h"

#include <algorithm>
#include <iostream>
#include <map>

#include "check_command.h"
#include "disk_folder.h"
#include "disk_names.h"
#include "input_file.h"
#include "module_file.h"

namespace fs = std::filesystem;

namespace {

// A folder's real path, links resolved, as the walk compares them; or why
// it cannot be told.
std::pair<std::string, std::string> RealPathOf(const fs::path& folder)
{
    std::error_code error;
    const fs::path real = fs::canonical(platform::SystemPath(folder), error);
    if (error)
        return {{}, "where it leads cannot be told (" + error.message() + ")"};
    return {Utf8Path(real), {}};
}

// Lists one folder of the walk from the disk; where the walk says so,
// checks it as a vehicle folder.
void ListAndCheck(LibraryWalk& walk, const LibraryWalk::Folder& folder, const fs::path& where,
                  std::vector<fs::path>& subfolders)
{
    const platform::FolderNames listed = platform::ListFolder(platform::SystemPath(where));
    if (!listed.Problem.empty()) {
        walk.NotListed(folder.Id, listed.Problem);
        return;
    }
    std::vector<std::string> files;
    std::vector<LibraryWalk::Subfolder> folders;
    for (size_t i = 0; i < listed.Names.size(); ++i) {
        if (!listed.IsFolder[i]) {
            files.push_back(Utf8Path(listed.Names[i]));
            continue;
        }
        LibraryWalk::Subfolder sub{Utf8Path(listed.Names[i]), listed.IsLink[i]};
        if (sub.IsLink)
            std::tie(sub.Leads, sub.Problem) = RealPathOf(where / listed.Names[i]);
        folders.push_back(std::move(sub));
        subfolders.push_back(where / listed.Names[i]);
    }
    if (walk.Listed(folder.Id, files, folders))
        walk.Checked(folder.Id, CheckVehicleFolder(DiskFolder(where, folder.Shown), nullptr, walk.By()));
}

}  // namespace

std::optional<LibraryWalk> WalkLibrary(const std::string& path)
{
    if (KindOf(PathFromUtf8(path)).What != FileKind::Folder)
        return std::nullopt;
    return WalkLibrary(path, CheckPath(path, std::nullopt));
}

std::optional<LibraryWalk> WalkLibrary(const std::string& path, const PathCheck& own)
{
    const fs::path root = PathFromUtf8(path);
    if (KindOf(root).What != FileKind::Folder || !own.View || !own.Check || !own.Check->Plugins.empty() ||
        !own.Check->UnreadableDlls().empty())
        return std::nullopt;
    LibraryWalk walk(path, PathSeparator, RealPathOf(root).first, own.Check->By);
    std::map<size_t, std::vector<fs::path>> subfolders;  // of each folder listed, whose own are not all taken
    for (std::vector<LibraryWalk::Folder> waiting; !(waiting = walk.TakeWaiting()).empty();)
        for (const LibraryWalk::Folder& folder : waiting) {
            const fs::path where = folder.Parent ? subfolders.at(*folder.Parent).at(folder.Index) : root;
            ListAndCheck(walk, folder, where, subfolders[folder.Id]);
        }
    const std::vector<LibraryLine> lines = walk.Lines();
    // A folder whose own listing failed, after its check listed it, is said
    // as a library that could not be walked, not checked again as a folder.
    const bool holdsOne = std::any_of(lines.begin(), lines.end(), [](const LibraryLine& line) {
        return line.IsCopy() || (line.What == LibraryLine::Kind::NotWalked && line.Folder == 0);
    });
    if (!holdsOne)
        return std::nullopt;
    return walk;
}

int PrintLibrary(const LibraryWalk& walk, ReportFormat format, TimeUnit unit)
{
    const std::vector<LibraryLine> lines = walk.Lines();
    const int status = LibraryStatus(lines);
    if (format == ReportFormat::Text) {
        for (const LibraryLine& line : lines)
            std::cout << LibraryLineText(line, walk.By()) << "\n";
        std::cout << LibrarySummary(lines, walk.By()) << "\n";
        return status;
    }
    WriteReportAs(format, walk.ReportOfAll(unit), ProgramRun(status), std::cout);
    return status;
}

std::vector<std::string> VehicleFoldersBelow(const std::string& path)
{
    const std::optional<LibraryWalk> walk = WalkLibrary(path);
    return walk ? walk->VehicleFolders() : std::vector<std::string>{};
}
