// The engine's folders: the vehicle folder and the simulator's, as the page
// lists them and reads their files round by round, with the editors' text
// standing in for the files they hold, checked as veltrand-drive --check
// FOLDER checks them.

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <emscripten/emscripten.h>

#include "engine.h"
#include "page_interface.h"
#include "pe_image.h"
#include "settings_path.h"
#include "vehicle_folder.h"

// The folders the page opened: their listings as the page gives them, the
// bytes it has read of their files so far, and the editor's text, which
// stands in for the file it holds.
namespace {

struct PageFolder {
    bool Open = false;
    FolderView View;  // the listing
    HeldBytes Held;
    std::optional<std::string> Edited;  // the editor's bytes for the file the check reads here
    std::string EditedFrom;             // the file of the listing the editor took them from, which Save renames
};

// The open folders, what the last check still needed of them, and of the
// last complete check: the settings file the editor holds, and the entries
// the check read as it and as the simulator's ATS.ini.
struct OpenFolders {
    std::array<PageFolder, FolderRoleCount> Folders;  // by page::FolderCode
    Wanted Needed;
    std::vector<double> NeededTable;  // Needed as the page reads it: page::WantedField rows
    std::string SettingsName;
    std::optional<size_t> SettingsEntry;
    std::optional<size_t> AtsEntry;
};

OpenFolders opened;

static_assert(static_cast<size_t>(page::FolderCode::Vehicle) == static_cast<size_t>(FolderRole::Vehicle) &&
              static_cast<size_t>(page::FolderCode::Simulator) == static_cast<size_t>(FolderRole::Simulator));

PageFolder& FolderOf(int which) { return opened.Folders.at(static_cast<size_t>(which)); }

// The folder as the check reads it: with the editor's text in place of the
// file it edits (named name). Where the editor took a file that Save renames
// to that name, the edited text stands under the new name in that file's
// place, as Save will leave the folder, rather than beside it, under both
// names: the author knows it by its name on disk until Save renames it.
FolderView ViewOf(size_t which, const std::string& name)
{
    PageFolder& folder = opened.Folders.at(which);
    FolderView view = folder.Held.Over(folder.View);
    if (!folder.Edited || name.empty())
        return view;
    std::optional<size_t> edited = view.Find(name);
    const std::optional<size_t> from = folder.EditedFrom.empty() ? std::nullopt : view.Find(folder.EditedFrom);
    if (!edited && from) {
        edited = from;
        view.ShownAs[name] = view.PathOf(folder.EditedFrom) + " (renamed " + name + " on Save)";
        view.Entries[*edited].Name = name;
    }
    if (!edited) {
        view.Entries.push_back({name, 0, FolderEntry::Type::File});
        edited = view.Entries.size() - 1;
    }
    view.Entries[*edited].Size = folder.Edited->size();
    view.Entries[*edited].What = FolderEntry::Type::File;
    view.Read = [edited, &folder, held = view.Read](size_t entry, uint64_t offset,
                                                    size_t length) -> std::optional<std::string> {
        if (entry == *edited)
            return folder.Edited->substr(static_cast<size_t>(std::min<uint64_t>(offset, folder.Edited->size())),
                                         length);
        return held(entry, offset, length);
    };
    return view;
}

}  // namespace

extern "C" {

// Starts a folder's listing anew (which: a page::FolderCode), under the name
// the author knows it by; with no name, the files were opened loose.
EMSCRIPTEN_KEEPALIVE void veltrand_folder_open(int which, const char* name)
{
    PageFolder& folder = FolderOf(which);
    folder = PageFolder{};
    folder.Open = true;
    folder.View.Shown = name;
    folder.View.Separator = '/';
    if (static_cast<page::FolderCode>(which) == page::FolderCode::Vehicle) {
        opened.SettingsName.clear();
        opened.SettingsEntry.reset();
    }
}

// One entry of a folder's listing: type is a page::EntryCode. A file's size
// is left out (page::SizeLeftOut) where the page would have to ask the
// system for it: the check asks for the sizes it needs.
EMSCRIPTEN_KEEPALIVE void veltrand_folder_entry(int which, const char* name, double size, int type)
{
    const bool folder = static_cast<page::EntryCode>(type) == page::EntryCode::Folder;
    std::optional<uint64_t> known;
    if (folder)
        known = 0;
    else if (size != page::SizeLeftOut)
        known = static_cast<uint64_t>(size);
    FolderOf(which).View.Entries.push_back({name, known, folder ? FolderEntry::Type::Folder : FolderEntry::Type::File});
}

// The size of an entry's file, as a check wanted it.
EMSCRIPTEN_KEEPALIVE void veltrand_folder_size(int which, int entry, double size)
{
    FolderOf(which).Held.GiveSize(static_cast<size_t>(entry), static_cast<uint64_t>(size));
}

// Bytes the page read of an entry's file, as a check wanted them.
EMSCRIPTEN_KEEPALIVE void veltrand_folder_give(int which, int entry, double offset, int length, const char* bytes,
                                               int count)
{
    FolderOf(which).Held.Give(static_cast<size_t>(entry), static_cast<uint64_t>(offset), static_cast<size_t>(length),
                              std::string(bytes, static_cast<size_t>(count)));
}

// The editor's bytes stand in for the file it holds from the folder (which:
// the vehicle's settings file, or the simulator's ATS.ini); a count of
// page::NoEdit gives the folder's own file back.
EMSCRIPTEN_KEEPALIVE void veltrand_folder_edit(int which, const char* bytes, int count)
{
    PageFolder& folder = FolderOf(which);
    folder.Edited = count == page::NoEdit ? std::nullopt
                                          : std::optional<std::string>(std::string(bytes, static_cast<size_t>(count)));
}

// The file of the vehicle folder's listing the editor took its text from,
// where Save renames it to the plug-in's settings file; empty where the
// editor holds the settings file itself.
EMSCRIPTEN_KEEPALIVE void veltrand_folder_edited_from(const char* name)
{
    FolderOf(static_cast<int>(page::FolderCode::Vehicle)).EditedFrom = name;
}

// Checks the vehicle folder as veltrand-drive --check FOLDER does, with the
// simulator's folder where it is open; prints what the program prints and
// answers its exit status, or page::FolderIncomplete when bytes are wanted.
EMSCRIPTEN_KEEPALIVE int veltrand_folder_check(int unit)
{
    constexpr auto Vehicle = static_cast<size_t>(page::FolderCode::Vehicle);
    constexpr auto Simulator = static_cast<size_t>(page::FolderCode::Simulator);
    const FolderView vehicle = ViewOf(Vehicle, opened.SettingsName);
    const std::optional<FolderView> simulator =
        opened.Folders[Simulator].Open ? std::optional(ViewOf(Simulator, std::string(WorkingDirectorySettingsName)))
                                       : std::nullopt;
    const FolderCheck check = CheckVehicleFolder(vehicle, simulator ? &*simulator : nullptr, PageChecker());
    opened.Needed = check.Needed;
    if (check.Result == FolderCheck::Outcome::Incomplete)
        return page::FolderIncomplete;
    const CheckedPlugin* plugin = check.First();
    opened.SettingsName = plugin != nullptr ? plugin->SettingsName : std::string();
    // An entry the editor's text stood in for is none of the listing's.
    const auto listed = [](const std::optional<size_t>& entry, size_t which) {
        return entry && *entry < opened.Folders.at(which).View.Entries.size() ? entry : std::nullopt;
    };
    opened.SettingsEntry = plugin != nullptr ? listed(plugin->SettingsEntry, Vehicle) : std::nullopt;
    opened.AtsEntry = plugin != nullptr ? listed(plugin->AtsEntry, Simulator) : std::nullopt;
    KeepVehicleCheck(check);
    return KeepCheck(check, UnitFrom(unit), vehicle.PathOf(opened.SettingsName));
}

// What the last check needed, as rows of page::WantedField::Count numbers
// each: a folder, an entry, and a range of its bytes, or page::WantsSize as
// the offset where it needs the file's size. Answers where the rows are;
// veltrand_folder_wanted_count says how many.
EMSCRIPTEN_KEEPALIVE const double* veltrand_folder_wanted()
{
    std::vector<double>& table = opened.NeededTable;
    table.clear();
    for (size_t which = 0; which < FolderRoleCount; ++which) {
        for (const size_t entry : opened.Needed.Sizes[which])
            table.insert(table.end(), {static_cast<double>(which), static_cast<double>(entry), page::WantsSize, 0});
        for (const Wanted::Range& range : opened.Needed.Ranges[which])
            table.insert(table.end(), {static_cast<double>(which), static_cast<double>(range.Entry),
                                       static_cast<double>(range.Offset), static_cast<double>(range.Length)});
    }
    return table.data();
}

EMSCRIPTEN_KEEPALIVE int veltrand_folder_wanted_count()
{
    return static_cast<int>(opened.NeededTable.size() / static_cast<size_t>(page::WantedField::Count));
}

// The settings file of the plug-in the last check found, for the editor to
// hold: its name; empty where there was no plug-in.
EMSCRIPTEN_KEEPALIVE const char* veltrand_folder_settings_name() { return opened.SettingsName.c_str(); }

// Its entry in the vehicle folder's listing, for the page to read it whole;
// page::NoEntry where the check read no such file.
EMSCRIPTEN_KEEPALIVE int veltrand_folder_settings_entry()
{
    return opened.SettingsEntry ? static_cast<int>(*opened.SettingsEntry) : page::NoEntry;
}

// The simulator's folder's ATS.ini, for the page to show; page::NoEntry
// where the check read none.
EMSCRIPTEN_KEEPALIVE int veltrand_folder_ats_entry()
{
    return opened.AtsEntry ? static_cast<int>(*opened.AtsEntry) : page::NoEntry;
}

}  // extern "C"
