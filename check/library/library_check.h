#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "pe_image.h"
#include "vehicle_folder.h"

// The check of a library: a folder that holds no plug-in itself but vehicle
// folders at any depth below it. The walk over the folders is the caller's
// (the program's drive/library_command.cpp; the page, which is given its
// files, makes one check per folder that holds DLLs): each vehicle folder is
// checked as a folder alone is (CheckVehicleFolder), and summed up here in
// one line for each copy of the plug-in in it, two where two vehicles share
// one folder; a folder that could not be walked (not readable, a link that
// loops, too deep) gets a line of its own and harms nothing else. Nothing
// here needs an operating system.

// The deepest a walk goes below the library's folder, and the most folders
// it visits: far beyond any library, so that only a loop or a damaged disk
// meets them.
constexpr size_t MostLibraryDepth = 64;
constexpr size_t MostLibraryFolders = 200000;

// One line of a library's check.
struct LibraryLine {
    enum class Kind {
        Copy,          // a copy of the plug-in in a vehicle folder
        MaybeCopy,     // a DLL that may be a copy, but is damaged or cannot be read: one problem
        NotInstalled,  // a vehicle folder beside the others, without the plug-in: an install awaits
        NotWalked,     // a folder that could not be walked
        Link,          // a link to a folder the walk checks anyway
    };
    Kind What = Kind::Copy;
    std::string Path;                      // the vehicle folder, as the author would write it
    std::string DllName;                   // the plug-in's DLL ("Class12.dll"), or the DLL that may be one
    int Bits = 0;                          // 32 or 64
    std::optional<FileVersion> Version;    // as its version resource says
    std::string Verdict;                   // the check's verdict for that copy, in words
    size_t Problems = 0;                   // the problems its verdict counts
    std::string FirstProblem{};            // the first of them, where and what: "Class12.ini:3: unknown key ..."
    bool ShowsNothing = false;             // the plug-in will show nothing: a problem of its own, as the verdict says
    Standing Against = Standing::Unknown;  // against the release the checker comes with
    std::string Problem{};                 // NotWalked: why, in words
    std::string LinksTo{};                 // Link: the folder it leads to, as the author would write it
    size_t Folder = 0;                     // the number its walk gave its folder (library_walk.h)

    // Whether it is a copy of the plug-in, or a DLL that may be one: what
    // makes its folder a vehicle folder and its walk a library's.
    bool IsCopy() const { return What == Kind::Copy || What == Kind::MaybeCopy; }
    // Whether the author has something to do here: problems, or a DLL or
    // folder that could not be read.
    bool NeedsWork() const;
};

// The lines of one vehicle folder's check: one for each copy of the plug-in
// found in it, in the check's order; where it holds none, one for each DLL
// that may be a copy but is damaged or cannot be read; none else.
std::vector<LibraryLine> LibraryLinesOf(const FolderCheck& check);

// A folder the walk could not go into, and why.
LibraryLine UnwalkedFolder(std::string path, std::string problem);

// A vehicle folder without the plug-in, beside the library's others.
LibraryLine FolderWithoutPlugin(std::string path);

// A link to a folder the walk checks anyway, shown as the author would
// write it.
LibraryLine LinkToWalkedFolder(std::string path, std::string walked);

// One line as the program prints it: "Trains/Class 12: Class12.dll, 32-bit,
// Veltrand 0.9.0: 2 problems; an update to 1.0.0 awaits", or
// "Trains/Locked: not checked: PROBLEM". Each control character in a name
// is shown escaped (OnOneLine), so that no name splits the line.
std::string LibraryLineText(const LibraryLine& line, const Checker& checker);

// The summary line after them: how many vehicles, how many with problems,
// how many DLLs that may be copies could not be read for what they are, how
// many to update, how many without the plug-in, how many folders could not
// be walked.
std::string LibrarySummary(const std::vector<LibraryLine>& lines, const Checker& checker);

// The exit status of a library's check (exit_status.h): ExitDone where every
// copy found has no problems; ExitProblems where one has, a DLL that may be a
// copy is damaged or cannot be read, or a folder could not be walked;
// ExitCannotRun where no copy of the plug-in, nor a DLL that may be one, was
// found.
int LibraryStatus(const std::vector<LibraryLine>& lines);
