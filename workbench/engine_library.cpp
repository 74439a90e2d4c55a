// The engine's library: a folder that holds many vehicles, walked by the
// one walk of a library (library_walk.h), which the page carries out: it
// lists the folders the walk asks for, several at a time, and gives each
// vehicle folder's bytes as its check asks for them (the headers of its
// DLLs, the settings files the plug-in reads). Each line of the walk is a
// row of the library's table, with its state and what the page offers.

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <emscripten/emscripten.h>

#include "check_report.h"
#include "engine.h"
#include "json_writer.h"
#include "library_check.h"
#include "library_walk.h"
#include "page_interface.h"
#include "vehicle_folder.h"

namespace {

// A folder of the library the walk asked the page to check, by the walk's
// number: what the check was given of it, and what it still wants.
struct LibraryFolder {
    FolderView View;
    HeldBytes Held;
    Wanted Needed;
    std::vector<double> NeededTable;  // Needed as the page reads it: page::WantedField rows
};

std::optional<LibraryWalk> walk;
std::map<int, LibraryFolder> folders;
std::string answer;  // the last JSON answered

// What the page offers for a line, and its state, which the row's colour
// shows: an update where one awaits, an install where the plug-in is not
// there; "kept" where the copy is newer than the release, which is never
// put in its place.
struct RowState {
    std::string_view Offer;
    std::string_view State;
    std::string Said;
};

RowState StateOf(const LibraryLine& line, const Checker& checker)
{
    const std::string release = checker.Release ? checker.Release->Text() : std::string();
    switch (line.What) {
    case LibraryLine::Kind::NotInstalled: return {"install", "bare", {}};
    case LibraryLine::Kind::NotWalked: return {"none", "unwalked", {}};
    case LibraryLine::Kind::MaybeCopy: return {"none", "unreadable", {}};
    case LibraryLine::Kind::Link: return {"none", "link", {}};
    case LibraryLine::Kind::Copy: break;
    }
    const std::string_view state = line.NeedsWork() ? "problems" : "clean";
    switch (line.Against) {
    case Standing::Older: return {"update", line.NeedsWork() ? state : "older", "an update to " + release + " awaits"};
    case Standing::Newer: return {"kept", state, "newer than this page's " + release + ": kept as it is"};
    case Standing::Same:
    case Standing::Unknown: break;
    }
    return {"none", state, {}};
}

JsonValue RowJson(const LibraryLine& line, const Checker& checker)
{
    const RowState state = StateOf(line, checker);
    std::string verdict = line.Verdict;
    if (line.What == LibraryLine::Kind::NotWalked)
        verdict = line.Problem;
    else if (line.What == LibraryLine::Kind::Link)
        verdict = "a link to " + line.LinksTo + ", checked there";
    return JsonValue::Members{{"folder", json::Number(line.Folder)},
                              {"path", json::Text(line.Path)},
                              {"dll", json::Text(line.DllName)},
                              {"bits", json::Number(line.Bits)},
                              {"version", json::Text(line.Version ? line.Version->Text() : std::string())},
                              {"verdict", json::Text(verdict)},
                              {"problems", json::Number(line.Problems)},
                              {"state", json::Text(state.State)},
                              {"offer", json::Text(state.Offer)},
                              {"offerSaid", json::Text(state.Said)},
                              {"line", json::Text(LibraryLineText(line, checker))}};
}

// The walk's folders as the page takes them: a JSON list of {id, parent,
// index, path}, parent -1 for the library's own folder.
JsonValue WaitingJson(const std::vector<LibraryWalk::Folder>& waiting)
{
    JsonValue::Items items;
    items.reserve(waiting.size());
    for (const LibraryWalk::Folder& folder : waiting)
        items.push_back(JsonValue::Members{{"id", json::Number(folder.Id)},
                                           {"parent", folder.Parent ? json::Number(*folder.Parent) : json::Number(-1)},
                                           {"index", json::Number(folder.Index)},
                                           {"path", json::Text(folder.Shown)}});
    return items;
}

// A folder's listing, as the check sees it, where the walk asks for its
// check.
void StartCheck(int id, const std::string& path, const std::vector<std::string>& files,
                const std::vector<std::string>& subfolders)
{
    LibraryFolder& folder = folders[id] = LibraryFolder{};
    folder.View.Shown = path;
    folder.View.Separator = '/';
    for (const std::string& name : files)
        folder.View.Entries.push_back({name, std::nullopt, FolderEntry::Type::File});
    for (const std::string& name : subfolders)
        folder.View.Entries.push_back({name, 0, FolderEntry::Type::Folder});
}

}  // namespace

extern "C" {

// Starts the walk of a library, its folder named root; forgets any walk
// before it.
EMSCRIPTEN_KEEPALIVE void veltrand_library_start(const char* root)
{
    walk.emplace(root, '/', std::string(), PageChecker());
    folders.clear();
}

// The folders the walk wants listed now, each once, as a JSON list of
// {id, parent, index, path}: the index-th subfolder of the listing given for
// parent (-1: the library's own folder).
EMSCRIPTEN_KEEPALIVE const char* veltrand_library_waiting()
{
    answer = CompactJson(WaitingJson(walk->TakeWaiting()));
    return answer.c_str();
}

// A folder's listing: its files' and its subfolders' names, one a line.
// Answers 1 where the walk checks it as a vehicle folder: the page then
// gives what veltrand_library_check asks for; else 0.
EMSCRIPTEN_KEEPALIVE int veltrand_library_listed(int id, const char* path, const char* files, const char* subfolders)
{
    const std::vector<std::string> fileNames = NamesIn(files);
    const std::vector<std::string> folderNames = NamesIn(subfolders);
    std::vector<LibraryWalk::Subfolder> below;
    below.reserve(folderNames.size());
    for (const std::string& name : folderNames)
        below.push_back({name});
    if (!walk->Listed(static_cast<size_t>(id), fileNames, below))
        return 0;
    StartCheck(id, path, fileNames, folderNames);
    return 1;
}

// A folder listed again, after the page changed it (a save, an install or an
// update): answers as veltrand_library_listed does.
EMSCRIPTEN_KEEPALIVE int veltrand_library_relisted(int id, const char* path, const char* files, const char* subfolders)
{
    const std::vector<std::string> fileNames = NamesIn(files);
    if (!walk->Relisted(static_cast<size_t>(id), fileNames))
        return 0;
    StartCheck(id, path, fileNames, NamesIn(subfolders));
    return 1;
}

// A folder the page could not list, or whose files it could not read: why,
// in the author's words.
EMSCRIPTEN_KEEPALIVE void veltrand_library_not_listed(int id, const char* problem)
{
    folders.erase(id);
    walk->NotListed(static_cast<size_t>(id), problem);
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

// Checks a folder the walk asked to be checked: answers
// page::FolderIncomplete where it wants bytes (veltrand_library_wanted),
// else the check's exit status, the walk then holding its lines.
EMSCRIPTEN_KEEPALIVE int veltrand_library_check(int id)
{
    LibraryFolder& folder = folders.at(id);
    const FolderCheck check = CheckVehicleFolder(folder.Held.Over(folder.View), nullptr, walk->By());
    folder.Needed = check.Needed;
    if (check.Result == FolderCheck::Outcome::Incomplete)
        return page::FolderIncomplete;
    walk->Checked(static_cast<size_t>(id), check);
    folders.erase(id);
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

// The library as the walk has it now: {rows, summary, status, done}, each
// row a line of the walk (library_check.h) with what the page offers for it
// and its state; the summary and the exit status as the program gives them.
EMSCRIPTEN_KEEPALIVE const char* veltrand_library_rows()
{
    const std::vector<LibraryLine> lines = walk->Lines();
    JsonValue::Items rows;
    rows.reserve(lines.size());
    for (const LibraryLine& line : lines)
        rows.push_back(RowJson(line, walk->By()));
    answer = CompactJson(JsonValue::Members{{"rows", std::move(rows)},
                                            {"summary", json::Text(LibrarySummary(lines, walk->By()))},
                                            {"status", json::Number(LibraryStatus(lines))},
                                            {"done", json::Truth(walk->Done())}});
    return answer.c_str();
}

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
