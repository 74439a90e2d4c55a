#include "vehicle_folder.h"

#include <algorithm>
#include <variant>

#include "check_words.h"
#include "finding_words.h"
#include "folder_parts.h"
#include "names.h"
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
    const auto at = static_cast<size_t>(role);
    FolderView view = folder;
    view.Read = [&folder, &wanted, at](size_t entry, uint64_t offset, size_t length) {
        std::optional<std::string> bytes = folder.Read(entry, offset, length);
        if (!bytes)
            wanted.Ranges[at].push_back({entry, offset, length});
        return bytes;
    };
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
    if (reader.Incomplete()) {
        result.Result = FolderCheck::Outcome::Incomplete;
        return;
    }
    result.Plugins.push_back(std::move(checked));
    const bool problems = HasProblems(result.Plugins.back().Settings);
    if (result.Result != FolderCheck::Outcome::Problems)
        result.Result = problems ? FolderCheck::Outcome::Problems : FolderCheck::Outcome::NoProblems;
}

// A file that several copies of the plug-in would each rename to their own
// settings file's name: which one the author meant is theirs to say, so
// each rename becomes a choice.
void KeepOnlySureRenames(FolderCheck& result)
{
    const auto renames = [](const Finding& finding) {
        return finding.Fix && std::holds_alternative<RenameFix>(finding.Fix->Does);
    };
    const auto renamesOf = [&](const std::string& path) {
        size_t count = 0;
        for (const CheckedPlugin& plugin : result.Plugins)
            for (const Finding& finding : plugin.Settings.Findings)
                count += finding.Path == path && renames(finding) ? 1U : 0U;
        return count;
    };
    std::vector<std::string> unsure;
    for (const CheckedPlugin& plugin : result.Plugins)
        for (const Finding& finding : plugin.Settings.Findings)
            if (renames(finding) && renamesOf(finding.Path) > 1)
                unsure.push_back(finding.Path);
    for (CheckedPlugin& plugin : result.Plugins)
        for (Finding& finding : plugin.Settings.Findings)
            if (std::find(unsure.begin(), unsure.end(), finding.Path) != unsure.end() && renames(finding)) {
                finding.Choices.push_back(std::move(*finding.Fix));
                finding.Fix.reset();
            }
}

}  // namespace

FolderCheck CheckModuleInFolder(const FolderView& folder, size_t module, const FolderView& workingDirectory)
{
    FolderCheck result;
    const FolderView noting = Noting(folder, FolderRole::Vehicle, result.Needed);
    PluginReader reader(noting, folder.Entries[module].Name);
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
    bool incomplete = !ReadDlls(vehicleView, result);
    const std::optional<int> simulatorBits = SimulatorWidth(simulatorView ? &*simulatorView : nullptr, incomplete);
    if (incomplete) {
        result.Result = FolderCheck::Outcome::Incomplete;
        return result;
    }
    bool first = true;
    for (const DllFound& dll : result.Dlls) {
        if (!IsVeltrand(dll))
            continue;
        PluginReader reader(vehicleView, dll.Name);
        if (first)
            reader.Findings() = result.DllFindings;
        first = false;
        std::optional<Finding> width =
            WidthFinding(vehicleView, dll, simulatorBits, simulatorView ? &*simulatorView : nullptr, checker);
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
        result.Plugins.back().Image = dll.Image;
    }
    KeepOnlySureRenames(result);
    if (result.Plugins.empty() && result.UnreadableDlls().empty())
        result.DllFindings.push_back(NoPluginFinding(result.Here, checker));
    return result;
}
