#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "check_report.h"
#include "library_check.h"
#include "vehicle_folder.h"

// The one walk of a library, as the program and the page both make it. It
// needs no operating system: it works in rounds, as a folder's check does.
// It says which folders it wants listed (TakeWaiting); its carrier lists
// them, from the disk or from the browser's folders, and gives each listing
// back (Listed), or why there is none (NotListed). Where a listed folder is
// a vehicle folder to check (it holds DLLs), the carrier checks it as a
// folder alone is checked (CheckVehicleFolder) and gives the check back
// (Checked). The walk keeps the lines, in its own order whatever order the
// carrier answered in: depth first, in name order, as Lines() gives them.
//
// Besides every copy of the plug-in, the walk lists the vehicle folders that
// have none: each folder that holds files, in a folder with a copy of the
// plug-in somewhere below it, at a depth where vehicle folders with a copy
// lie, but with no copy in it, below it, or in a folder it lies in (a
// vehicle's own sounds and textures), once it and every folder below it
// have been walked. Such a folder gets a line that
// offers the install.
class LibraryWalk {
public:
    // A folder the walk wants listed. Parent and Index say where its carrier
    // met it: the Index-th subfolder of its parent's listing, as given. The
    // library's own folder is number 0, with no parent.
    struct Folder {
        size_t Id = 0;
        std::optional<size_t> Parent;
        size_t Index = 0;
        std::string Shown;  // as the author would write it, from the library's path as given
        size_t Depth = 0;   // 0 for the library's own folder
    };

    // A subfolder as its parent's listing gives it. Where it is a symbolic
    // link and the carrier can tell, Leads is the folder it leads to, links
    // resolved (the walk goes into a link only where that folder was not
    // walked already, so that a link that loops ends at once), or Problem
    // why that cannot be told.
    struct Subfolder {
        std::string Name;
        bool IsLink = false;
        std::string Leads{};
        std::string Problem{};
    };

    // A walk of the library at shown, as the author gave it; real is its
    // folder's path, links resolved, where the carrier can tell (for links
    // into it), else empty.
    LibraryWalk(std::string shown, char separator, std::string real, Checker checker);

    // The folders to list now, each handed out once, the shallowest first.
    std::vector<Folder> TakeWaiting();

    // A folder's listing: the names of its files, and its subfolders in the
    // carrier's order. Answers whether the carrier checks it now as a
    // vehicle folder, and gives the check by Checked.
    bool Listed(size_t id, const std::vector<std::string>& files, const std::vector<Subfolder>& folders);
    // A folder listed again after its carrier changed it (a save, an install
    // or an update): its files now. Answers whether the carrier checks it
    // again, as Listed does; the folders below it stay as they were walked.
    bool Relisted(size_t id, const std::vector<std::string>& files);
    // A folder that could not be listed, or whose check could not be made:
    // why, in the author's words. It harms nothing else.
    void NotListed(size_t id, std::string problem);
    // A vehicle folder's complete check.
    void Checked(size_t id, const FolderCheck& check);

    // Whether every folder the walk met has been listed and checked.
    bool Done() const;

    // The lines so far, in the walk's order, each with its folder's number.
    std::vector<LibraryLine> Lines() const;
    // The report of every vehicle folder checked so far, in the walk's
    // order, for the formats written for programs (report_formats.h).
    Report ReportOfAll(TimeUnit unit) const;
    const Checker& By() const { return checker_; }
    // The vehicle folders with a copy of the plug-in, as shown, in order.
    std::vector<std::string> VehicleFolders() const;

private:
    struct Node {
        Folder Where;
        std::vector<std::string> Key;  // the names from the library's folder: the walk's order
        std::vector<size_t> Below;     // its subfolders' numbers
        bool Listed = false;
        bool Waiting = true;    // not handed out yet
        bool CheckDue = false;  // listed as a vehicle folder, its check not given yet
        bool HoldsFiles = false;
        std::vector<LibraryLine> Lines;  // of its own check, or why it was not walked
        std::optional<FolderCheck> Check;
    };
    // What the folders met hold so far, by number.
    struct Tree {
        std::vector<bool> Finished;       // it and every folder below it listed and checked
        std::vector<bool> CopyAtOrBelow;  // a copy of the plug-in in it or below it
        std::vector<bool> CopyIn;         // a copy in it
        std::vector<bool> CopyAbove;      // a copy in a folder it lies in: it is part of a vehicle's folder
    };
    Tree TreeNow() const;

    std::string separator_;
    Checker checker_;
    std::vector<Node> nodes_;
    std::map<std::string, std::string> real_;  // the folders met by links, by their real path, as shown
    size_t met_ = 1;                           // the folders met, against MostLibraryFolders
    size_t handedOut_ = 0;                     // the folders before this number are handed out
};
