/*
 * Runs the check of a vehicle folder, of a single module and of a lone settings file, each giving
 * a FolderCheck. Folder views are wrapped so that every size or byte range not at hand is noted in
 * the result's Needed. A folder's check first reads every DLL and the simulator's programs, and
 * stops as Incomplete if anything was missing. It then runs a PluginReader for each Veltrand
 * plug-in, seeds it with folder and DLL findings, and lets Add gather the outcome.
 */
#include "vehicle_folder.h"

#include <algorithm>
#include <variant>

#include "check_words.h"
#include "finding_words.h"
#include "names.h"
#include "parts/folder_parts.h"
#include "settings_path.h"

using namespace check_words;
namespace words = finding_words;
using namespace folder_parts;

namespace {

Finding Renaming(FindingCode code, const std::string& path, std::string text, const std::string& name)
{
    Finding finding = FileFinding(code, path, std::move(text));
    finding.Fix = FindingFix{words::RenameIt(name), RenameFix{name}};
    return finding;
}

// The views of a check's folders, each noting in wanted what it was asked
// for and did not have.
FolderView Noting(const FolderView& folder, FolderRole role, Wanted& wanted)
{
    // The copy answers like the folder, but on a miss it writes the request into the role's slot
    // of wanted. Both folder and wanted are held by reference, so they must outlive the view.
    const auto at = static_cast<size_t>(role);
    FolderView view = folder;
    view.Read = [&folder, &wanted, at](size_t entry, uint64_t offset, size_t length) {
        std::optional<std::string> bytes = folder.Read(entry, offset, length);
        if (!bytes)
            wanted.Ranges[at].push_back({entry, offset, length});
        return bytes;
    };
    // A listing that gives every size has no AskSize, and then the view gets none either.
    if (folder.AskSize)
        view.AskSize = [&folder, &wanted, at](size_t entry) {
            const std::optional<uint64_t> size = folder.AskSize(entry);
            if (!size)
                wanted.Sizes[at].push_back(entry);
            return size;
        };
    return view;
}

// Where a check of one plug-in leaves the outcome.
void Add(FolderCheck& result, PluginReader& reader)
{
    // The check reads the files beside the settings file too (stray
    // copies), so whether all was at hand is known only after it.
    CheckedPlugin checked = reader.Checked();
    // A plug-in whose check missed bytes is dropped, and the whole result is marked Incomplete so
    // it can run again once Needed is read.
    if (reader.Incomplete()) {
        result.Result = FolderCheck::Outcome::Incomplete;
        return;
    }
    result.Plugins.push_back(std::move(checked));
    const bool problems = HasProblems(result.Plugins.back().Settings);
    // Problems sticks: a plug-in with problems followed by one without still leaves Problems.
    if (result.Result != FolderCheck::Outcome::Problems)
        result.Result = problems ? FolderCheck::Outcome::Problems : FolderCheck::Outcome::NoProblems;
}

// The file a copy of the plug-in would surely be given as its settings file.
struct SureRename {
    std::string Copy;
    std::string File;
};

// The sure renames of every copy of the plug-in in the folder.
std::vector<SureRename> SureRenames(const FolderView& vehicle, const std::vector<DllFound>& dlls)
{
    std::vector<SureRename> renames;
    for (const DllFound& dll : dlls)
        if (IsVeltrand(dll))
            if (std::optional<std::string> file = SureRenameFor(vehicle, dll.Name))
                renames.push_back({dll.Name, std::move(*file)});
    return renames;
}

// The files the other copies would surely take, so that a file two copies
// would each take is a choice for both.
std::vector<std::string> RenamedByOthers(const std::vector<SureRename>& renames, const std::string& copy)
{
    // If copies A and B would both surely take Class12.ini, A's list holds B's file and B's holds
    // A's. LookAlikes then gives each copy a choice, not a sure fix.
    std::vector<std::string> files;
    for (const SureRename& rename : renames)
        if (rename.Copy != copy)
            files.push_back(rename.File);
    return files;
}

}  // namespace

FolderCheck CheckModuleInFolder(const FolderView& folder, size_t module, const FolderView& workingDirectory)
{
    FolderCheck result;
    // Only the module's folder is noted; reads missed in the working directory go into no Needed.
    const FolderView noting = Noting(folder, FolderRole::Vehicle, result.Needed);
    PluginReader reader(noting, folder.Entries[module].Name);
    // ATS.ini is read before the module's own file, matching the order Sources keep.
    reader.WorkingDirectoryFile(&workingDirectory, SettingsSource::Place::WorkingDirectory);
    reader.OwnSettingsFile();
    Add(result, reader);
    return result;
}

FolderCheck CheckSettingsFileAlone(const CheckedFile& file, const std::string& whyUnreadable)
{
    FolderCheck result;
    CheckedPlugin plugin;
    plugin.Sources.push_back({SettingsSource::Place::Alone, file.Path,
                              file.Bytes ? SettingsSource::State::Read : SettingsSource::State::NotReadable});
    std::vector<Finding> findings;
    if (!file.Bytes)
        findings.push_back(FileFinding(FindingCode::Unreadable, file.Path, words::Unreadable(whyUnreadable)));
    const std::string name(NameOf(file.Path));
    // A name without the settings extension is misnamed. Only a name Notepad extended, such as
    // "Class12.ini.txt", gets the sure rename to "Class12.ini"; any other gets a finding with an
    // empty meant name.
    if (!profile::NameEndsWith(name, SettingsExtension)) {
        const std::string extended = AsSettingsName(name);
        const std::string meant = extended != name ? extended : std::string();
        findings.push_back(meant.empty()
                               ? FileFinding(FindingCode::MisnamedFile, file.Path, words::MisnamedFile(meant))
                               : Renaming(FindingCode::MisnamedFile, file.Path, words::MisnamedFile(meant), meant));
    }
    plugin.Settings = CheckSettings({file}, findings);
    result.Result = HasProblems(plugin.Settings) ? FolderCheck::Outcome::Problems : FolderCheck::Outcome::NoProblems;
    result.Plugins.push_back(std::move(plugin));
    return result;
}

FolderCheck CheckVehicleFolder(const FolderView& vehicle, const FolderView* simulator, const Checker& checker)
{
    FolderCheck result;
    result.Here = vehicle.Shown.empty() ? "." : vehicle.Shown;
    result.By = checker;
    const FolderView vehicleView = Noting(vehicle, FolderRole::Vehicle, result.Needed);
    std::optional<FolderView> simulatorView;
    if (simulator != nullptr)
        simulatorView = Noting(*simulator, FolderRole::Simulator, result.Needed);
    // The simulator's programs are read even when DLLs were missing, so one round asks for the
    // bytes of both folders.
    bool incomplete = !ReadDlls(vehicleView, result);
    const std::optional<int> simulatorBits = SimulatorWidth(simulatorView ? &*simulatorView : nullptr, incomplete);
    if (incomplete) {
        result.Result = FolderCheck::Outcome::Incomplete;
        return result;
    }
    // Sure renames are worked out for every copy first, because each reader must know the files
    // the other copies would take.
    const std::vector<SureRename> sureRenames = SureRenames(vehicleView, result.Dlls);
    bool first = true;
    for (const DllFound& dll : result.Dlls) {
        if (!IsVeltrand(dll))
            continue;
        PluginReader reader(vehicleView, dll.Name, RenamedByOthers(sureRenames, dll.Name));
        // The folder's DLL findings go to the first plug-in's reader only.
        if (first)
            reader.Findings() = result.DllFindings;
        first = false;
        std::optional<Finding> width =
            WidthFinding(vehicleView, dll, simulatorBits, simulatorView ? &*simulatorView : nullptr, checker);
        // The width finding comes first, because a sure replace with the release makes
        // OlderFinding's update fix needless.
        std::optional<Finding> older = OlderFinding(vehicleView, dll, checker, width && width->Fix);
        if (width)
            reader.Findings().push_back(std::move(*width));
        if (older)
            reader.Findings().push_back(std::move(*older));
        reader.WorkingDirectoryFile(simulatorView ? &*simulatorView : nullptr, SettingsSource::Place::SimulatorFolder);
        reader.OwnSettingsFile();
        Add(result, reader);
        if (result.Result == FolderCheck::Outcome::Incomplete)
            return result;
        // Plugins.back() is this plug-in only when Add did not stop as Incomplete, hence the
        // return just before this.
        result.Plugins.back().Image = dll.Image;
    }
    // With no plug-in and no unreadable DLL, the no-plugin finding is added, and the outcome stays
    // NothingToCheck.
    if (result.Plugins.empty() && result.UnreadableDlls().empty())
        result.DllFindings.push_back(NoPluginFinding(result.Here, checker));
    return result;
}
