#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host_time.h"
#include "pe_image.h"
#include "settings_check.h"

// The check of a vehicle folder, as the program and the workbench page both
// make it: the plug-in found by what its DLL says of itself, never by its
// name, then its settings checked as the plug-in will read them. It needs no
// operating system: it is given a listing of the folder and a way to read
// the bytes it asks for, which the program takes from the disk and the page
// from the browser's files. It reads only what it needs: the headers, export
// table and version resource of each DLL, and the settings files the
// plug-in reads.

// One entry of a folder. A listing may leave a file's size out where
// learning it costs (a browser asks the system for each); the check then
// asks for the sizes it needs.
struct FolderEntry {
    enum class Type { File, Folder, Other };
    std::string Name;
    std::optional<uint64_t> Size;
    Type What = Type::File;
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
    SizeOfEntry Size;        // may be empty where the listing gives every size
    ReadAsTheSystem System;  // may be empty

    // An entry's size, from the listing or asked for.
    std::optional<uint64_t> SizeOf(size_t entry) const;

    // An entry's path as the author would write it.
    std::string PathOf(std::string_view name) const;
    // The entry of that name, in any letter case, as Windows matches names.
    std::optional<size_t> Find(std::string_view name) const;
};

// What a DLL in the folder turned out to be.
struct FoundModule {
    size_t Entry = 0;
    PeImage Image;
    bool IsPlugin = false;    // it exports every entry point of the host's convention
    bool IsVeltrand = false;  // a plug-in whose version resource names Veltrand
};

// The outcome of a check. The report is what the program prints, line by
// line; findings also name their lines, for an editor to mark.
struct FolderCheck {
    enum class Outcome {
        Incomplete,  // some bytes were not at hand: read Wanted and check again
        NoProblems,
        Problems,
        NothingToCheck,  // no plug-in in the folder
    };
    Outcome Result = Outcome::NothingToCheck;
    std::string Report;
    std::vector<Finding> Findings;
    // The settings file of the plug-in checked (the first one, where the
    // folder holds several): its name, and its entry where the check read
    // it; and the entry of the simulator's folder's ATS.ini, where read.
    std::string SettingsName;
    std::optional<size_t> SettingsEntry;
    std::optional<size_t> WorkingDirectoryEntry;
};

// What the check says of itself to authors: "this workbench", "this
// veltrand-drive", and the version it comes with.
struct Checker {
    std::string Name;
    FileVersion Version;
};

// Checks a vehicle folder: every DLL in it for what it is, and for each
// Veltrand plug-in its settings files, "ATS.ini" from the simulator's folder
// where that is given, the look-alikes beside it, the values, the warnings
// and the verdict.
FolderCheck CheckVehicleFolder(const FolderView& vehicle, const FolderView* simulator, TimeUnit unit,
                               const Checker& checker);

// Checks one module file in a folder, taken for the plug-in whatever it is
// (the program's check of a DLL named on its command line): its settings
// files, the working directory's "ATS.ini" from workingDirectory, the
// look-alikes, the values, the warnings and the verdict.
FolderCheck CheckModuleInFolder(const FolderView& folder, size_t module, const FolderView& workingDirectory,
                                TimeUnit unit);

// A settings file checked alone whose name the plug-in never reads: what to
// rename it to; nothing when its name is one the plug-in can read.
std::optional<Finding> SettingsFileNameFinding(const std::string& path);

// The largest file the check reads as a settings file: a settings file is a
// few hundred bytes.
constexpr uint64_t MostSettingsFileSize = 1 << 20;
