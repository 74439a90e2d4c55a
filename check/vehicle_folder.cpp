/*
 * Finds the Veltrand plug-ins among a vehicle folder's DLLs and writes a text report on each one
 * and its settings files. A Veltrand plug-in is a DLL that exports every entry point and gives the
 * expected product name. ReadDlls reads every DLL first; if any bytes are not yet at hand, the
 * whole check returns Incomplete, with no report. For each plug-in, a ModuleCheck gathers findings
 * on the files it meets (wrong kind, too large, look-alike names) and the settings files in read
 * order: ATS.ini first, then the plug-in's own. CheckAndReport runs the settings check over those
 * files and writes the report, and Finish folds each plug-in's result into one FolderCheck.
 * CheckModuleInFolder does the same for one named module, taking ATS.ini from a given working
 * directory.
 */
#include "vehicle_folder.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "check_report.h"
#include "check_words.h"
#include "entry_point_list.h"
#include "names.h"
#include "settings_path.h"
#include "verdict.h"

using namespace check_words;

namespace {

// What a Veltrand DLL's version resource gives as its product name.
constexpr std::string_view ProductName = "Veltrand";
constexpr std::string_view DllExtension = ".dll";
constexpr std::string_view TextExtension = ".txt";
constexpr std::string_view ExplorerHint = " (in Explorer, turn on View > File name extensions to see whole names)";

// A file's size in words: "512 bytes", "2.1 GB".
std::string SizeText(uint64_t bytes)
{
    // Units are decimal: steps of 1000, not 1024.
    constexpr uint64_t Kilo = 1000;
    const char* const units[] = {"KB", "MB", "GB", "TB"};
    // Example: 999 gives "999 bytes", and 1000 gives "1.0 KB".
    if (bytes < Kilo)
        return std::to_string(bytes) + " bytes";
    double value = static_cast<double>(bytes) / Kilo;
    size_t unit = 0;
    // Example: 2,100,000,000 bytes is 2,100,000 KB, then 2100 MB, then 2.1 GB, printed as "2.1
    // GB". Past TB the number just grows, since no larger unit follows.
    while (value >= Kilo && unit + 1 < std::size(units)) {
        value /= Kilo;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

// "32-bit"
std::string Width(int bits) { return std::to_string(bits) + "-bit"; }

// "Veltrand 1.0.0, 32-bit"
std::string Describe(const PeImage& image)
{
    std::string text = image.ProductName.empty() ? "no product named" : image.ProductName;
    if (image.Version)
        text += " " + image.Version->Text();
    // A width of 0 is left out of the description.
    return image.Bits != 0 ? text + ", " + Width(image.Bits) : text;
}

// Whether a DLL exports every entry point of the host's convention.
bool ExportsEveryEntryPoint(const PeImage& image)
{
    // One missing entry point is enough to make a DLL no plug-in. Each name is looked for among
    // the exports by equality.
    return std::all_of(std::begin(EntryPointNames), std::end(EntryPointNames), [&](const char* name) {
        return std::find(image.Exports.begin(), image.Exports.end(), name) != image.Exports.end();
    });
}

// Reads a file of the folder from its start as the DLL reader asks,
// noting whether anything was not at hand.
PeImage ReadModule(const FolderView& folder, size_t entry, bool& incomplete)
{
    const std::optional<uint64_t> size = folder.SizeOf(entry);
    // Without a size nothing is read. The image is marked Incomplete, and the caller's flag is
    // set.
    if (!size) {
        incomplete = true;
        PeImage waiting;
        waiting.What = PeImage::Kind::Incomplete;
        return waiting;
    }
    // ReadPeImage pulls the bytes it needs, range by range, through this callback from the folder
    // entry.
    PeImage image =
        ReadPeImage(*size, [&](uint64_t offset, size_t length) { return folder.Read(entry, offset, length); });
    // The flag is only ever set, never cleared, so one DLL not at hand marks the whole pass.
    if (image.What == PeImage::Kind::Incomplete)
        incomplete = true;
    return image;
}

// The check of one module's settings, as it goes along.
class ModuleCheck {
public:
    ModuleCheck(const FolderView& folder, std::string moduleName, std::ostringstream& out)
        : folder_(folder), moduleName_(std::move(moduleName)), out_(out)
    {
        // When SettingsPathFor gives no name, the settings name falls back to the bare settings
        // extension.
        settingsName_ = SettingsPathFor(moduleName_).value_or(std::string(SettingsExtension));
    }

    const std::string& SettingsName() const { return settingsName_; }
    // The entries read as the plug-in's settings file, and as the simulator's
    // folder's ATS.ini.
    std::optional<size_t> SettingsEntry() const { return settingsEntry_; }
    std::optional<size_t> WorkingDirectoryEntry() const { return workingDirectoryEntry_; }
    bool Incomplete() const { return incomplete_; }
    std::vector<Finding>& Findings() { return findings_; }

    // A settings file of a folder as the check meets it: read when it is a
    // plain file of a settings file's size; anything else at that name is a
    // finding, never opened (a FIFO would block).
    CheckedFile SettingsFile(const FolderView& folder, std::optional<size_t> entry, const std::string& shown)
    {
        // A file that is not there gives no finding here; OwnSettingsFile and the nothing-shown
        // reason speak of it.
        if (!entry)
            return {shown, std::nullopt, std::nullopt};
        const FolderEntry& found = folder.Entries[*entry];
        if (found.What != FolderEntry::Type::File) {
            findings_.push_back(
                {shown, 0,
                 std::string(found.What == FolderEntry::Type::Folder ? "this is a folder" : "this is no plain file") +
                     ", where the settings file belongs: nothing is read from it, and the plug-in "
                     "does not replace it; remove it, or give it another name"});
            return {shown, std::nullopt, std::nullopt};
        }
        const std::optional<uint64_t> size = folder.SizeOf(*entry);
        // A size not yet at hand is no finding. It sets incomplete_, and Finish then reports the
        // whole check as Incomplete.
        if (!size) {
            incomplete_ = true;
            return {shown, std::nullopt, std::nullopt};
        }
        // MostSettingsFileSize is 1 << 20, or 1,048,576 bytes. A file of 1,048,577 bytes gets this
        // finding and is never read.
        if (*size > MostSettingsFileSize) {
            findings_.push_back({shown, 0,
                                 "this file is " + SizeText(*size) +
                                     ", far too large for a settings file, which is a few hundred bytes: nothing of "
                                     "it is checked; is it the right file?"});
            return {shown, std::nullopt, std::nullopt};
        }
        std::optional<std::string> bytes = folder.Read(*entry, 0, static_cast<size_t>(*size));
        if (!bytes) {
            incomplete_ = true;
            return {shown, std::nullopt, std::nullopt};
        }
        // A read that returns a different number of bytes than the size is a finding, not
        // incompleteness.
        if (bytes->size() != *size) {
            findings_.push_back({shown, 0, "this file cannot be read"});
            return {shown, std::nullopt, std::nullopt};
        }
        // A system reading is added only when the folder has a System function.
        return {shown, std::move(bytes), folder.System ? folder.System(*entry) : std::nullopt};
    }

    // The module's own settings file, said as it is found.
    CheckedFile OwnSettingsFile()
    {
        const std::optional<size_t> entry = folder_.Find(settingsName_);
        const std::string shown = folder_.PathOf(settingsName_);
        CheckedFile file = SettingsFile(folder_, entry, shown);
        // settingsEntry_ is set only for a file that was read. A folder or an oversized file at
        // that name is not recorded as the settings entry.
        if (file.Bytes)
            settingsEntry_ = entry;
        // Three cases: read; present but unreadable, where SettingsFile has already given the
        // finding; or absent.
        out_ << "# " << shown
             << (file.Bytes ? ": found beside the plug-in, read next"
                 : entry    ? ": beside the plug-in, but not a file it can read"
                            : ": not found; the plug-in creates it when loaded, with the values below")
             << "\n";
        return file;
    }

    // The simulator's folder's ATS.ini, read as SettingsFile reads it.
    CheckedFile SimulatorSettingsFile(const FolderView& simulator, std::optional<size_t> entry,
                                      const std::string& shown)
    {
        CheckedFile file = SettingsFile(simulator, entry, shown);
        if (file.Bytes)
            workingDirectoryEntry_ = entry;
        return file;
    }

    // Files beside the module that look like its settings file but are not
    // read: a name Notepad extended, or one that fits another name of the
    // module. The settings files of the folder's other DLLs are theirs.
    void LookAlikes()
    {
        // With the real settings file present, nothing is flagged as a look-alike.
        if (folder_.Find(settingsName_))
            return;
        std::vector<std::string> names;
        std::vector<std::string> othersSettings;
        for (const FolderEntry& entry : folder_.Entries) {
            if (entry.What != FolderEntry::Type::File)
                continue;
            names.push_back(entry.Name);
            // Other DLLs' settings names are collected so their own settings files are not taken
            // for misnamed ones. A DLL whose settings name SettingsPathFor gives as nothing adds
            // an empty string.
            if (profile::NameEndsWith(entry.Name, DllExtension) && !profile::SameName(entry.Name, moduleName_))
                othersSettings.push_back(SettingsPathFor(entry.Name).value_or(""));
        }
        // Sorted so the findings come in name order, whatever order the folder lists its entries
        // in.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string shown = folder_.PathOf(name);
            // The settings name with .txt, or a second settings extension, added to its end.
            if (profile::SameName(name, settingsName_ + std::string(TextExtension)) ||
                profile::SameName(name, settingsName_ + std::string(SettingsExtension)))
                findings_.push_back({shown, 0,
                                     "this looks like the settings file, but the plug-in reads only " + settingsName_ +
                                         ": rename it " + settingsName_ + std::string(ExplorerHint)});
            else if (profile::NameEndsWith(name, SettingsExtension) && !IsWorkingDirectoryFile(name) &&
                     !profile::SameName(name, settingsName_) &&
                     std::none_of(othersSettings.begin(), othersSettings.end(),
                                  [&](const std::string& theirs) { return profile::SameName(name, theirs); }))
                findings_.push_back({shown, 0,
                                     "this settings file stands beside the plug-in, but the plug-in is named " +
                                         moduleName_ + " and reads " + settingsName_ +
                                         ": rename one of the two so that their names match"});
        }
    }

private:
    const FolderView& folder_;
    std::string moduleName_;
    std::string settingsName_;
    std::ostringstream& out_;
    std::vector<Finding> findings_;
    bool incomplete_ = false;
    std::optional<size_t> settingsEntry_;
    std::optional<size_t> workingDirectoryEntry_;
};

// Checks the settings files in order and writes the report.
SettingsCheck CheckAndReport(ModuleCheck& module, const std::vector<CheckedFile>& files, TimeUnit unit,
                             std::ostringstream& out)
{
    // LookAlikes runs first, so its findings are already in the module's list when that list is
    // put in front.
    module.LookAlikes();
    SettingsCheck check = CheckSettings(files);
    // Module findings (DLL, width, file kind, look-alike) go before the settings check's own, so
    // the report lists them first.
    check.Findings.insert(check.Findings.begin(), module.Findings().begin(), module.Findings().end());
    WriteCheckReport(check, unit, out);
    return check;
}

void Finish(FolderCheck& result, const SettingsCheck& check, const ModuleCheck& module)
{
    // Incomplete wins, and none of this module's findings are kept. CheckVehicleFolder stops at
    // this.
    if (module.Incomplete()) {
        result.Result = FolderCheck::Outcome::Incomplete;
        return;
    }
    // Problems is sticky: once one plug-in has problems, a later plug-in with none does not undo
    // it.
    if (result.Result != FolderCheck::Outcome::Problems)
        result.Result = HasProblems(check) ? FolderCheck::Outcome::Problems : FolderCheck::Outcome::NoProblems;
    result.Findings.insert(result.Findings.end(), check.Findings.begin(), check.Findings.end());
    // Only the first plug-in finished sets the settings name and the entries.
    if (result.SettingsName.empty()) {
        result.SettingsName = module.SettingsName();
        result.SettingsEntry = module.SettingsEntry();
        result.WorkingDirectoryEntry = module.WorkingDirectoryEntry();
    }
}

std::string NoPluginAdvice()
{
    return "Drop the vehicle folder that holds the plug-in (Veltrand.dll, or the name you gave it), or the plug-in "
           "or its settings file itself.";
}

}  // namespace

std::string FolderView::PathOf(std::string_view name) const
{
    // With an empty Shown, the name alone is the path.
    return Shown.empty() ? std::string(name) : Shown + Separator + std::string(name);
}

std::optional<uint64_t> FolderView::SizeOf(size_t entry) const
{
    // An entry's recorded size is used when present. Without it, the Size function is asked; with
    // neither, the result is nothing.
    if (Entries[entry].Size || !Size)
        return Entries[entry].Size;
    return Size(entry);
}

std::optional<size_t> FolderView::Find(std::string_view name) const
{
    // The first entry that profile::SameName matches is returned; any later match is never found.
    for (size_t i = 0; i < Entries.size(); ++i)
        if (profile::SameName(Entries[i].Name, name))
            return i;
    return std::nullopt;
}

FolderCheck CheckModuleInFolder(const FolderView& folder, size_t module, const FolderView& workingDirectory,
                                TimeUnit unit)
{
    FolderCheck result;
    std::ostringstream out;
    ModuleCheck check(folder, folder.Entries[module].Name, out);
    const std::string atsName(WorkingDirectorySettingsName);
    const std::optional<size_t> ats = workingDirectory.Find(atsName);
    // ATS.ini is read through this module's check, so its findings and any incompleteness count
    // for this module. It is shown as WorkingDirectorySettings, not by its path in the folder.
    std::vector<CheckedFile> files{check.SettingsFile(workingDirectory, ats, std::string(WorkingDirectorySettings))};
    out << "# " << WorkingDirectorySettings
        << (files.front().Bytes ? ": found in this folder, read first"
                                : ": not found in this folder (the plug-in reads it from the folder the simulator "
                                  "starts in)")
        << "\n";
    // Read order matters: the own file comes after ATS.ini, so its values replace those of
    // ATS.ini.
    files.push_back(check.OwnSettingsFile());
    const SettingsCheck checked = CheckAndReport(check, files, unit, out);
    Finish(result, checked, check);
    result.Report = out.str();
    return result;
}

namespace {

// Every DLL of the folder, in name order, for what it says of itself; a
// finding for each that no simulator can load. Nothing while some bytes are
// not at hand yet.
std::optional<std::vector<FoundModule>> ReadDlls(const FolderView& vehicle, std::vector<Finding>& findings)
{
    std::vector<size_t> dlls;
    for (size_t i = 0; i < vehicle.Entries.size(); ++i)
        if (vehicle.Entries[i].What == FolderEntry::Type::File &&
            profile::NameEndsWith(vehicle.Entries[i].Name, DllExtension))
            dlls.push_back(i);
    // Names are compared by std::string's byte order, not by profile::SameName.
    std::sort(dlls.begin(), dlls.end(),
              [&](size_t a, size_t b) { return vehicle.Entries[a].Name < vehicle.Entries[b].Name; });
    bool incomplete = false;
    std::vector<FoundModule> modules;
    // Every DLL is read even after one proves incomplete. The nothing result then drops all their
    // findings as well.
    for (const size_t entry : dlls) {
        FoundModule found{entry, ReadModule(vehicle, entry, incomplete)};
        // A plug-in is a PE image exporting every entry point. A Veltrand plug-in is one whose
        // product name equals ProductName.
        found.IsPlugin = found.Image.What == PeImage::Kind::Pe && ExportsEveryEntryPoint(found.Image);
        found.IsVeltrand = found.IsPlugin && found.Image.ProductName == ProductName;
        const std::string shown = vehicle.PathOf(vehicle.Entries[entry].Name);
        // An Incomplete image gets no finding here.
        if (found.Image.What == PeImage::Kind::Damaged)
            findings.push_back({shown, 0,
                                "this DLL is damaged, perhaps cut short in copying (" + found.Image.Problem +
                                    "): no simulator can load it; copy it again from where it came from"});
        else if (found.Image.What == PeImage::Kind::NotPe)
            findings.push_back({shown, 0,
                                "this file is named like a DLL, but it is none, whatever its name: no simulator "
                                "can load it"});
        modules.push_back(std::move(found));
    }
    if (incomplete)
        return std::nullopt;
    return modules;
}

// The DLLs that are not Veltrand, in words.
std::vector<std::string> OtherDlls(const FolderView& vehicle, const std::vector<FoundModule>& modules)
{
    std::vector<std::string> others;
    for (const FoundModule& module : modules) {
        const std::string& name = vehicle.Entries[module.Entry].Name;
        // Damaged, non-PE and incomplete DLLs are left out of the list; ReadDlls has already given
        // findings for the first two.
        if (module.IsVeltrand)
            continue;
        if (module.IsPlugin)
            others.push_back(name + ", another plug-in (" + Describe(module.Image) + ")");
        else if (module.Image.What == PeImage::Kind::Pe)
            others.push_back(name + ", a DLL that is no plug-in");
    }
    return others;
}

// How the plug-in's version stands to the one the check comes with.
void SayVersion(const PeImage& image, const Checker& checker, const std::string& here, std::ostringstream& out)
{
    // Nothing is said when the plug-in gives no version, or the same version as the checker.
    if (!image.Version)
        return;
    if (*image.Version < checker.Version)
        out << "# " << here << ": this folder holds Veltrand " << image.Version->Text() << "; " << checker.Name
            << " comes with " << checker.Version.Text() << ", whose rules the check below follows\n";
    else if (checker.Version < *image.Version)
        out << "# " << here << ": this folder holds Veltrand " << image.Version->Text() << ", newer than "
            << checker.Name << ", which comes with " << checker.Version.Text()
            << ": the check below may miss what is new\n";
}

// A plug-in of another width than the usual simulator's.
std::optional<Finding> WidthFinding(const FolderView& vehicle, const std::string& name, const PeImage& image)
{
    constexpr int UsualBits = 32;
    // Only a width of 32 gives no finding.
    if (image.Bits == UsualBits)
        return std::nullopt;
    return Finding{vehicle.PathOf(name), 0,
                   "this is the " + Width(image.Bits) +
                       " DLL: a 32-bit simulator, the usual kind, does not load it; unless your simulator is " +
                       Width(image.Bits) + ", use the 32-bit Veltrand.dll instead" +
                       (profile::SameName(name, "Veltrand.dll") ? std::string() : ", renamed " + name)};
}

// The working directory's settings file, from the simulator's folder where
// it is given, said as it is found.
std::optional<CheckedFile> SimulatorSettings(ModuleCheck& check, const FolderView* simulator, std::ostringstream& out)
{
    const std::string atsName(WorkingDirectorySettingsName);
    if (simulator == nullptr) {
        out << "# " << atsName
            << ": not checked; the plug-in reads it first from the folder the simulator starts in, where there "
               "may be one: give the simulator's folder too to check it\n";
        return std::nullopt;
    }
    const std::optional<size_t> ats = simulator->Find(atsName);
    // Shows the entry's own spelling when found, and the expected name otherwise.
    const std::string shown = simulator->PathOf(ats ? simulator->Entries[*ats].Name : atsName);
    CheckedFile file = check.SimulatorSettingsFile(*simulator, ats, shown);
    out << "# " << shown
        << (file.Bytes ? ": found in the simulator's folder, read first" : ": not found in the simulator's folder")
        << "\n";
    return file;
}

}  // namespace

FolderCheck CheckVehicleFolder(const FolderView& vehicle, const FolderView* simulator, TimeUnit unit,
                               const Checker& checker)
{
    FolderCheck result;
    std::ostringstream out;
    // A folder with an empty Shown is written as ".".
    const std::string here = vehicle.Shown.empty() ? "." : vehicle.Shown;
    std::vector<Finding> dllFindings;
    const std::optional<std::vector<FoundModule>> modules = ReadDlls(vehicle, dllFindings);
    // Some DLL was not at hand: the result is Incomplete, with no report and no findings.
    if (!modules) {
        result.Result = FolderCheck::Outcome::Incomplete;
        return result;
    }
    std::vector<std::string> others = OtherDlls(vehicle, *modules);
    const auto firstVeltrand =
        std::find_if(modules->begin(), modules->end(), [](const FoundModule& m) { return m.IsVeltrand; });
    if (firstVeltrand == modules->end()) {
        out << "# " << here << ": "
            << (modules->empty()
                    ? "no DLL here, so no plug-in to check"
                    : "no Veltrand plug-in here" + (others.empty() ? std::string() : ", only " + Listed(others)))
            << "\n";
        for (const Finding& finding : dllFindings)
            out << FindingLine(finding) << "\n";
        out << "Nothing checked. " << NoPluginAdvice() << "\n";
        // The result keeps its default outcome, and the DLL findings stand alone.
        result.Findings = dllFindings;
        result.Report = out.str();
        return result;
    }

    // Each Veltrand plug-in, with its settings.
    for (auto module = firstVeltrand; module != modules->end(); ++module) {
        if (!module->IsVeltrand)
            continue;
        const std::string& name = vehicle.Entries[module->Entry].Name;
        out << "# " << here << ": the plug-in is " << name << ", " << Describe(module->Image) << "\n";
        if (!others.empty())
            out << "# " << here << ": also " << Listed(others) << "\n";
        // Cleared so that later plug-ins do not repeat the list.
        others.clear();  // said once, with the first plug-in
        SayVersion(module->Image, checker, here, out);
        ModuleCheck check(vehicle, name, out);
        // The DLL findings go with the first plug-in only, so each is reported once.
        if (module == firstVeltrand)
            check.Findings() = dllFindings;
        if (std::optional<Finding> width = WidthFinding(vehicle, name, module->Image))
            check.Findings().push_back(std::move(*width));
        std::vector<CheckedFile> files;
        // The simulator's ATS.ini comes first when a simulator folder is given, and the own file
        // second.
        if (std::optional<CheckedFile> ats = SimulatorSettings(check, simulator, out))
            files.push_back(std::move(*ats));
        files.push_back(check.OwnSettingsFile());
        const SettingsCheck checked = CheckAndReport(check, files, unit, out);
        Finish(result, checked, check);
        // One incomplete plug-in ends the whole check, without a report.
        if (result.Result == FolderCheck::Outcome::Incomplete)
            return result;
    }
    result.Report = out.str();
    return result;
}

std::optional<Finding> SettingsFileNameFinding(const std::string& path)
{
    // A name already ending in the settings extension gives no finding.
    if (profile::NameEndsWith(path, SettingsExtension))
        return std::nullopt;
    const std::string name(NameOf(path));
    const std::string settingsText = std::string(SettingsExtension) + std::string(TextExtension);
    // Example: "Veltrand.ini.txt" gives "Veltrand.ini" as the name meant. Any other name gets the
    // rename advice with no name suggested.
    const std::string meant =
        profile::NameEndsWith(path, settingsText) ? name.substr(0, name.size() - TextExtension.size()) : "";
    return Finding{path, 0,
                   "the plug-in reads only a settings file whose name ends in .ini, named like the plug-in "
                   "(Veltrand.ini beside Veltrand.dll): rename this one" +
                       (meant.empty() ? std::string() : " " + meant) + std::string(ExplorerHint)};
}
