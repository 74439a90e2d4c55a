/*
 * Reads a plug-in's settings files for the check and finds the files beside them that look meant
 * to be one. A PluginReader is built over a folder and a module name, which gives the settings
 * file's name. WorkingDirectoryFile and then OwnSettingsFile each read one file and record one
 * source. Checked then looks for look-alikes and stray copies, checks the settings over the files
 * read and hands the plug-in over. Findings and an incomplete flag gather on the reader as it
 * goes: a size or byte range not at hand marks the check incomplete rather than giving a finding.
 */
#include <algorithm>
#include <cstdio>

#include "allow_comments.h"
#include "check_words.h"
#include "finding_words.h"
#include "fixing.h"
#include "names.h"
#include "parts/folder_parts.h"
#include "profile_text.h"
#include "settings_path.h"

using namespace check_words;
namespace words = finding_words;

namespace folder_parts {
namespace {

// A file's size in words: "512 bytes", "2.1 GB".
std::string SizeText(uint64_t bytes)
{
    // Decimal units, 1000 and not 1024. The value is divided until it is below 1000 or the units
    // run out: 2,100,000,000 bytes gives 2,100,000 KB, then 2100 MB, then "2.1 GB". Anything past
    // terabytes stays in TB.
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

// Whether a name looks like the settings file's but is another: one that
// Notepad extended ("Class12.ini.txt", "Class12.ini.ini"), or a copy of it
// named as browsers and Explorer name copies: "Class12 (1).ini" (Chromium),
// "Class12(1).ini" (Firefox), "Class12 - Copy.ini" and "Class12 - Copy
// (2).ini" (Explorer).
bool IsLookAlike(std::string_view name, const std::string& settingsName)
{
    // A name Notepad extended matches whole, in any letter case: for "Class12.ini", that is
    // "Class12.ini.txt" or "Class12.ini.ini".
    if (profile::SameName(name, settingsName + std::string(TextExtension)) ||
        profile::SameName(name, settingsName + std::string(SettingsExtension)))
        return true;
    const std::string_view stem =
        std::string_view(settingsName).substr(0, settingsName.size() - SettingsExtension.size());
    // Only a name longer than the settings name, ending in the same extension and starting with
    // the stem, has something added between the two. The settings name itself therefore never
    // counts as a look-alike.
    if (name.size() <= stem.size() + SettingsExtension.size() || !profile::NameEndsWith(name, SettingsExtension) ||
        !profile::SameName(name.substr(0, stem.size()), stem))
        return false;
    // For "Class12 - Copy (2).ini" the added part is " - Copy (2)". It loses " - Copy" and then
    // its space, leaving "(2)"; Explorer's first copy leaves nothing at all.
    std::string_view added = name.substr(stem.size(), name.size() - stem.size() - SettingsExtension.size());
    constexpr std::string_view ExplorersCopy = " - Copy";
    if (added.size() >= ExplorersCopy.size() && profile::SameName(added.substr(0, ExplorersCopy.size()), ExplorersCopy))
        added.remove_prefix(ExplorersCopy.size());
    if (added.empty())
        return true;
    // One space is allowed before the number, so both "Class12 (1).ini" and "Class12(1).ini" pass.
    // "()" fails because at least one digit is needed.
    if (added.front() == ' ')
        added.remove_prefix(1);
    // "(1)", "(2)", ...
    return added.size() > 2 && added.front() == '(' && added.back() == ')' &&
           added.substr(1, added.size() - 2).find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

// The settings file's name a file stands for: its own, or, for a name that
// Notepad extended ("Veltrand.ini.txt"), the name without the ".txt".
std::string AsSettingsName(const std::string& name)
{
    // Only the settings extension followed by the text extension counts: "Veltrand.ini.txt" gives
    // "Veltrand.ini", while "notes.txt" comes back unchanged.
    const std::string extended = std::string(SettingsExtension) + std::string(TextExtension);
    return profile::NameEndsWith(name, extended) ? name.substr(0, name.size() - TextExtension.size()) : name;
}

// Where SettingsPathFor gives no name, the settings name is the bare settings extension.
// othersRename holds the files another copy of the plug-in would surely be renamed to; LookAlikes
// uses it.
PluginReader::PluginReader(const FolderView& folder, std::string moduleName, std::vector<std::string> othersRename)
    : folder_(folder), othersRename_(std::move(othersRename))
{
    plugin_.Name = std::move(moduleName);
    plugin_.SettingsName = SettingsPathFor(plugin_.Name).value_or(std::string(SettingsExtension));
}

// Lists, in sorted name order, the files that look meant as this plug-in's settings file. A
// look-alike of its name comes first. Otherwise any file whose name after AsSettingsName ends in
// the settings extension is listed, unless IsWorkingDirectoryFile claims it, it is the settings
// file itself, or another DLL of the folder would read it. Backups of the settings file are left
// out.
std::vector<LookAlikeFile> LookAlikeFiles(const FolderView& folder, const std::string& moduleName,
                                          const std::string& settingsName)
{
    std::vector<std::string> names;
    std::vector<std::string> othersSettings;
    for (const FolderEntry& entry : folder.Entries) {
        if (entry.What != FolderEntry::Type::File)
            continue;
        names.push_back(entry.Name);
        if (profile::NameEndsWith(entry.Name, DllExtension) && !profile::SameName(entry.Name, moduleName))
            othersSettings.push_back(SettingsPathFor(entry.Name).value_or(""));
    }
    std::sort(names.begin(), names.end());
    std::vector<LookAlikeFile> files;
    for (const std::string& name : names) {
        const std::optional<std::string> backedUp = BackedUpName(name);
        if (backedUp && profile::SameName(*backedUp, settingsName))
            continue;
        if (IsLookAlike(name, settingsName))
            files.push_back({name, FindingCode::LookAlike});
        else if (const std::string meant = AsSettingsName(name);
                 profile::NameEndsWith(meant, SettingsExtension) && !IsWorkingDirectoryFile(meant) &&
                 !profile::SameName(meant, settingsName) &&
                 std::none_of(othersSettings.begin(), othersSettings.end(),
                              [&](const std::string& theirs) { return profile::SameName(meant, theirs); }))
            files.push_back({name, FindingCode::UnmatchedName});
    }
    return files;
}

namespace {

// Of the look-alikes of a copy whose settings file is missing, the one
// surely meant: one look-alike is surely it; else one settings file beside a
// renamed plug-in; of several, which one was meant is the author's to say.
std::optional<std::string> SureAmong(const std::vector<LookAlikeFile>& files)
{
    const auto count = [&](FindingCode code) {
        return std::count_if(files.begin(), files.end(), [&](const LookAlikeFile& file) { return file.Code == code; });
    };
    // Look-alikes outrank unmatched names. One look-alike beside two unmatched files is sure; two
    // look-alikes, or no look-alike and two unmatched files, give none.
    const FindingCode sure = count(FindingCode::LookAlike) > 0 ? FindingCode::LookAlike : FindingCode::UnmatchedName;
    if (count(sure) != 1)
        return std::nullopt;
    return std::find_if(files.begin(), files.end(), [&](const LookAlikeFile& file) { return file.Code == sure; })->Name;
}

}  // namespace

std::optional<std::string> SureRenameFor(const FolderView& folder, const std::string& moduleName)
{
    const std::string settingsName = SettingsPathFor(moduleName).value_or(std::string(SettingsExtension));
    // A rename is offered only where the settings file is missing. Beside a present one, the same
    // files are stray copies instead.
    if (folder.Find(settingsName))
        return std::nullopt;
    return SureAmong(LookAlikeFiles(folder, moduleName, settingsName));
}

// Reads a settings file whole and gives its shown path, with bytes only where every byte was read.
// A missing entry gives neither bytes nor a finding. A folder or other entry, a file over
// MostSettingsFileSize, or a short read gives a finding. A size or read not at hand yet only marks
// the reader incomplete.
CheckedFile PluginReader::SettingsFile(const FolderView& folder, std::optional<size_t> entry, const std::string& shown)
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
    // Fewer bytes than the size promised means a read failed partway; ProblemReading says why.
    if (bytes->size() != *size) {
        findings_.push_back(
            FileFinding(FindingCode::Unreadable, shown, words::Unreadable(folder.ProblemReading(*entry))));
        return {shown, std::nullopt, std::nullopt};
    }
    return {shown, std::move(bytes), folder.System ? folder.System(*entry) : std::nullopt};
}

// With no folder given, ATS.ini is recorded as not given and no file is read, so files_ gets no
// entry for it.
void PluginReader::WorkingDirectoryFile(const FolderView* folder, SettingsSource::Place where)
{
    const std::string atsName(WorkingDirectorySettingsName);
    if (folder == nullptr) {
        plugin_.Sources.push_back({SettingsSource::Place::NotGiven, atsName, SettingsSource::State::Missing});
        return;
    }
    const std::optional<size_t> ats = folder->Find(atsName);
    // A name the author knows the file by wins. Otherwise the simulator's file is shown by its
    // path, in the listing's letter case where it is found.
    const auto known = folder->ShownAs.find(atsName);
    // The folder the check started in is the author's current one: its
    // file is named plainly, "ATS.ini".
    const std::string shown = known != folder->ShownAs.end() ? known->second
                              : where == SettingsSource::Place::WorkingDirectory
                                  ? atsName
                                  : folder->PathOf(ats ? folder->Entries[*ats].Name : atsName);
    Read(*folder, ats, shown, where);
    // The entry is kept only for the simulator's ATS.ini, and only once its bytes were read.
    if (files_.back().Bytes && where == SettingsSource::Place::SimulatorFolder)
        plugin_.AtsEntry = ats;
}

// Called after WorkingDirectoryFile, so that Sources keep the order the plug-in reads its files
// in.
void PluginReader::OwnSettingsFile()
{
    const std::optional<size_t> entry = folder_.Find(plugin_.SettingsName);
    // Named as it is listed, whatever the letter case: the file the check
    // read is the file a fix opens.
    Read(folder_, entry, folder_.PathOf(entry ? folder_.Entries[*entry].Name : plugin_.SettingsName),
         SettingsSource::Place::BesideThePlugin);
    // ownFile_ is set only for a file whose bytes were read, which Checked relies on before it
    // looks at them.
    if (files_.back().Bytes) {
        plugin_.SettingsEntry = entry;
        ownFile_ = files_.size() - 1;
    }
}

// Notes the backups of the settings file, then each look-alike. Beside a present settings file,
// each one is a stray compared with that file. Where the settings file is missing, each gets a
// finding, and only the file SureAmong picks carries the rename.
void PluginReader::LookAlikes()
{
    const std::string& settingsName = plugin_.SettingsName;
    const bool present = folder_.Find(settingsName).has_value();
    std::vector<std::string> names;
    for (const FolderEntry& entry : folder_.Entries)
        if (entry.What == FolderEntry::Type::File)
            names.push_back(entry.Name);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        if (const std::optional<std::string> backedUp = BackedUpName(name);
            backedUp && profile::SameName(*backedUp, settingsName))
            plugin_.Backups.push_back(folder_.PathOf(name));
    const std::vector<LookAlikeFile> files = LookAlikeFiles(folder_, plugin_.Name, settingsName);
    const std::optional<std::string> sure = present ? std::nullopt : SureAmong(files);
    for (const LookAlikeFile& file : files) {
        if (present) {
            findings_.push_back(Stray(file.Code, file.Name, names));
            continue;
        }
        Finding finding =
            FileFinding(file.Code, folder_.PathOf(file.Name),
                        file.Code == FindingCode::LookAlike ? words::LookAlike(settingsName)
                                                            : words::UnmatchedName(plugin_.Name, settingsName));
        if (sure == file.Name) {
            FindingFix rename{words::RenameIt(settingsName), RenameFix{settingsName}};
            // Where another copy of the plug-in would surely take the same file, the rename is a
            // choice for each copy, not a sure fix.
            if (std::find(othersRename_.begin(), othersRename_.end(), file.Name) != othersRename_.end())
                finding.Choices.push_back(std::move(rename));
            else
                finding.Fix = std::move(rename);
        }
        findings_.push_back(std::move(finding));
    }
}

// Compares a stray copy with the settings file key by key and offers to keep it aside under a free
// backup name. Unless both files are read whole, only the plain finding is given.
Finding PluginReader::Stray(FindingCode code, const std::string& name, const std::vector<std::string>& names)
{
    const std::string& settingsName = plugin_.SettingsName;
    const std::string shown = folder_.PathOf(name);
    const std::optional<std::string> stray = WholeBytes(name);
    const std::optional<std::string> own = WholeBytes(settingsName);
    const std::string besideIt = code == FindingCode::LookAlike ? words::LookAlikeBesideIt(settingsName)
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
    // A stray that sets nothing differently is an idle copy. The finding then becomes StrayCopy,
    // whatever code the look-alike had.
    Finding finding = its.empty() ? FileFinding(FindingCode::StrayCopy, shown, words::StrayCopy(settingsName))
                                  : FileFinding(code, shown, words::StrayValues(besideIt, its, settingsName, read));
    // The backup name must not clash, in any letter case, with any file in the listing.
    const std::string backup = BackupName(settingsName, [&](std::string_view candidate) {
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string& taken) { return profile::SameName(taken, candidate); });
    });
    finding.Choices.push_back({words::KeepAside(backup), RenameFix{backup}});
    return finding;
}

// Gives a file's bytes whole, or nothing. Unlike SettingsFile it makes no finding, and it marks
// the reader incomplete only where a size or the bytes are not at hand, not for a file too large
// or a short read.
std::optional<std::string> PluginReader::WholeBytes(const std::string& name)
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

// Runs the look-alike search and the settings check over every file read. The plug-in is moved
// out, so this is called once, after both reads.
CheckedPlugin PluginReader::Checked()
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

// Reads one file and records its source state. Read means bytes came back; NotReadable means the
// entry exists but gave none (not a file, too large, short, or not at hand yet); Missing means
// there is no entry.
void PluginReader::Read(const FolderView& folder, std::optional<size_t> entry, const std::string& shown,
                        SettingsSource::Place where)
{
    files_.push_back(SettingsFile(folder, entry, shown));
    const SettingsSource::State state = files_.back().Bytes ? SettingsSource::State::Read
                                        : entry             ? SettingsSource::State::NotReadable
                                                            : SettingsSource::State::Missing;
    plugin_.Sources.push_back({where, shown, state});
}

}  // namespace folder_parts

std::vector<std::string> DownloadCopyNames(std::string_view name)
{
    // With no dot, rfind gives npos and the cut falls at the end: "README" gives "README (1)" and
    // "README(1)". With several dots the last one splits, so "a.b.ini" gives "a.b (1).ini".
    const size_t dot = std::min(name.rfind('.'), name.size());
    const std::string stem(name.substr(0, dot));
    const std::string extension(name.substr(dot));
    return {stem + " (1)" + extension, stem + "(1)" + extension};
}
