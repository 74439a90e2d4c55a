/*
 * Builds the write plans that install, update or replace the plug-in DLL in a vehicle folder, and
 * reads a DLL's version from its own bytes. PlanPluginFix sends a PluginFix to PlanInstall,
 * PlanUpdate or PlanReplace; the last two share PlanInItsPlace, which reads the folder's DLL whole
 * through ReadToReplace before it decides. A plan that goes ahead is built by PlanChanges from the
 * folder's current names, the file changes and a verb, while a plan that leaves the folder alone
 * comes from Leaving, with one Left entry saying why. UpdateWords turns the changelog between two
 * versions into an update's extra Done line.
 */
#include "plugin_install.h"

#include <algorithm>
#include <variant>

#include "changelog.h"
#include "names.h"
#include "settings_file.h"
#include "settings_path.h"

namespace {

// Each verb gives a plan's present and past words; Installing's Verb also marks a refused install
// in NotInstalling.
constexpr PlanVerb Installing{"install", "installed"};
constexpr PlanVerb Updating{"update", "updated"};
constexpr PlanVerb Replacing{"replace", "replaced"};

// Windows line ends, used for every line of the settings text EveryOutputOffText builds.
constexpr std::string_view LineEnd = "\r\n";

// The names of all the folder's entries in listing order, handed to PlanChanges with each plan
// that goes ahead.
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
    // The size test needs at least one character before the extension, so ".dll" alone fails;
    // leading or trailing spaces are refused as well as the listed characters.
    return name.size() > DllExtension.size() && profile::NameEndsWith(name, DllExtension) &&
           name.find_first_of("/\\:*?\"<>|") == std::string_view::npos && name.front() != ' ' && name.back() != ' ';
}

// "32-bit"
std::string Width(int bits) { return std::to_string(bits) + "-bit"; }

// A plan that writes nothing; failed marks a failure (the release's DLL missing, a DLL that cannot
// be read) rather than a refusal for cause such as a taken name.
WritePlan Leaving(const std::string& shown, std::string why, bool failed)
{
    WritePlan plan;
    plan.Left.push_back({shown, std::move(why), failed});
    return plan;
}

// The plan of an install that cannot be made, and why.
WritePlan NotInstalling(const std::string& shown, std::string why, bool failed)
{
    WritePlan plan = Leaving(shown, std::move(why), failed);
    // Marks the entry as an install that was refused, not just a file left alone.
    plan.Left.front().Refused = Installing.Verb;
    return plan;
}

}  // namespace

std::optional<FileVersion> VersionOfDll(std::string_view bytes)
{
    // Reads run over the string itself: an offset at or past the end gives an empty string, and
    // substr shortens a read that runs past the end instead of failing.
    const PeImage image = ReadPeImage(bytes.size(), [&](uint64_t offset, size_t length) -> std::optional<std::string> {
        if (offset >= bytes.size())
            return std::string();
        return std::string(bytes.substr(static_cast<size_t>(offset), length));
    });
    // Only a PE image flagged as a DLL gives its version; an executable with a version resource
    // gives nothing.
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
    // A default IndicatorSettings supplies the values of the keys that are not outputs.
    const IndicatorSettings defaults;
    std::string text = "[" + std::string(SettingsSection) + "]" + std::string(LineEnd);
    for (const SettingsKey& key : SettingsKeys) {
        // Every key except HoldingSpeedNotchCount and NotchLag is a panel output set to OutputOff;
        // those two take the default read through the key's pointer to member, giving lines such
        // as "KEY=-1\r\n" under the section header.
        const bool panel = key.Id != SettingKey::HoldingSpeedNotchCount && key.Id != SettingKey::NotchLag;
        const int32_t value = panel ? IndicatorSettings::OutputOff : defaults.*key.Field;
        text += std::string(key.Name) + "=" + std::to_string(value) + std::string(LineEnd);
    }
    return text;
}

WritePlan PlanInstall(const FolderView& folder, const ReleaseDlls& release, int bits, std::string_view dllName,
                      const std::optional<std::string>& settingsText)
{
    // An empty dllName falls back to InstalledDllName.
    const std::string name(dllName.empty() ? InstalledDllName : dllName);
    const std::string shown = folder.PathOf(name);
    if (!IsPlainDllName(name))
        return NotInstalling(shown, "the plug-in needs a plain file name ending in .dll", false);
    // Any entry of that name refuses the install, whether file, folder or other kind, and nothing
    // is overwritten.
    if (folder.Find(name))
        return NotInstalling(
            shown,
            "a file of that name is there already, and is no Veltrand plug-in the check could update; it "
            "is left as it is: remove or rename it first",
            false);
    const std::string& bytes = release.OfWidth(bits);
    const std::optional<FileVersion> version = VersionOfDll(bytes);
    // The release's DLL of that width is missing or gives no version: reported as a failure,
    // unlike the refusals above.
    if (!version)
        return NotInstalling(shown, "the release's " + Width(bits) + " DLL is not at hand", true);
    const std::string settingsName = *SettingsPathFor(name);
    const std::string settingsShown = folder.PathOf(settingsName);
    const std::optional<size_t> settings = folder.Find(settingsName);
    // A settings entry that is a plain file is kept and only the DLL is written; a folder or other
    // non-file entry refuses the whole install.
    if (settings && folder.Entries[*settings].What != FolderEntry::Type::File)
        return NotInstalling(
            settingsShown,
            std::string(folder.Entries[*settings].What == FolderEntry::Type::Folder ? "it is a folder"
                                                                                    : "it is no plain file") +
                ", where the plug-in reads its settings file; nothing was installed: remove or rename it "
                "first",
            false);
    FileChange dll;
    dll.Name = name;
    dll.Shown = shown;
    dll.NewBytes = bytes;
    // The middle line follows what happens to the settings file: kept where one exists, else
    // written from settingsText where given, else with every output off.
    dll.Done = {shown + ": installed: Veltrand " + version->Text() + ", for a " + Width(bits) + " simulator",
                settingsShown + (settings       ? ": kept as it is, beside the plug-in, which reads it"
                                 : settingsText ? ": written, with your settings"
                                                : ": written, with every output off"),
                shown + ": " + LeftToTheAuthor(name)};
    std::vector<FileChange> changes;
    // One file of the plan, all or nothing: the settings file first, so that
    // a run stopped between the two leaves no plug-in without it (the same
    // install again then keeps it and puts the DLL beside it), and where a
    // step of the DLL fails, the settings file's steps are put back too.
    if (!settings) {
        FileChange written;
        written.Name = settingsName;
        written.Shown = settingsShown;
        written.NewBytes = settingsText.value_or(EveryOutputOffText());
        // Ties this write to the DLL's change that follows, so the two succeed or are undone
        // together.
        written.WithNext = true;
        changes.push_back(std::move(written));
    }
    changes.push_back(std::move(dll));
    return PlanChanges(NamesOf(folder), changes, Installing);
}

namespace {

// A DLL of the folder read whole, for a plan that puts the release in its
// place; or the plan that leaves it alone, and why.
struct DllRead {
    // Empty where the DLL could not be read whole.
    std::optional<std::string> Bytes;
    PeImage Image;
    // A plan with Left entries means the DLL is left alone; callers check this before using Bytes
    // or Image.
    WritePlan Left;
};

DllRead ReadToReplace(const FolderView& folder, const std::string& name, const std::string& shown,
                      std::string_view verb, std::string_view again)
{
    const std::optional<size_t> entry = folder.Find(name);
    // The entry vanished or is no longer a plain file since the listing: a failure, so the author
    // checks again.
    if (!entry || folder.Entries[*entry].What != FolderEntry::Type::File)
        return {{}, {}, Leaving(shown, "it is no longer there; check the folder again", true)};
    const FolderEntry& found = folder.Entries[*entry];
    // A link or a file with several names is refused without failure, and verb tells the author to
    // update or replace it in place.
    if (!found.LinksTo.empty() || found.Names > 1)
        return {{},
                {},
                Leaving(shown,
                        "it is a link, or has other names, which other vehicles may use too; " + std::string(verb) +
                            " it where it lies",
                        false)};
    DllRead read{folder.ReadWhole(*entry, MostDllSize), {}, {}};
    if (!read.Bytes) {
        // An empty problem text gets the generic message about a program holding the file.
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
    // Bytes stays set here, but the Left entry makes the caller stop.
    if (read.Image.Bits != 32 && read.Image.Bits != 64)
        read.Left = Leaving(shown, "it is no DLL of a 32-bit or a 64-bit simulator", false);
    return read;
}

// Why an update to version leaves a DLL alone; empty where it updates it.
std::string WhyNotUpdated(const PeImage& image, const FileVersion& version)
{
    // The folder's DLL against the release's version: only Older lets the update go ahead, with an
    // empty reason.
    switch (StandingOf(image.Version, version)) {
    case Standing::Unknown: return "it gives no version, so it is left as it is";
    case Standing::Older: return {};
    case Standing::Same:
        return "it holds Veltrand " + image.Version->Text() + ", the release's own version: nothing to update";
    case Standing::Newer:
        return "it holds Veltrand " + image.Version->Text() + ", newer than " + version.Text() + ": it is kept";
    }
    // Reached only by a Standing outside the four cases, treated as no reason.
    return {};
}

// The plan that puts the release's DLL in the place of a DLL of the folder,
// under its name, the old one kept as its backup: an update (bits: nothing),
// at the DLL's own width and only to a newer version; or, with bits, the
// release's DLL of that width in place of one of the other width, whatever
// their versions.
WritePlan PlanInItsPlace(const FolderView& folder, const ReleaseDlls& release, std::string_view dllName,
                         const PluginPlanWords& words, std::optional<int> bits)
{
    const std::string name(dllName);
    const std::string shown = folder.PathOf(name);
    // The verb only words the link refusal; again ends the read-failure message.
    DllRead read = ReadToReplace(folder, name, shown, bits ? "replace" : "update", words.Again);
    if (!read.Left.Left.empty())
        return std::move(read.Left);
    const PeImage& image = read.Image;
    // A replace targets the width asked for; an update keeps the DLL's own width, so a 64-bit copy
    // gets the release's 64-bit DLL.
    const int width = bits.value_or(image.Bits);
    const std::string& bytes = release.OfWidth(width);
    const std::optional<FileVersion> version = VersionOfDll(bytes);
    if (!version)
        return Leaving(shown, "the release's " + Width(width) + " DLL is not at hand", true);
    std::string done;
    if (bits) {
        // Replacing a DLL with one of its own width is refused; use an update instead.
        if (image.Bits == width)
            return Leaving(shown, "it is the " + Width(width) + " DLL already: nothing to replace", false);
        done = shown + ": replaced: the " + Width(image.Bits) + " DLL" +
               (image.Version ? " (Veltrand " + image.Version->Text() + ")" : std::string()) + " is now the " +
               Width(width) + " Veltrand " + version->Text() + "; its settings file is left as it is";
    } else {
        if (const std::string why = WhyNotUpdated(image, *version); !why.empty())
            return Leaving(shown, why, false);
        done = shown + ": updated: Veltrand " + image.Version->Text() + " is now " + version->Text() + ", " +
               Width(image.Bits) + "; its settings file is left as it is";
    }
    FileChange change;
    change.Name = name;
    change.Shown = shown;
    // The bytes as read, handed to PlanChanges as what the file is expected to hold when the plan
    // runs.
    change.Expected = read.Bytes;
    change.NewBytes = bytes;
    change.Done = {done};
    // Changelog lines are added only when asked for and the release is newer, so a replace also
    // lists them: a 0.9.0 copy replaced by the 1.0.0 DLL of the other width gets them, a newer
    // copy gets none.
    if (words.WhatChanged && StandingOf(image.Version, version) == Standing::Older)
        if (const std::string changes = UpdateWords(*image.Version, *version); !changes.empty())
            change.Done.push_back(changes);
    change.IfNotReplaced = "if the simulator is running, close the simulator and " + std::string(words.Again);
    // Replacing when bits was given, Updating otherwise, so the plan's words match the choice.
    return PlanChanges(NamesOf(folder), {change}, bits ? Replacing : Updating);
}

}  // namespace

WritePlan PlanUpdate(const FolderView& folder, const ReleaseDlls& release, std::string_view dllName,
                     const PluginPlanWords& words)
{
    return PlanInItsPlace(folder, release, dllName, words, std::nullopt);
}

WritePlan PlanReplace(const FolderView& folder, const ReleaseDlls& release, std::string_view dllName, int bits,
                      const PluginPlanWords& words)
{
    return PlanInItsPlace(folder, release, dllName, words, bits);
}

WritePlan PlanPluginFix(const FolderView& folder, const FindingFix& fix, const ReleaseDlls& release,
                        std::string_view dllName, const std::optional<std::string>& settingsText,
                        const PluginPlanWords& words)
{
    const PluginFix* plugin = std::get_if<PluginFix>(&fix.Does);
    // Any fix that is not a PluginFix yields an empty plan.
    if (plugin == nullptr)
        return {};
    if (plugin->What == PluginFix::Kind::Update)
        return PlanUpdate(folder, release, plugin->DllName, words);
    if (plugin->What == PluginFix::Kind::Replace)
        return PlanReplace(folder, release, plugin->DllName, plugin->Bits, words);
    // For an install, a non-empty dllName overrides the fix's name; settingsText goes to
    // PlanInstall unchanged.
    return PlanInstall(folder, release, plugin->Bits, dllName.empty() ? plugin->DllName : dllName, settingsText);
}

std::string UpdateWords(const FileVersion& from, const FileVersion& to)
{
    const std::vector<ChangelogEntry> changes = ChangesBetween(from, to);
    // No entries between the two versions: no text, so the caller adds no line.
    if (changes.empty())
        return {};
    std::string words = "What changed from " + from.Text() + " to " + to.Text() + ":\n" + ChangesText(changes);
    // Trailing newlines from ChangesText are trimmed so the result sits as one Done line with no
    // blank end.
    while (words.ends_with('\n'))
        words.pop_back();
    return words;
}
