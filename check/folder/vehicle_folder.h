#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "pe_image.h"
#include "settings_check.h"

// The check of a vehicle folder, as the program and the workbench page both
// make it: the plug-in found by what its DLL says of itself, never by its
// name, then its settings checked as the plug-in will read them. It needs no
// operating system: it is given a listing of the folder and a way to read
// the bytes it asks for, which the program takes from the disk and the page
// from the browser's files. It reads only what it needs: the headers, export
// table and version resource of each DLL, and the settings files the
// plug-in reads. The check decides; check_report.h writes what it found.

// One entry of a folder. A listing may leave a file's size out where
// learning it costs (a browser asks the system for each); the check then
// asks for the sizes it needs.
struct FolderEntry {
    enum class Type { File, Folder, Other };
    std::string Name;
    std::optional<uint64_t> Size;
    Type What = Type::File;
    // Where the entry is a symbolic link (a listing that can tell): the file
    // it leads to, as the author would name it, and its path from the folder
    // ("settings/Class12.ini"; "../Shared/Class12.ini" outside it).
    std::string LinksTo{};
    std::optional<std::string> LinkPath{};
    uint64_t Names = 1;  // the names the file has (hard links), where the listing can tell
};

// Up to length bytes of an entry's file from offset, or nothing when they
// are not at hand yet.
using ReadEntry = std::function<std::optional<std::string>(size_t entry, uint64_t offset, size_t length)>;

// An entry's size, where the listing left it out; nothing when it is not at
// hand yet.
using SizeOfEntry = std::function<std::optional<uint64_t>(size_t entry)>;

// What the system's own profile functions read in an entry's file, where
// they answer (the program on Windows); nothing elsewhere.
using ReadAsTheSystem = std::function<std::optional<SystemReading>(size_t entry)>;

// A folder as the check sees it.
struct FolderView {
    std::string Shown;     // the folder as the author named it, "C:\Trains\Class 12", or empty for the current one
    char Separator = '/';  // between the folder and a name, as the author's system writes it
    std::vector<FolderEntry> Entries;
    ReadEntry Read;
    SizeOfEntry AskSize;     // may be empty where the listing gives every size
    ReadAsTheSystem System;  // may be empty
    // Why the folder could not be listed whole, where a reader that lists
    // it could tell; a check then says that, not what the names listed hold.
    std::string Unlisted{};
    // Why a read of an entry's file failed (the disk or the system refused
    // it, which is not the file's end), where one did; empty where none did.
    // May be empty where the reader cannot tell.
    std::function<std::string(size_t entry)> WhyUnreadable;
    // Files the author knows by another name than their path, by their name
    // in the listing: the workbench's settings, which the author opened
    // under a name of their own or typed into an editor.
    std::map<std::string, std::string, std::less<>> ShownAs;

    // An entry's size, from the listing or asked for.
    std::optional<uint64_t> SizeOf(size_t entry) const;
    // Why an entry's file could not be read (WhyUnreadable), or empty.
    std::string ProblemReading(size_t entry) const;
    // An entry's file whole, where it holds no more than most bytes and
    // every one of them could be read; nothing otherwise.
    std::optional<std::string> ReadWhole(size_t entry, uint64_t most) const;

    // An entry's path as the author would write it, or the name the author
    // knows it by (ShownAs).
    std::string PathOf(std::string_view name) const;
    // The entry of that name, in any letter case, as Windows matches names.
    std::optional<size_t> Find(std::string_view name) const;
};

// The two folders of a check: the vehicle's, and the simulator's, where the
// plug-in finds ATS.ini.
enum class FolderRole : size_t { Vehicle, Simulator };
constexpr size_t FolderRoleCount = 2;

// What a check still needs before it can finish: of each folder, the sizes
// and the byte ranges that were not at hand. A round reader fetches them and
// the check runs again; every round asks only for what the rounds before
// did not give.
struct Wanted {
    struct Range {
        size_t Entry;
        uint64_t Offset;
        size_t Length;
    };
    std::array<std::vector<size_t>, FolderRoleCount> Sizes;
    std::array<std::vector<Range>, FolderRoleCount> Ranges;

    bool Empty() const;
};

// The sizes and bytes of a folder's files given so far, round by round; a
// view of the folder answers from them.
class HeldBytes {
public:
    void GiveSize(size_t entry, uint64_t size) { sizes_[entry] = size; }
    void Give(size_t entry, uint64_t offset, size_t length, std::string bytes);
    // The listing, read from what is held.
    FolderView Over(FolderView listing) const;

private:
    std::map<size_t, uint64_t> sizes_;
    std::map<std::tuple<size_t, uint64_t, size_t>, std::string> bytes_;
};

// A settings file the plug-in reads, as the check met it.
struct SettingsSource {
    enum class Place {
        WorkingDirectory,  // ATS.ini of the folder the check started in, beside a module checked there
        SimulatorFolder,   // ATS.ini of the simulator's folder
        NotGiven,          // ATS.ini, from a simulator's folder that was not given
        BesideThePlugin,   // the plug-in's own settings file
        Alone,             // a settings file checked alone, over the defaults
    };
    enum class State { Read, NotReadable, Missing };
    Place Where;
    std::string Path;
    State Found;
};

// A DLL of the folder, for what it says of itself.
struct DllFound {
    std::string Name;
    PeImage Image;
    bool IsPlugin = false;  // it exports every entry point of the host's convention
    // Why its bytes could not be read, where a read of them failed: then
    // Image says nothing of it, and it may be the plug-in.
    std::string Unreadable{};
};

// One plug-in checked: the DLL, the settings files it reads, and the check
// of its settings (whose findings come first from the folder, then file by
// file).
struct CheckedPlugin {
    std::string Name;                     // the module's name; empty for a settings file checked alone
    std::optional<PeImage> Image;         // what the DLL says of itself, where a folder's check read it
    std::vector<SettingsSource> Sources;  // in the order the plug-in reads them
    SettingsCheck Settings;
    std::string SettingsName;             // its own settings file's name
    std::optional<size_t> SettingsEntry;  // that file's entry, where the check read it
    std::optional<size_t> AtsEntry;       // ATS.ini's entry in the simulator's folder, where read
    std::vector<std::string> Backups;     // the backups a fix kept of its settings file, as shown
};

// What the check says of itself to authors: "this workbench", "this
// veltrand-drive", and the version it comes with.
// Where it has the release's DLLs at hand (the program in its package, the
// page always), Release is the version their version resource gives: a
// folder without the plug-in is then offered an install of it, and a folder
// with an older one an update to it (plugin_install.h); nothing: no such fix
// is offered.
struct Checker {
    std::string Name;
    FileVersion Version;
    std::optional<FileVersion> Release{};
};

// The outcome of a check, of a folder, a module or a settings file alone.
struct FolderCheck {
    enum class Outcome {
        Incomplete,  // some bytes were not at hand: read Needed and check again
        NoProblems,
        Problems,
        NothingToCheck,  // no plug-in in the folder
    };
    Outcome Result = Outcome::NothingToCheck;
    std::string Here;  // the folder checked, as the report names it; empty for a module's or a lone file's check
    Checker By;
    std::vector<DllFound> Dlls;          // the folder's DLLs, in name order
    std::vector<Finding> DllFindings;    // DLLs no simulator can load
    std::vector<CheckedPlugin> Plugins;  // each Veltrand plug-in found
    Wanted Needed;                       // Incomplete: what to read

    // Every finding, in the order the report gives them.
    std::vector<Finding> Findings() const;
    // The DLLs that could not be read: any of them may be a plug-in, so a
    // folder with one is never taken for a folder without the plug-in.
    std::vector<const DllFound*> UnreadableDlls() const;
    // The plug-in whose settings the page edits: the first.
    const CheckedPlugin* First() const { return Plugins.empty() ? nullptr : &Plugins.front(); }
    // Whether it is the check of a settings file alone, named as the author gave it.
    bool OfALoneFile() const { return Plugins.size() == 1 && Plugins.front().Name.empty(); }
};

// The names a browser gives a download of the file name where that name is
// taken in the Downloads folder, as the check knows them for look-alikes:
// "Class12 (1).ini" (Chromium), "Class12(1).ini" (Firefox).
std::vector<std::string> DownloadCopyNames(std::string_view name);

// Checks a vehicle folder: every DLL in it for what it is, and for each
// Veltrand plug-in its settings files, "ATS.ini" from the simulator's folder
// where that is given, the look-alikes beside it, the values and the
// warnings.
// A DLL that cannot be read gets an unreadable-dll finding, never a
// judgement of what it holds. A folder without the plug-in gets a no-plugin
// finding (its path the folder, among DllFindings), unless a DLL in it could
// not be read, and, where checker.Release is given, the
// choice of installing the release for a 32-bit or a 64-bit simulator; a
// plug-in older than checker.Version gets an older-plugin finding (its path
// the DLL, first of the plug-in's findings) and, where checker.Release is
// newer than it, the sure fix of updating it (plugin_install.h), unless a
// sure fix of its width already puts the release in its place.
FolderCheck CheckVehicleFolder(const FolderView& vehicle, const FolderView* simulator, const Checker& checker);

// Checks one module file in a folder, taken for the plug-in whatever it is
// (the program's check of a DLL named on its command line): its settings
// files, the working directory's "ATS.ini" from workingDirectory, the
// look-alikes, the values and the warnings.
FolderCheck CheckModuleInFolder(const FolderView& folder, size_t module, const FolderView& workingDirectory);

// Checks a settings file alone, over the defaults: its bytes, or why they
// cannot be read.
FolderCheck CheckSettingsFileAlone(const CheckedFile& file, const std::string& whyUnreadable);
