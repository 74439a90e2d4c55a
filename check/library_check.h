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

// One line of a library's check: a copy of the plug-in in a vehicle folder,
// a DLL that may be one but could not be read for what it is, a folder that
// could not be walked, or a link to a folder the walk checks anyway.
struct LibraryLine {
    std::string Path;     // the vehicle folder, as the author would write it
    std::string DllName;  // the plug-in's DLL ("Class12.dll"); empty for a folder that could not be walked, or a link
    int Bits = 0;         // 32 or 64
    std::optional<FileVersion> Version;  // as its version resource says
    std::string Verdict;                 // the check's verdict for that copy, in words
    size_t Problems = 0;                 // the problems it counts
    bool Older = false;                  // older than the release the checker comes with: an update awaits
    std::string Problem;                 // a folder that could not be walked: why, in words
    // A DLL that may be a copy, in a folder where no copy was found, but is
    // damaged or cannot be read: Verdict says which, and it counts as one
    // problem.
    bool MaybeCopy = false;
    // A link to a folder the walk checks anyway: that folder, as the author
    // would write it. Such a line is neither a copy nor a folder left out.
    std::string LinksTo{};
};

// The lines of one vehicle folder's check: one for each copy of the plug-in
// found in it, in the check's order; where it holds none, one for each DLL
// that may be a copy but is damaged or cannot be read; none else.
std::vector<LibraryLine> LibraryLinesOf(const FolderCheck& check);

// A folder the walk could not go into, and why.
LibraryLine UnwalkedFolder(std::string path, std::string problem);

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
// many to update, how many folders could not be walked.
std::string LibrarySummary(const std::vector<LibraryLine>& lines, const Checker& checker);

// The exit status of a library's check (exit_status.h): ExitDone where every
// copy found has no problems; ExitProblems where one has, a DLL that may be a
// copy is damaged or cannot be read, or a folder could not be walked;
// ExitCannotRun where no copy of the plug-in, nor a DLL that may be one, was
// found.
int LibraryStatus(const std::vector<LibraryLine>& lines);
