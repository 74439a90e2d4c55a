#include "library_command.h"

#include <algorithm>
#include <iostream>
#include <map>

#include "check_command.h"
#include "disk_names.h"
#include "input_file.h"
#include "library_check.h"
#include "module_file.h"
#include "names.h"
#include "release_package.h"

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
constexpr char PathSeparator = '\\';
#else
constexpr char PathSeparator = '/';
#endif

constexpr std::string_view DllExtension = ".dll";

// The walk over a library's folders, depth first, in name order.
class LibraryWalk {
public:
    explicit LibraryWalk(const Checker& checker) : checker_(checker) {}

    // Walks folder (shown as the author would write it) and every folder
    // below it.
    void Walk(const fs::path& folder, const std::string& shown, size_t depth)
    {
        if (depth > MostLibraryDepth) {
            lines_.push_back(UnwalkedFolder(shown, "it lies more than " + std::to_string(MostLibraryDepth) +
                                                       " folders deep; check it alone"));
            return;
        }
        if (++folders_ > MostLibraryFolders) {
            if (folders_ == MostLibraryFolders + 1)
                lines_.push_back(UnwalkedFolder(shown, "the library holds more than " +
                                                           std::to_string(MostLibraryFolders) +
                                                           " folders; this one and those after it are left out"));
            return;
        }
        const platform::FolderNames listed = platform::ListFolder(platform::SystemPath(folder));
        if (!listed.Problem.empty()) {
            lines_.push_back(UnwalkedFolder(shown, listed.Problem));
            return;
        }
        std::vector<size_t> order(listed.Names.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return listed.Names[a] < listed.Names[b]; });
        const bool holdsDlls = std::any_of(listed.Names.begin(), listed.Names.end(), [&](const fs::path& name) {
            return profile::NameEndsWith(Utf8Path(name), DllExtension);
        });
        if (holdsDlls && depth > 0)
            CheckVehicle(folder, shown);
        for (const size_t i : order) {
            if (!listed.IsFolder[i])
                continue;
            const fs::path below = folder / listed.Names[i];
            const std::string belowShown = shown + PathSeparator + Utf8Path(listed.Names[i]);
            if (listed.IsLink[i]) {
                const Visit visit = VisitOf(below, belowShown);
                if (!visit.Problem.empty()) {
                    lines_.push_back(UnwalkedFolder(belowShown, visit.Problem));
                    continue;
                }
                if (!visit.First) {
                    lines_.push_back(LinkToWalkedFolder(belowShown, visit.Walked));
                    continue;
                }
            }
            Walk(below, belowShown, depth + 1);
        }
    }

    // Marks the library's own folder, shown as given, as walked.
    void Start(const fs::path& folder, const std::string& shown) { VisitOf(folder, shown); }

    const std::vector<LibraryLine>& Lines() const { return lines_; }

private:
    void CheckVehicle(const fs::path& folder, const std::string& shown)
    {
        const FolderView view = DiskFolder(folder, shown);
        const FolderCheck check = CheckVehicleFolder(view, nullptr, checker_);
        for (LibraryLine& line : LibraryLinesOf(check))
            lines_.push_back(std::move(line));
    }

    // A folder a link leads to: whether it is walked for the first time, its
    // real path, links resolved, neither met before nor within a folder met
    // before (then it is marked as met, shown as shown); else the folder
    // that walk reaches it as, as shown; or why it cannot be told.
    struct Visit {
        bool First = false;
        std::string Walked;
        std::string Problem;
    };
    Visit VisitOf(const fs::path& folder, const std::string& shown)
    {
        std::error_code error;
        const fs::path real = fs::canonical(platform::SystemPath(folder), error);
        if (error)
            return {false, {}, "where it leads cannot be told (" + error.message() + ")"};
        for (const auto& [met, metShown] : real_)
            if (std::mismatch(met.begin(), met.end(), real.begin(), real.end()).first == met.end()) {
                const fs::path within = real.lexically_relative(met);
                return {false,
                        within.empty() || within == "." ? metShown : metShown + PathSeparator + Utf8Path(within),
                        {}};
            }
        real_.emplace(real, shown);
        return {true, {}, {}};
    }

    const Checker& checker_;
    std::vector<LibraryLine> lines_;
    std::map<fs::path, std::string> real_;  // the folders met, by their real path, as shown
    size_t folders_ = 0;
};

}  // namespace

namespace {

// A library's walk: its lines, and the checker that made them.
struct Library {
    Checker By;
    std::vector<LibraryLine> Lines;
};

// The walk of path where it is a library: a folder without a plug-in of
// its own, with a copy of the plug-in in a folder below it.
std::optional<Library> LibraryAt(const std::string& path)
{
    const fs::path folder = PathFromUtf8(path);
    if (KindOf(folder).What != FileKind::Folder)
        return std::nullopt;
    const PathCheck own = CheckPath(path, std::nullopt);
    if (!own.Check || !own.Check->Plugins.empty())
        return std::nullopt;
    const platform::FolderNames listed = platform::ListFolder(folder);
    if (std::none_of(listed.IsFolder.begin(), listed.IsFolder.end(), [](bool isFolder) { return isFolder; }))
        return std::nullopt;
    LibraryWalk walk(own.Check->By);
    std::string shown = path;
    while (shown.size() > 1 && (shown.back() == '/' || shown.back() == PathSeparator))
        shown.pop_back();
    walk.Start(folder, shown);
    walk.Walk(folder, shown, 0);
    const std::vector<LibraryLine>& lines = walk.Lines();
    if (std::none_of(lines.begin(), lines.end(), [](const LibraryLine& line) { return !line.DllName.empty(); }))
        return std::nullopt;
    return Library{own.Check->By, lines};
}

}  // namespace

std::optional<int> RunLibraryCheck(const std::string& path)
{
    const std::optional<Library> library = LibraryAt(path);
    if (!library)
        return std::nullopt;
    for (const LibraryLine& line : library->Lines)
        std::cout << LibraryLineText(line, library->By) << "\n";
    std::cout << LibrarySummary(library->Lines, library->By) << "\n";
    return LibraryStatus(library->Lines);
}

std::vector<std::string> VehicleFoldersBelow(const std::string& path)
{
    std::vector<std::string> folders;
    if (const std::optional<Library> library = LibraryAt(path))
        for (const LibraryLine& line : library->Lines)
            if (!line.DllName.empty() && (folders.empty() || folders.back() != line.Path))
                folders.push_back(line.Path);
    return folders;
}
