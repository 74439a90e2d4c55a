#include "vehicle_folder.h"

#include <algorithm>
#include <variant>

#include "allow_comments.h"
#include "check_words.h"
#include "entry_point_list.h"
#include "finding_words.h"
#include "fixing.h"
#include "names.h"
#include "profile_text.h"
#include "settings_path.h"

using namespace check_words;
namespace words = finding_words;

namespace {

// What a Veltrand DLL's version resource gives as its product name.
constexpr std::string_view ProductName = VELTRAND_PRODUCT_NAME;
constexpr std::string_view DllExtension = ".dll";
constexpr std::string_view TextExtension = ".txt";
constexpr std::string_view ProgramExtension = ".exe";

// The widths of simulators: the usual one, and the other.
constexpr int UsualBits = 32;
constexpr int OtherBits = 64;

// A file's size in words: "512 bytes", "2.1 GB".
std::string SizeText(uint64_t bytes)
{
    constexpr uint64_t Kilo = 1000;
    const char* const units[] = {"KB", "MB", "GB", "TB"};
    if (bytes < Kilo)
        return std::to_string(bytes) + " bytes";
    double value = static_cast<double>(bytes) / Kilo;
    size_t unit = 0;
    while (value >= Kilo && unit + 1 < std::size(units)) {
        value /= Kilo;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

// Whether a DLL exports every entry point of the host's convention.
bool ExportsEveryEntryPoint(const PeImage& image)
{
    return std::all_of(std::begin(EntryPointNames), std::end(EntryPointNames), [&](const char* name) {
        return std::find(image.Exports.begin(), image.Exports.end(), name) != image.Exports.end();
    });
}

// Whether a name looks like the settings file's but is another: one that
// Notepad extended ("Class12.ini.txt", "Class12.ini.ini"), or a copy of it
// named as browsers and Explorer name copies: "Class12 (1).ini" (Chromium),
// "Class12(1).ini" (Firefox), "Class12 - Copy.ini" and "Class12 - Copy
// (2).ini" (Explorer).
bool IsLookAlike(std::string_view name, const std::string& settingsName)
{
    if (profile::SameName(name, settingsName + std::string(TextExtension)) ||
        profile::SameName(name, settingsName + std::string(SettingsExtension)))
        return true;
    const std::string_view stem =
        std::string_view(settingsName).substr(0, settingsName.size() - SettingsExtension.size());
    if (name.size() <= stem.size() + SettingsExtension.size() || !profile::NameEndsWith(name, SettingsExtension) ||
        !profile::SameName(name.substr(0, stem.size()), stem))
        return false;
    std::string_view added = name.substr(stem.size(), name.size() - stem.size() - SettingsExtension.size());
    constexpr std::string_view ExplorersCopy = " - Copy";
    if (added.size() >= ExplorersCopy.size() && profile::SameName(added.substr(0, ExplorersCopy.size()), ExplorersCopy))
        added.remove_prefix(ExplorersCopy.size());
    if (added.empty())
        return true;
    if (added.front() == ' ')
        added.remove_prefix(1);
    // "(1)", "(2)", ...
    return added.size() > 2 && added.front() == '(' && added.back() == ')' &&
           added.substr(1, added.size() - 2).find_first_not_of("0123456789") == std::string_view::npos;
}

// The settings file's name a file stands for: its own, or, for a name that
// Notepad extended ("Veltrand.ini.txt"), the name without the ".txt".
std::string AsSettingsName(const std::string& name)
{
    const std::string extended = std::string(SettingsExtension) + std::string(TextExtension);
    return profile::NameEndsWith(name, extended) ? name.substr(0, name.size() - TextExtension.size()) : name;
}

bool IsVeltrand(const DllFound& dll) { return dll.IsPlugin && dll.Image.ProductName == ProductName; }

Finding FileFinding(FindingCode code, const std::string& path, std::string text)
{
    return {code, path, 0, std::nullopt, std::move(text), std::nullopt};
}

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

// Reads a file of the folder from its start as the DLL reader asks.
PeImage ReadModule(const FolderView& folder, size_t entry)
{
    const std::optional<uint64_t> size = folder.SizeOf(entry);
    if (!size) {
        PeImage waiting;
        waiting.What = PeImage::Kind::Incomplete;
        return waiting;
    }
    return ReadPeImage(*size, [&](uint64_t offset, size_t length) { return folder.Read(entry, offset, length); });
}

// Reads one plug-in's settings files and what stands beside them.
class PluginReader {
public:
    PluginReader(const FolderView& folder, std::string moduleName) : folder_(folder)
    {
        plugin_.Name = std::move(moduleName);
        plugin_.SettingsName = SettingsPathFor(plugin_.Name).value_or(std::string(SettingsExtension));
    }

    std::vector<Finding>& Findings() { return findings_; }
    bool Incomplete() const { return incomplete_; }

    // A settings file of a folder as the check meets it: read when it is a
    // plain file of a settings file's size; anything else at that name is a
    // finding, never opened (a FIFO would block).
    CheckedFile SettingsFile(const FolderView& folder, std::optional<size_t> entry, const std::string& shown)
    {
        if (!entry)
            return {shown, std::nullopt, std::nullopt};
        const FolderEntry& found = folder.Entries[*entry];
        if (found.What != FolderEntry::Type::File) {
            findings_.push_back(
                FileFinding(FindingCode::NotAFile, shown, words::NotAFile(found.What == FolderEntry::Type::Folder)));
            return {shown, std::nullopt, std::nullopt};
        }
        const std::optional<uint64_t> size = folder.SizeOf(*entry);
        if (!size) {
            incomplete_ = true;
            return {shown, std::nullopt, std::nullopt};
        }
        if (*size > MostSettingsFileSize) {
            findings_.push_back(FileFinding(FindingCode::TooLarge, shown, words::TooLarge(SizeText(*size))));
            return {shown, std::nullopt, std::nullopt};
        }
        std::optional<std::string> bytes = folder.Read(*entry, 0, static_cast<size_t>(*size));
        if (!bytes) {
            incomplete_ = true;
            return {shown, std::nullopt, std::nullopt};
        }
        if (bytes->size() != *size) {
            findings_.push_back(
                FileFinding(FindingCode::Unreadable, shown, words::Unreadable(folder.ProblemReading(*entry))));
            return {shown, std::nullopt, std::nullopt};
        }
        return {shown, std::move(bytes), folder.System ? folder.System(*entry) : std::nullopt};
    }

    // ATS.ini, from the folder given (the simulator's, or the one the check
    // started in), where given.
    void WorkingDirectoryFile(const FolderView* folder, SettingsSource::Place where)
    {
        const std::string atsName(WorkingDirectorySettingsName);
        if (folder == nullptr) {
            plugin_.Sources.push_back({SettingsSource::Place::NotGiven, atsName, SettingsSource::State::Missing});
            return;
        }
        const std::optional<size_t> ats = folder->Find(atsName);
        const auto known = folder->ShownAs.find(atsName);
        // The folder the check started in is the author's current one: its
        // file is named plainly, "ATS.ini".
        const std::string shown = known != folder->ShownAs.end() ? known->second
                                  : where == SettingsSource::Place::WorkingDirectory
                                      ? atsName
                                      : folder->PathOf(ats ? folder->Entries[*ats].Name : atsName);
        Read(*folder, ats, shown, where);
        if (files_.back().Bytes && where == SettingsSource::Place::SimulatorFolder)
            plugin_.AtsEntry = ats;
    }

    // The module's own settings file.
    void OwnSettingsFile()
    {
        const std::optional<size_t> entry = folder_.Find(plugin_.SettingsName);
        // Named as it is listed, whatever the letter case: the file the check
        // read is the file a fix opens.
        Read(folder_, entry, folder_.PathOf(entry ? folder_.Entries[*entry].Name : plugin_.SettingsName),
             SettingsSource::Place::BesideThePlugin);
        if (files_.back().Bytes) {
            plugin_.SettingsEntry = entry;
            ownFile_ = files_.size() - 1;
        }
    }

    // Files beside the module that look like its settings file but are not
    // read: a name Notepad extended, a copy a browser numbered, or one that
    // fits another name of the module; and the backups a fix kept. The
    // settings files of the folder's other DLLs are theirs.
    void LookAlikes()
    {
        const std::string& settingsName = plugin_.SettingsName;
        const bool present = folder_.Find(settingsName).has_value();
        std::vector<std::string> names;
        std::vector<std::string> othersSettings;
        for (const FolderEntry& entry : folder_.Entries) {
            if (entry.What != FolderEntry::Type::File)
                continue;
            names.push_back(entry.Name);
            if (profile::NameEndsWith(entry.Name, DllExtension) && !profile::SameName(entry.Name, plugin_.Name))
                othersSettings.push_back(SettingsPathFor(entry.Name).value_or(""));
        }
        std::sort(names.begin(), names.end());
        std::vector<Finding> found;  // in name order
        for (const std::string& name : names) {
            const std::string shown = folder_.PathOf(name);
            const std::optional<std::string> backedUp = BackedUpName(name);
            if (backedUp && profile::SameName(*backedUp, settingsName))
                plugin_.Backups.push_back(shown);
            else if (IsLookAlike(name, settingsName))
                found.push_back(present ? Stray(FindingCode::LookAlike, name, names)
                                        : FileFinding(FindingCode::LookAlike, shown, words::LookAlike(settingsName)));
            else if (const std::string meant = AsSettingsName(name);
                     profile::NameEndsWith(meant, SettingsExtension) && !IsWorkingDirectoryFile(meant) &&
                     !profile::SameName(meant, settingsName) &&
                     std::none_of(othersSettings.begin(), othersSettings.end(),
                                  [&](const std::string& theirs) { return profile::SameName(meant, theirs); }))
                found.push_back(present ? Stray(FindingCode::UnmatchedName, name, names)
                                        : FileFinding(FindingCode::UnmatchedName, shown,
                                                      words::UnmatchedName(plugin_.Name, settingsName)));
        }
        // Where the settings file is missing, one look-alike, or else one
        // settings file beside a renamed plug-in, is surely it; of several,
        // which one was meant is the author's to say.
        const auto count = [&](FindingCode code) {
            return std::count_if(found.begin(), found.end(), [&](const Finding& f) { return f.Code == code; });
        };
        const FindingCode sure =
            count(FindingCode::LookAlike) > 0 ? FindingCode::LookAlike : FindingCode::UnmatchedName;
        if (!present && count(sure) == 1)
            for (Finding& finding : found)
                if (finding.Code == sure)
                    finding.Fix = FindingFix{words::RenameIt(settingsName), RenameFix{settingsName}};
        findings_.insert(findings_.end(), found.begin(), found.end());
    }

    // A settings file beside the plug-in's own, which is not read: a copy
    // that holds the same values is a note; one whose values differ is a
    // problem that names them. Either may be kept aside as a backup, which
    // the author chooses.
    Finding Stray(FindingCode code, const std::string& name, const std::vector<std::string>& names)
    {
        const std::string& settingsName = plugin_.SettingsName;
        const std::string shown = folder_.PathOf(name);
        const std::optional<std::string> stray = WholeBytes(name);
        const std::optional<std::string> own = WholeBytes(settingsName);
        const std::string besideIt = code == FindingCode::LookAlike
                                         ? words::LookAlikeBesideIt(settingsName)
                                         : words::UnmatchedBesideIt(plugin_.Name, settingsName);
        if (!stray || !own)
            return FileFinding(code, shown, besideIt);
        std::vector<std::string> its;
        std::vector<std::string> read;
        for (const SettingsKey& key : SettingsKeys) {
            const profile::IntReading given = profile::ReadIntAt(*stray, SettingsSection, key.Text, 0);
            const profile::IntReading kept = profile::ReadIntAt(*own, SettingsSection, key.Text, 0);
            if (given.Line == 0 || (kept.Line != 0 && kept.Value == given.Value))
                continue;
            its.push_back(std::string(key.Name) + "=" + std::to_string(given.Value));
            read.push_back(kept.Line != 0 ? std::string(key.Name) + "=" + std::to_string(kept.Value)
                                          : "no " + std::string(key.Name));
        }
        Finding finding = its.empty() ? FileFinding(FindingCode::StrayCopy, shown, words::StrayCopy(settingsName))
                                      : FileFinding(code, shown, words::StrayValues(besideIt, its, settingsName, read));
        const std::string backup = BackupName(settingsName, [&](std::string_view candidate) {
            return std::any_of(names.begin(), names.end(),
                               [&](const std::string& taken) { return profile::SameName(taken, candidate); });
        });
        finding.Choices.push_back({words::KeepAside(backup), RenameFix{backup}});
        return finding;
    }

    // A file of the folder, whole, where it is a settings file's size; not
    // at hand yet, the check is incomplete.
    std::optional<std::string> WholeBytes(const std::string& name)
    {
        const std::optional<size_t> entry = folder_.Find(name);
        if (!entry || folder_.Entries[*entry].What != FolderEntry::Type::File)
            return std::nullopt;
        const std::optional<uint64_t> size = folder_.SizeOf(*entry);
        if (!size || *size > MostSettingsFileSize) {
            incomplete_ = incomplete_ || !size;
            return std::nullopt;
        }
        std::optional<std::string> bytes = folder_.Read(*entry, 0, static_cast<size_t>(*size));
        if (!bytes)
            incomplete_ = true;
        return bytes && bytes->size() == *size ? bytes : std::nullopt;
    }

    // The check of the files read, the folder's findings first.
    CheckedPlugin Checked()
    {
        LookAlikes();
        plugin_.Settings = CheckSettings(files_, findings_);
        // A DLL of the other width where the simulator's is not known: the
        // author whose simulator is of the DLL's width says so at the top
        // of the settings file the plug-in reads.
        for (Finding& finding : plugin_.Settings.Findings)
            if (finding.Code == FindingCode::OtherWidth && !finding.Allowed && !finding.Fix && ownFile_ &&
                !files_[*ownFile_].Bytes->empty())
                finding.Choices.push_back(AllowForTheFile(finding, files_[*ownFile_]));
        return std::move(plugin_);
    }

private:
    void Read(const FolderView& folder, std::optional<size_t> entry, const std::string& shown,
              SettingsSource::Place where)
    {
        files_.push_back(SettingsFile(folder, entry, shown));
        const SettingsSource::State state = files_.back().Bytes ? SettingsSource::State::Read
                                            : entry             ? SettingsSource::State::NotReadable
                                                                : SettingsSource::State::Missing;
        plugin_.Sources.push_back({where, shown, state});
    }

    const FolderView& folder_;
    CheckedPlugin plugin_;
    std::vector<CheckedFile> files_;
    std::vector<Finding> findings_;
    std::optional<size_t> ownFile_;  // the plug-in's own settings file among files_, where read
    bool incomplete_ = false;
};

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

// Every DLL of the folder, in name order, for what it says of itself, with a
// finding for each that no simulator can load. False while some bytes are
// not at hand yet.
bool ReadDlls(const FolderView& vehicle, FolderCheck& result)
{
    std::vector<size_t> dlls;
    for (size_t i = 0; i < vehicle.Entries.size(); ++i)
        if (vehicle.Entries[i].What == FolderEntry::Type::File &&
            profile::NameEndsWith(vehicle.Entries[i].Name, DllExtension))
            dlls.push_back(i);
    std::sort(dlls.begin(), dlls.end(),
              [&](size_t a, size_t b) { return vehicle.Entries[a].Name < vehicle.Entries[b].Name; });
    bool incomplete = false;
    for (const size_t entry : dlls) {
        DllFound found{vehicle.Entries[entry].Name, ReadModule(vehicle, entry)};
        // Bytes that could not be read tell nothing of the DLL: what the
        // reader made of them is dropped.
        found.Unreadable = vehicle.ProblemReading(entry);
        if (!found.Unreadable.empty())
            found.Image = PeImage{};
        found.IsPlugin = found.Image.What == PeImage::Kind::Pe && ExportsEveryEntryPoint(found.Image);
        const std::string shown = vehicle.PathOf(found.Name);
        if (!found.Unreadable.empty())
            result.DllFindings.push_back(
                FileFinding(FindingCode::UnreadableDll, shown, words::UnreadableDll(found.Unreadable)));
        else if (found.Image.What == PeImage::Kind::Incomplete)
            incomplete = true;
        else if (found.Image.What == PeImage::Kind::Damaged)
            result.DllFindings.push_back(
                FileFinding(FindingCode::DamagedDll, shown, words::DamagedDll(found.Image.Problem)));
        else if (found.Image.What == PeImage::Kind::NotPe)
            result.DllFindings.push_back(FileFinding(FindingCode::NotADll, shown, words::NotADll()));
        result.Dlls.push_back(std::move(found));
    }
    return !incomplete;
}

// The width of the simulator's own programs (the .exe files of its folder,
// each by what it says of itself), where its folder is given and every
// program read there is of one width; nothing otherwise. A program whose
// bytes are not at hand yet makes the check incomplete.
std::optional<int> SimulatorWidth(const FolderView* simulator, bool& incomplete)
{
    if (simulator == nullptr)
        return std::nullopt;
    std::optional<int> width;
    bool mixed = false;
    for (size_t entry = 0; entry < simulator->Entries.size(); ++entry) {
        if (simulator->Entries[entry].What != FolderEntry::Type::File ||
            !profile::NameEndsWith(simulator->Entries[entry].Name, ProgramExtension))
            continue;
        const PeImage image = ReadModule(*simulator, entry);
        incomplete = incomplete || image.What == PeImage::Kind::Incomplete;
        if (image.What != PeImage::Kind::Pe || (image.Bits != UsualBits && image.Bits != OtherBits))
            continue;
        mixed = mixed || (width && *width != image.Bits);
        width = image.Bits;
    }
    return mixed ? std::nullopt : width;
}

// A plug-in of another width than the simulator's: the width of its
// programs where the simulator's folder tells it (simulatorBits), else the
// usual 32 bits. Where the release is at hand, the fix puts its DLL of that
// width in the plug-in's place, the old one kept as its backup: sure where
// the simulator's programs tell the width, else a choice, beside the
// author's allow (PluginReader::Checked).
std::optional<Finding> WidthFinding(const FolderView& vehicle, const DllFound& dll, std::optional<int> simulatorBits,
                                    const FolderView* simulator, const Checker& checker)
{
    const int expected = simulatorBits.value_or(UsualBits);
    if (dll.Image.Bits == expected)
        return std::nullopt;
    const std::string simulatorShown = simulator == nullptr || simulator->Shown.empty() ? "." : simulator->Shown;
    Finding finding =
        FileFinding(FindingCode::OtherWidth, vehicle.PathOf(dll.Name),
                    words::OtherWidth(dll.Image.Bits, dll.Name, expected, simulatorBits ? &simulatorShown : nullptr));
    finding.WayOut = words::OtherWidthWayOut(dll.Image.Bits, expected, finding.Path, simulatorBits.has_value());
    if (!checker.Release || (dll.Image.Bits != UsualBits && dll.Image.Bits != OtherBits))
        return finding;
    const std::string backup =
        BackupName(dll.Name, [&](std::string_view candidate) { return vehicle.Find(candidate).has_value(); });
    FindingFix fix{words::PutInItsPlace(expected, dll.Image.Bits, backup),
                   PluginFix{PluginFix::Kind::Replace, expected, dll.Name}};
    if (simulatorBits)
        finding.Fix = std::move(fix);
    else
        finding.Choices.push_back(std::move(fix));
    return finding;
}

// A plug-in older than the checker: said, and where the release at hand is
// newer than it, updated by a sure fix, unless a sure replace already puts
// the release in its place (replaced).
std::optional<Finding> OlderFinding(const FolderView& vehicle, const DllFound& dll, const Checker& checker,
                                    bool replaced)
{
    const std::optional<FileVersion>& version = dll.Image.Version;
    if (StandingOf(version, checker.Version) != Standing::Older)
        return std::nullopt;
    Finding finding = FileFinding(FindingCode::OlderPlugin, vehicle.PathOf(dll.Name),
                                  words::OlderPlugin(version->Text(), checker.Name, checker.Version.Text()));
    if (!replaced && StandingOf(version, checker.Release) == Standing::Older)
        finding.Fix = FindingFix{words::UpdateTo(checker.Release->Text()),
                                 PluginFix{PluginFix::Kind::Update, dll.Image.Bits, dll.Name}};
    return finding;
}

// A folder without the plug-in: said, and where the release is at hand, the
// choice of installing it for either width of simulator.
Finding NoPluginFinding(const std::string& here, const Checker& checker)
{
    Finding finding = FileFinding(FindingCode::NoPlugin, here, words::NoPlugin());
    if (checker.Release)
        for (const auto& [bits, title] : {std::pair{32, words::Install32Title}, std::pair{64, words::Install64Title}})
            finding.Choices.push_back(FindingFix{
                std::string(title), PluginFix{PluginFix::Kind::Install, bits, std::string(InstalledDllName)}});
    return finding;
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

bool Wanted::Empty() const
{
    return std::all_of(Sizes.begin(), Sizes.end(), [](const auto& sizes) { return sizes.empty(); }) &&
           std::all_of(Ranges.begin(), Ranges.end(), [](const auto& ranges) { return ranges.empty(); });
}

void HeldBytes::Give(size_t entry, uint64_t offset, size_t length, std::string bytes)
{
    bytes_[{entry, offset, length}] = std::move(bytes);
}

FolderView HeldBytes::Over(FolderView listing) const
{
    listing.AskSize = [this](size_t entry) -> std::optional<uint64_t> {
        const auto found = sizes_.find(entry);
        return found == sizes_.end() ? std::nullopt : std::optional(found->second);
    };
    listing.Read = [this](size_t entry, uint64_t offset, size_t length) -> std::optional<std::string> {
        const auto found = bytes_.find({entry, offset, length});
        return found == bytes_.end() ? std::nullopt : std::optional(found->second);
    };
    return listing;
}

std::string FolderView::PathOf(std::string_view name) const
{
    if (const auto known = ShownAs.find(name); known != ShownAs.end())
        return known->second;
    return Shown.empty() ? std::string(name) : Shown + Separator + std::string(name);
}

std::optional<uint64_t> FolderView::SizeOf(size_t entry) const
{
    if (Entries[entry].Size || !AskSize)
        return Entries[entry].Size;
    return AskSize(entry);
}

std::optional<std::string> FolderView::ReadWhole(size_t entry, uint64_t most) const
{
    const std::optional<uint64_t> size = SizeOf(entry);
    if (!size || *size > most)
        return std::nullopt;
    std::optional<std::string> bytes = Read(entry, 0, static_cast<size_t>(*size));
    if (!bytes || bytes->size() != *size)
        return std::nullopt;
    return bytes;
}

std::string FolderView::ProblemReading(size_t entry) const
{
    return WhyUnreadable ? WhyUnreadable(entry) : std::string();
}

std::optional<size_t> FolderView::Find(std::string_view name) const
{
    for (size_t i = 0; i < Entries.size(); ++i)
        if (profile::SameName(Entries[i].Name, name))
            return i;
    return std::nullopt;
}

std::vector<const DllFound*> FolderCheck::UnreadableDlls() const
{
    std::vector<const DllFound*> unreadable;
    for (const DllFound& dll : Dlls)
        if (!dll.Unreadable.empty())
            unreadable.push_back(&dll);
    return unreadable;
}

std::vector<Finding> FolderCheck::Findings() const
{
    std::vector<Finding> all;
    if (Plugins.empty())
        all = DllFindings;
    for (const CheckedPlugin& plugin : Plugins)
        all.insert(all.end(), plugin.Settings.Findings.begin(), plugin.Settings.Findings.end());
    return all;
}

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

std::vector<std::string> DownloadCopyNames(std::string_view name)
{
    const size_t dot = std::min(name.rfind('.'), name.size());
    const std::string stem(name.substr(0, dot));
    const std::string extension(name.substr(dot));
    return {stem + " (1)" + extension, stem + "(1)" + extension};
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
