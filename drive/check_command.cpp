#include "check_command.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>

#include "check_report.h"
#include "disk_names.h"
#include "exit_status.h"
#include "input_file.h"
#include "module_file.h"
#include "names.h"
#include "profile.h"
#include "release_package.h"
#include "report_formats.h"
#include "settings_file.h"
#include "settings_path.h"
#include "vehicle_folder.h"
#include "verdict.h"

namespace fs = std::filesystem;

namespace {

// What a check is given: the plug-in or its settings file.
constexpr const char* CheckedFileName = "the plug-in (Veltrand.dll) or its settings file (Veltrand.ini)";

// How this program names itself to authors in a check.
constexpr const char* CheckerName = "this veltrand-drive";

#if defined(_WIN32)
constexpr char PathSeparator = '\\';
#else
constexpr char PathSeparator = '/';
#endif

// The system's reading of a key, or nothing when the file does not give it:
// two readings with different defaults that both answer their default.
std::optional<int32_t> SystemValue(const std::string& path, const char* key)
{
    const int32_t first = platform::ReadProfileInteger(SettingsSection, key, 0, path.c_str());
    if (first != 0)
        return first;
    const int32_t second = platform::ReadProfileInteger(SettingsSection, key, 1, path.c_str());
    return second == 1 ? std::nullopt : std::optional<int32_t>(second);
}

// Where the system's own profile functions answer, what they read in the
// file: the module reads it the same way there.
std::optional<SystemReading> ReadAsTheSystemDoes(const fs::path& file)
{
    const char* system = platform::ProfileFunctionsSystem();
    if (system == nullptr || !platform::PlainCallsReach(file))
        return std::nullopt;
    // An absolute path: given a bare file name, the profile functions look in
    // the Windows folder, not in the current one.
    const std::string path = Utf8Path(fs::absolute(file));
    SystemReading reading{system, {}};
    for (size_t key = 0; key < SettingsKeyCount; ++key)
        reading.Values[key] = SystemValue(path, SettingsKeys[key].Text);
    return reading;
}

// A path with '/' between its parts, as UTF-8.
std::string Generic(const fs::path& path)
{
    const std::u8string text = path.generic_u8string();
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

// A file of the folder as the check lists it; nothing where it is gone.
std::optional<FolderEntry> EntryOf(const fs::path& path, const fs::path& folder)
{
    std::error_code failure;
    const platform::NameStatus name = platform::StatusOnDisk(path);
    fs::file_status status = name.Status;
    // A dangling link is listed too, as a name that is taken.
    if (!fs::exists(status))
        status = fs::symlink_status(path, failure);
    if (!fs::exists(status))
        return std::nullopt;
    FolderEntry entry;
    entry.Name = Utf8Path(path.filename());
    entry.What = fs::is_regular_file(status) ? FolderEntry::Type::File
                 : fs::is_directory(status)  ? FolderEntry::Type::Folder
                                             : FolderEntry::Type::Other;
    entry.Size = 0;
    if (entry.What != FolderEntry::Type::File)
        return entry;
    entry.Size = name.Size;
    entry.Names = std::max<uintmax_t>(fs::hard_link_count(path, failure), 1);
    if (fs::is_symlink(fs::symlink_status(path, failure))) {
        // A fix writes the file where it really lies, and only inside the
        // folder.
        const fs::path real = fs::canonical(path, failure);
        const fs::path inside = fs::canonical(folder, failure);
        entry.LinksTo = Utf8Path(real);
        const fs::path relative = real.lexically_relative(inside);
        if (!failure && !relative.empty())
            entry.LinkPath = Generic(relative);
    }
    return entry;
}

}  // namespace

FolderView DiskFolder(const fs::path& folder, std::string shown, const std::vector<std::string>& only)
{
    auto paths = std::make_shared<std::vector<fs::path>>();
    FolderView view;
    while (shown.size() > 1 && (shown.back() == '/' || shown.back() == PathSeparator))
        shown.pop_back();
    view.Shown = shown == "." ? std::string() : shown;
    view.Separator = PathSeparator;
    const auto add = [&](const fs::path& path) {
        if (std::optional<FolderEntry> entry = EntryOf(path, folder)) {
            view.Entries.push_back(std::move(*entry));
            paths->push_back(path);
        }
    };
    // Each file by the path the system reaches it by, however long.
    if (only.empty()) {
        const platform::FolderNames listed = platform::ListFolder(folder);
        view.Unlisted = listed.Problem;
        for (const fs::path& name : listed.Names)
            add(platform::SystemPath(folder / name));
    } else
        for (const std::string& name : only)
            add(platform::SystemPath(folder / PathFromUtf8(name)));
    // A read that fails gives no bytes, which the check takes for a file
    // cut short, and leaves why: the check asks, and says that instead.
    auto problems = std::make_shared<std::map<size_t, std::string>>();
    view.Read = [paths, problems](size_t entry, uint64_t offset, size_t length) -> std::optional<std::string> {
        platform::FilePart part = platform::ReadFilePart((*paths)[entry], offset, length);
        if (!part.Bytes)
            problems->emplace(entry, std::move(part.Problem));
        return std::move(part.Bytes).value_or(std::string());
    };
    view.WhyUnreadable = [problems](size_t entry) {
        const auto found = problems->find(entry);
        return found == problems->end() ? std::string() : found->second;
    };
    view.System = [paths](size_t entry) { return ReadAsTheSystemDoes((*paths)[entry]); };
    return view;
}

namespace {

// A module named on the command line, with the settings files it would read
// when loaded from the current folder.
PathCheck CheckModule(const std::string& path)
{
    const fs::path module = PathFromUtf8(path);
    const std::string folder = module.has_parent_path() ? Utf8Path(module.parent_path()) : std::string();
    const FolderView view = DiskFolder(folder.empty() ? fs::path(".") : PathFromUtf8(folder), folder);
    const FolderView workingDirectory = DiskFolder(".", "", {std::string(WorkingDirectorySettingsName)});
    const std::optional<size_t> entry = view.Find(Utf8Path(module.filename()));
    if (!entry)
        return CannotCheck("it is not in its folder's listing");
    return {CheckModuleInFolder(view, *entry, workingDirectory),
            {},
            folder.empty() ? fs::path(".") : PathFromUtf8(folder),
            view};
}

// A vehicle folder: the plug-in found by what it is.
PathCheck CheckFolder(const std::string& path, const std::optional<std::string>& simulator)
{
    // A folder that cannot be listed, or only in part: say why, not what the
    // names listed hold.
    const FolderView vehicle = DiskFolder(PathFromUtf8(path), path);
    if (!vehicle.Unlisted.empty())
        return CannotCheck(vehicle.Unlisted);
    std::optional<FolderView> simulatorView;
    if (simulator) {
        if (KindOf(PathFromUtf8(*simulator)).What != FileKind::Folder)
            return CannotCheck("--simulator " + *simulator + " is no folder; name the folder the simulator starts in");
        // Listed whole: its ATS.ini, and its programs, whose width the check
        // reads.
        simulatorView = DiskFolder(PathFromUtf8(*simulator), *simulator);
    }
    const Checker checker{CheckerName, VersionNamed(VELTRAND_VERSION).value_or(FileVersion{}), ThisRelease().Version};
    return {CheckVehicleFolder(vehicle, simulatorView ? &*simulatorView : nullptr, checker),
            {},
            PathFromUtf8(path),
            vehicle};
}

// A settings file checked alone, over the defaults.
PathCheck CheckLoneFile(const std::string& path)
{
    CheckedFile file{path, std::nullopt, std::nullopt};
    InputFile input = ReadInputFile(PathFromUtf8(path));
    if (input.Bytes) {
        file.Bytes = std::move(input.Bytes);
        file.System = ReadAsTheSystemDoes(PathFromUtf8(path));
    }
    const fs::path lone = PathFromUtf8(path);
    const fs::path folder = lone.has_parent_path() ? lone.parent_path() : fs::path(".");
    return {CheckSettingsFileAlone(file, input.Problem),
            {},
            folder,
            DiskFolder(folder, lone.has_parent_path() ? Utf8Path(folder) : std::string())};
}

}  // namespace

PathCheck CheckPath(const std::string& path, const std::optional<std::string>& simulator)
{
    const FileKind kind = KindOf(PathFromUtf8(path));
    const auto fail = [](const std::string& problem) { return CannotCheck(problem); };
    if (simulator && kind.What != FileKind::Folder)
        return fail("--simulator goes with a vehicle folder");
    switch (kind.What) {
    case FileKind::Missing: return fail(kind.Problem.empty() ? "no such file" : kind.Problem);
    case FileKind::Folder: return CheckFolder(path, simulator);
    case FileKind::NotARegularFile: return fail(ModuleProblem(kind, CheckedFileName));
    case FileKind::Module:
    case FileKind::OtherSystemsModule: return CheckModule(path);
    case FileKind::NotAModule: break;
    }
    if (profile::NameEndsWith(path, ".dll") || profile::NameEndsWith(path, ".so"))
        return fail(ModuleProblem(kind, PluginModuleName()));
    return CheckLoneFile(path);
}

CheckRun RunSettingsCheck(const std::string& path, TimeUnit unit, const std::optional<std::string>& simulator,
                          ReportFormat format, ReadIn where)
{
    const PathCheck checked = CheckPath(path, simulator);
    if (!checked.Check)
        return {SayCannotCheck(path, checked.Problem), {}};
    const int status = StatusOf(*checked.Check);
    const Report report = ReportOf(*checked.Check, unit, where);
    const ReportRun run{"veltrand-drive", VELTRAND_VERSION, status, status != ExitCannotRun, PathSeparator};
    switch (format) {
    case ReportFormat::Text: WriteReport(report, std::cout); break;
    case ReportFormat::Json: WriteJsonReport(report, run, std::cout); break;
    case ReportFormat::Sarif: WriteSarifReport(report, run, std::cout); break;
    }
    return {status, checked.Check->Findings()};
}
