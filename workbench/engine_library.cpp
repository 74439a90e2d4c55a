// The engine's library: a folder that holds many vehicles, which the page
// walks folder by folder, several at a time. Each folder it lists is checked
// as veltrand-drive --check FOLDER checks a vehicle folder, reading only what
// the check asks for (the headers of its DLLs, the settings files the
// plug-in reads); each copy of Veltrand found is a row of the library's
// table, with what the page offers for it.

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <emscripten/emscripten.h>

#include "check_report.h"
#include "engine.h"
#include "library_check.h"
#include "page_interface.h"
#include "vehicle_folder.h"

namespace {

// A folder of the library as the page listed it, by the number the page
// gave it: what the check was given of it, what it still wants, and the
// rows of its copies of the plug-in once it is complete.
struct LibraryFolder {
    FolderView View;
    HeldBytes Held;
    Wanted Needed;
    std::vector<double> NeededTable;  // Needed as the page reads it: page::WantedField rows
    std::string Rows;
};

std::map<int, LibraryFolder> folders;

// A copy of the plug-in as the library's table shows it: the check's line
// of it (library_check.h), and what the page offers: "update" where an
// update awaits, "kept" where it is newer than the release, which is never
// put in its place, else "none".
std::string RowJson(const LibraryLine& line, const Checker& checker)
{
    const bool newer = line.Version && checker.Release && *checker.Release < *line.Version;
    const std::string offer = line.Older && checker.Release ? "update" : newer ? "kept" : "none";
    const std::string release = checker.Release ? checker.Release->Text() : std::string();
    const std::string said = offer == "update" ? "an update to " + release + " awaits"
                             : offer == "kept" ? "newer than this page's " + release + ": kept as it is"
                                               : std::string();
    return "{\"path\":" + Json(line.Path) + ",\"dll\":" + Json(line.DllName) +
           ",\"bits\":" + std::to_string(line.Bits) +
           ",\"version\":" + Json(line.Version ? line.Version->Text() : std::string()) +
           ",\"verdict\":" + Json(line.Problem.empty() ? line.Verdict : "not checked: " + line.Problem) +
           ",\"problems\":" + std::to_string(line.Problems) + ",\"offer\":" + Json(offer) +
           ",\"offerSaid\":" + Json(said) + ",\"line\":" + Json(LibraryLineText(line, checker)) + "}";
}

}  // namespace

extern "C" {

// A folder of the library, numbered by the page (id), at its path below the
// library (as the author would write it, '/' between folders), with its
// files' and its subfolders' names, one a line. The sizes are left out: the
// check asks for those it needs.
EMSCRIPTEN_KEEPALIVE void veltrand_library_folder(int id, const char* path, const char* files, const char* subfolders)
{
    LibraryFolder& folder = folders[id] = LibraryFolder{};
    folder.View.Shown = path;
    folder.View.Separator = '/';
    for (std::string& name : NamesIn(files))
        folder.View.Entries.push_back({std::move(name), std::nullopt, FolderEntry::Type::File});
    for (std::string& name : NamesIn(subfolders))
        folder.View.Entries.push_back({std::move(name), 0, FolderEntry::Type::Folder});
}

// The size of an entry's file, and bytes the page read of it, as the check
// wanted them; entries are numbered files first, then subfolders, each in
// the order given.
EMSCRIPTEN_KEEPALIVE void veltrand_library_size(int id, int entry, double size)
{
    folders.at(id).Held.GiveSize(static_cast<size_t>(entry), static_cast<uint64_t>(size));
}

EMSCRIPTEN_KEEPALIVE void veltrand_library_give(int id, int entry, double offset, int length, const char* bytes,
                                                int count)
{
    folders.at(id).Held.Give(static_cast<size_t>(entry), static_cast<uint64_t>(offset), static_cast<size_t>(length),
                             std::string(bytes, static_cast<size_t>(count)));
}

// Checks a folder of the library: answers page::FolderIncomplete where it
// wants bytes (veltrand_library_wanted), page::NoRow where it holds no copy
// of the plug-in, else the check's exit status, with its rows
// (veltrand_library_rows).
EMSCRIPTEN_KEEPALIVE int veltrand_library_check(int id)
{
    LibraryFolder& folder = folders.at(id);
    const Checker checker = PageChecker();
    const FolderCheck check = CheckVehicleFolder(folder.Held.Over(folder.View), nullptr, checker);
    folder.Needed = check.Needed;
    if (check.Result == FolderCheck::Outcome::Incomplete)
        return page::FolderIncomplete;
    if (check.Plugins.empty())
        return page::NoRow;
    std::vector<std::string> rows;
    for (const LibraryLine& line : LibraryLinesOf(check))
        rows.push_back(RowJson(line, checker));
    folder.Rows = JsonList(rows);
    return StatusOf(check);
}

// What the last check of a folder wanted, as rows of page::WantedField::Count
// numbers, as veltrand_folder_wanted gives them; veltrand_library_wanted_count
// says how many.
EMSCRIPTEN_KEEPALIVE const double* veltrand_library_wanted(int id)
{
    LibraryFolder& folder = folders.at(id);
    std::vector<double>& table = folder.NeededTable;
    table.clear();
    constexpr auto Vehicle = static_cast<size_t>(FolderRole::Vehicle);
    for (const size_t entry : folder.Needed.Sizes[Vehicle])
        table.insert(table.end(), {0, static_cast<double>(entry), page::WantsSize, 0});
    for (const Wanted::Range& range : folder.Needed.Ranges[Vehicle])
        table.insert(table.end(), {0, static_cast<double>(range.Entry), static_cast<double>(range.Offset),
                                   static_cast<double>(range.Length)});
    return table.data();
}

EMSCRIPTEN_KEEPALIVE int veltrand_library_wanted_count(int id)
{
    return static_cast<int>(folders.at(id).NeededTable.size() / static_cast<size_t>(page::WantedField::Count));
}

// The rows of a folder's complete check, as a JSON list (RowsOf).
EMSCRIPTEN_KEEPALIVE const char* veltrand_library_rows(int id) { return folders.at(id).Rows.c_str(); }

// The row of a folder the page could not list (path: as for
// veltrand_library_folder; problem: why, in the author's words), as a JSON
// list, as veltrand_library_rows gives them.
EMSCRIPTEN_KEEPALIVE const char* veltrand_library_unwalked(const char* path, const char* problem)
{
    static std::string json;
    json = JsonList({RowJson(UnwalkedFolder(path, problem), PageChecker())});
    return json.c_str();
}

// Forgets a folder the page is done with.
EMSCRIPTEN_KEEPALIVE void veltrand_library_done(int id) { folders.erase(id); }

}  // extern "C"

std::vector<std::string> NamesIn(std::string_view text)
{
    std::vector<std::string> names;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        names.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return names;
}
