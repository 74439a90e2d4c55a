/*
 * Builds the write plans that install the release's DLL into a vehicle folder, update a copy to a
 * newer release, or replace a copy with the release's DLL of the other width, along with the words
 * those plans show. Each planner first tests the folder view; where it must not write, it returns
 * a plan with a single Left entry. Otherwise it lists FileChanges, passes them to PlanChanges, and
 * then adjusts the returned steps and Done lines. PlanPluginFix picks one of the three planners
 * from a finding's fix. No function here writes a file: each returns a plan.
 */
#include "plugin_install.h"

#include <algorithm>
#include <variant>

#include "changelog.h"
#include "names.h"
#include "settings_file.h"
#include "settings_path.h"

namespace {

// The verbs that PlanChanges is given for each kind of plan.
constexpr PlanVerb Installing{"install", "installed"};
constexpr PlanVerb Updating{"update", "updated"};
constexpr PlanVerb Replacing{"replace", "replaced"};

constexpr std::string_view DllExtension = ".dll";
constexpr std::string_view LineEnd = "\r\n";

std::vector<std::string> NamesOf(const FolderView& folder)
{
    std::vector<std::string> names;
    names.reserve(folder.Entries.size());
    for (const FolderEntry& entry : folder.Entries)
        names.push_back(entry.Name);
    return names;
}

// Whether a name is a plain file name of a DLL: no folder, no character
// Windows refuses, something before ".dll".
bool IsPlainDllName(std::string_view name)
{
    // The length test requires at least one character before the extension, so ".dll" alone is
    // refused; names with a leading or trailing space are refused as well.
    return name.size() > DllExtension.size() && profile::NameEndsWith(name, DllExtension) &&
           name.find_first_of("/\\:*?\"<>|") == std::string_view::npos && name.front() != ' ' && name.back() != ' ';
}

// "32-bit"
std::string Width(int bits) { return std::to_string(bits) + "-bit"; }

// A plan that writes nothing: one Left entry with the shown path, the reason, and the failed flag
// as given.
WritePlan Leaving(const std::string& shown, std::string why, bool failed)
{
    WritePlan plan;
    plan.Left.push_back({shown, std::move(why), failed});
    return plan;
}

}  // namespace

std::optional<FileVersion> VersionOfDll(std::string_view bytes)
{
    // An offset past the end reads as empty, and substr cuts a length that runs past the end, so a
    // short or empty buffer is never read outside its bounds.
    const PeImage image = ReadPeImage(bytes.size(), [&](uint64_t offset, size_t length) -> std::optional<std::string> {
        if (offset >= bytes.size())
            return std::string();
        return std::string(bytes.substr(static_cast<size_t>(offset), length));
    });
    // Only a PE image that is a DLL yields a version. An empty release buffer therefore yields
    // none, which the planners report as the DLL not being at hand.
    return image.What == PeImage::Kind::Pe && image.IsDll ? image.Version : std::nullopt;
}

std::string LeftToTheAuthor(std::string_view dllName)
{
    return "left to you: name " + std::string(dllName) +
           " as the vehicle's plug-in in the vehicle's own files, where your simulator looks for it; until then "
           "the simulator does not load it";
}

std::string EveryOutputOffText()
{
    const IndicatorSettings defaults;
    std::string text = "[" + std::string(SettingsSection) + "]" + std::string(LineEnd);
    for (const SettingsKey& key : SettingsKeys) {
        // Every key is a panel output set to OutputOff, except the holding speed notch count and
        // the notch lag, which keep the default values read through the key's member pointer.
        const bool panel = key.Id != SettingKey::HoldingSpeedNotchCount && key.Id != SettingKey::NotchLag;
        const int32_t value = panel ? IndicatorSettings::OutputOff : defaults.*key.Field;
        text += std::string(key.Name) + "=" + std::to_string(value) + std::string(LineEnd);
    }
    return text;
}

WritePlan PlanInstall(const FolderView& folder, const ReleaseDlls& release, int bits, std::string_view dllName,
                      const std::optional<std::string>& settingsText)
{
    // An empty name means the default installed name.
    const std::string name(dllName.empty() ? InstalledDllName : dllName);
    const std::string shown = folder.PathOf(name);
    // The name is tested before anything is read. A file of that name already in the folder stops
    // the install, because an install never puts its DLL over an existing file.
    if (!IsPlainDllName(name))
        return Leaving(shown, "the plug-in needs a plain file name ending in .dll", false);
    if (folder.Find(name))
        return Leaving(shown,
                       "a file of that name is there already, and is no Veltrand plug-in the check could update; it "
                       "is left as it is: remove or rename it first",
                       false);
    const std::string& bytes = release.OfWidth(bits);
    const std::optional<FileVersion> version = VersionOfDll(bytes);
    if (!version)
        return Leaving(shown, "the release's " + Width(bits) + " DLL is not at hand", true);
    // The settings file sits beside the DLL, under the name SettingsPathFor gives for it.
    const std::string settingsName = *SettingsPathFor(name);
    const std::string settingsShown = folder.PathOf(settingsName);
    std::vector<FileChange> changes;
    // The DLL's change is listed first and the settings file's second; the merge below takes the
    // front planned file as the DLL's and the back one as the settings file's.
    changes.push_back({name,
                       shown,
                       std::nullopt,
                       {},
                       bytes,
                       false,
                       {shown + ": installed: Veltrand " + version->Text() + ", for a " + Width(bits) + " simulator"}});
    std::vector<std::string> kept;
    const std::optional<size_t> settings = folder.Find(settingsName);
    // A settings name that is a folder, or anything but a plain file, stops the whole install,
    // even though the DLL's change is already built.
    if (settings && folder.Entries[*settings].What != FolderEntry::Type::File)
        return Leaving(settingsShown,
                       std::string(folder.Entries[*settings].What == FolderEntry::Type::Folder
                                       ? "it is a folder"
                                       : "it is no plain file") +
                           ", where the plug-in reads its settings file; nothing was installed: remove or rename it "
                           "first",
                       false);
    // An existing settings file is never written over. The given settings text, or the all-off
    // text, is written only where no settings file exists.
    if (settings)
        kept.push_back(settingsShown + ": kept as it is, beside the plug-in, which reads it");
    else
        changes.push_back(
            {settingsName,
             settingsShown,
             std::nullopt,
             {},
             settingsText.value_or(EveryOutputOffText()),
             false,
             {settingsShown + (settingsText ? ": written, with your settings" : ": written, with every output off")}});
    // A plan with anything left, or with nothing to write, is returned as PlanChanges made it,
    // with no merging.
    WritePlan plan = PlanChanges(NamesOf(folder), changes, Installing);
    if (!plan.Left.empty() || plan.Files.empty())
        return plan;
    // One file of the plan, all or nothing: the settings file first, so that
    // a run stopped between the two leaves no plug-in without it (the same
    // install again then keeps it and puts the DLL beside it), and where a
    // step of the DLL fails, the settings file's steps are put back too.
    // Each of its steps says that it is about the settings file.
    PlannedFile& dll = plan.Files.front();
    // There is a second planned file to fold in only where the settings file is written; where it
    // was kept, the DLL's steps stand alone.
    if (plan.Files.size() > 1) {
        PlannedFile settings = std::move(plan.Files.back());
        plan.Files.pop_back();
        for (PlanStep& step : settings.Steps)
            step.Failed = settingsShown + ": " + step.Failed;
        // The settings file's steps go before the DLL's steps, and its Done lines go after the
        // DLL's own.
        dll.Steps.insert(dll.Steps.begin(), settings.Steps.begin(), settings.Steps.end());
        dll.Done.insert(dll.Done.end(), settings.Done.begin(), settings.Done.end());
    }
    dll.Done.insert(dll.Done.end(), kept.begin(), kept.end());
    // The last Done line tells the author to name the DLL in the vehicle's own files.
    dll.Done.push_back(shown + ": " + LeftToTheAuthor(name));
    return plan;
}

namespace {

// A DLL of the folder read whole, for a plan that puts the release in its
// place; or the plan that leaves it alone, and why.
struct DllRead {
    std::optional<std::string> Bytes;
    PeImage Image;
    WritePlan Left;
};

DllRead ReadToReplace(const FolderView& folder, const std::string& name, const std::string& shown,
                      std::string_view verb, std::string_view again)
{
    const std::optional<size_t> entry = folder.Find(name);
    // The tests run in order: the entry must still be a file, must be neither a link nor a file
    // with other names, must read whole within MostDllSize, and must be a 32-bit or 64-bit image.
    // The first test that fails sets Left, and the caller tests only Left.
    if (!entry || folder.Entries[*entry].What != FolderEntry::Type::File)
        return {{}, {}, Leaving(shown, "it is no longer there; check the folder again", true)};
    const FolderEntry& found = folder.Entries[*entry];
    // A link, or a file with more than one name, is refused rather than failed: the flag is false.
    if (!found.LinksTo.empty() || found.Names > 1)
        return {{},
                {},
                Leaving(shown,
                        "it is a link, or has other names, which other vehicles may use too; " + std::string(verb) +
                            " it where it lies",
                        false)};
    DllRead read{folder.ReadWhole(*entry, MostDllSize), {}, {}};
    if (!read.Bytes) {
        const std::string problem = folder.ProblemReading(*entry);
        read.Left = Leaving(shown,
                            (problem.empty() ? "it cannot be read whole; check that no program holds it"
                                             : "it cannot be read (" + problem + ")") +
                                std::string(", and ") + std::string(again),
                            true);
        return read;
    }
    const std::string& now = *read.Bytes;
    read.Image = ReadPeImage(now.size(), [&](uint64_t offset, size_t length) -> std::optional<std::string> {
        return offset >= now.size() ? std::string() : now.substr(static_cast<size_t>(offset), length);
    });
    // Any width other than 32 or 64 refuses the plan; Bytes and Image stay filled in, but the
    // caller returns Left first.
    if (read.Image.Bits != 32 && read.Image.Bits != 64)
        read.Left = Leaving(shown, "it is no DLL of a 32-bit or a 64-bit simulator", false);
    return read;
}

// Why an update to version leaves a DLL alone; empty where it updates it.
std::string WhyNotUpdated(const PeImage& image, const FileVersion& version)
{
    // With a release of 1.0.0, a copy of 0.9.0 gives an empty reason and is updated, a copy of
    // 1.0.0 gives nothing to update, and a copy of 1.1.0 is kept as newer; a copy with no version
    // is never updated.
    if (!image.Version)
        return "it gives no version, so it is left as it is";
    if (*image.Version < version)
        return {};
    return "it holds Veltrand " + image.Version->Text() +
           (version < *image.Version ? ", newer than " + version.Text() + ": it is kept"
                                     : ", the release's own version: nothing to update");
}

// The plan that puts the release's DLL in the place of a DLL of the folder,
// under its name, the old one kept as its backup: an update (bits: nothing),
// at the DLL's own width and only to a newer version; or, with bits, the
// release's DLL of that width in place of one of the other width, whatever
// their versions.
WritePlan PlanInItsPlace(const FolderView& folder, const ReleaseDlls& release, std::string_view dllName,
                         std::string_view again, std::optional<int> bits)
{
    const std::string name(dllName);
    const std::string shown = folder.PathOf(name);
    DllRead read = ReadToReplace(folder, name, shown, bits ? "replace" : "update", again);
    if (!read.Left.Left.empty())
        return std::move(read.Left);
    const PeImage& image = read.Image;
    // An update takes the copy's own width, so a 64-bit copy gets the release's 64-bit DLL; a
    // replace takes the width asked for.
    const int width = bits.value_or(image.Bits);
    const std::string& bytes = release.OfWidth(width);
    const std::optional<FileVersion> version = VersionOfDll(bytes);
    if (!version)
        return Leaving(shown, "the release's " + Width(width) + " DLL is not at hand", true);
    std::string done;
    if (bits) {
        // A replace to the width the copy already has is refused, whatever the two versions are.
        if (image.Bits == width)
            return Leaving(shown, "it is the " + Width(width) + " DLL already: nothing to replace", false);
        done = shown + ": replaced: the " + Width(image.Bits) + " DLL" +
               (image.Version ? " (Veltrand " + image.Version->Text() + ")" : std::string()) + " is now the " +
               Width(width) + " Veltrand " + version->Text() + "; its settings file is left as it is";
    } else {
        if (const std::string why = WhyNotUpdated(image, *version); !why.empty())
            return Leaving(shown, why, false);
        // image.Version is present here, because WhyNotUpdated refuses a copy that has none.
        done = shown + ": updated: Veltrand " + image.Version->Text() + " is now " + version->Text() + ", " +
               Width(image.Bits) + "; its settings file is left as it is";
    }
    // The change carries both the bytes read from the copy and the release's bytes.
    FileChange change{name, shown, read.Bytes, {}, bytes, false, {done}};
    // The changelog's words are added only where the version goes up. A replace to an older or
    // equal version, or a copy with no version, gets no words.
    if (image.Version && *image.Version < *version)
        if (const std::string changes = UpdateWords(*image.Version, *version); !changes.empty())
            change.Done.push_back(changes);
    WritePlan plan = PlanChanges(NamesOf(folder), {change}, bits ? Replacing : Updating);
    // Every Replace step's failure text is swapped for one that names a running simulator and ends
    // with the again wording.
    for (PlannedFile& file : plan.Files)
        for (PlanStep& step : file.Steps)
            if (step.What == PlanStep::Action::Replace)
                step.Failed = "it cannot be replaced (if the simulator is running, close the simulator and " +
                              std::string(again) + ")";
    return plan;
}

}  // namespace

WritePlan PlanUpdate(const FolderView& folder, const ReleaseDlls& release, std::string_view dllName,
                     std::string_view again)
{
    return PlanInItsPlace(folder, release, dllName, again, std::nullopt);
}

WritePlan PlanReplace(const FolderView& folder, const ReleaseDlls& release, std::string_view dllName, int bits,
                      std::string_view again)
{
    return PlanInItsPlace(folder, release, dllName, again, bits);
}

WritePlan PlanPluginFix(const FolderView& folder, const FindingFix& fix, const ReleaseDlls& release,
                        std::string_view dllName, const std::optional<std::string>& settingsText,
                        std::string_view again)
{
    const PluginFix* plugin = std::get_if<PluginFix>(&fix.Does);
    // A fix that is not a plug-in fix gives an empty plan.
    if (plugin == nullptr)
        return {};
    if (plugin->What == PluginFix::Kind::Update)
        return PlanUpdate(folder, release, plugin->DllName, again);
    if (plugin->What == PluginFix::Kind::Replace)
        return PlanReplace(folder, release, plugin->DllName, plugin->Bits, again);
    // Any other kind installs, and the caller's DLL name, where one is given, is used in place of
    // the fix's.
    return PlanInstall(folder, release, plugin->Bits, dllName.empty() ? plugin->DllName : dllName, settingsText);
}

std::string UpdateWords(const FileVersion& from, const FileVersion& to)
{
    const std::vector<ChangelogEntry> changes = ChangesBetween(from, to);
    // No changelog entries between the two versions give empty words, which PlanInItsPlace leaves
    // out.
    if (changes.empty())
        return {};
    std::string words = "What changed from " + from.Text() + " to " + to.Text() + ":\n" + ChangesText(changes);
    // Trailing newlines from ChangesText are trimmed, so the words end with their last line of
    // text.
    while (words.ends_with('\n'))
        words.pop_back();
    return words;
}
