#include "check_command.h"

#include <filesystem>
#include <iostream>

#include "check_report.h"
#include "disk_folder.h"
#include "exit_status.h"
#include "input_file.h"
#include "module_file.h"
#include "names.h"
#include "release_package.h"
#include "report_formats.h"
#include "settings_path.h"
#include "vehicle_folder.h"
#include "verdict.h"

namespace fs = std::filesystem;

namespace {

// What a check is given: the plug-in or its settings file.
constexpr const char* CheckedFileName = "the plug-in (Veltrand.dll) or its settings file (Veltrand.ini)";

// How this program names itself to authors in a check.
constexpr const char* CheckerName = "this veltrand-drive";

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
    if (profile::NameEndsWith(path, DllExtension) || profile::NameEndsWith(path, ".so"))
        return fail(ModuleProblem(kind, PluginModuleName()));
    return CheckLoneFile(path);
}

ReportRun ProgramRun(int status)
{
    return {"veltrand-drive", VELTRAND_VERSION, status, status != ExitCannotRun, PathSeparator};
}

CheckRun RunSettingsCheck(const std::string& path, TimeUnit unit, const std::optional<std::string>& simulator,
                          ReportFormat format, ReadIn where)
{
    const PathCheck checked = CheckPath(path, simulator);
    if (!checked.Check)
        return {SayCannotCheck(path, checked.Problem), {}};
    const int status = StatusOf(*checked.Check);
    const Report report = ReportOf(*checked.Check, unit, where);
    WriteReportAs(format, report, ProgramRun(status), std::cout);
    return {status, checked.Check->Findings()};
}
