#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pe_image.h"
#include "vehicle_folder.h"
#include "write_plan.h"

// Putting the release's plug-in into a vehicle folder, as fixes: "install
// Veltrand here" where a folder holds none (a choice between the 32-bit and
// the 64-bit simulator), "update to X.Y.Z" where it holds an older one (a
// sure fix), and the DLL of the simulator's width put in the place of a copy
// of the other width (other-width). Each is one more write plan (write_plan.h), carried out by
// the same runners as the fixes of settings files: the program's
// (drive/plan_runner.h) and the page's (workbench/plan_runner.js). The
// release's DLL bytes are given by the caller: the program reads them from
// the package beside it, checked against its SHA256SUMS.txt; the page
// carries them embedded. Every version is the one a DLL's version resource
// gives (pe_image.h), never a second copy of the number. Nothing here needs
// an operating system.

// The release's two plug-in DLLs, whole.
struct ReleaseDlls {
    std::string Dll32;  // for the 32-bit simulator (the usual one)
    std::string Dll64;  // for the 64-bit simulator

    // The DLL for a simulator of that width (32 or 64).
    const std::string& OfWidth(int bits) const { return bits == 64 ? Dll64 : Dll32; }
};

// The version a DLL's bytes say of themselves in their version resource;
// nothing where they are no DLL or give no version.
std::optional<FileVersion> VersionOfDll(std::string_view bytes);

// The largest DLL an update reads whole to keep as its backup.
constexpr uint64_t MostDllSize = 64ULL << 20;

// What is left to the author once the plug-in is installed, as the program
// and the page say it after an install.
std::string LeftToTheAuthor(std::string_view dllName);

// The text of the settings file an install writes where the author gives
// none: the five keys under [DATA], every output off (-1), the other two at
// the plug-in's defaults, Windows line ends.
std::string EveryOutputOffText();

// The plan that installs the plug-in in a folder that holds none: the
// release's DLL of that width (32 or 64) written under dllName (empty:
// InstalledDllName), and beside it its settings file (the DLL's name with
// ".ini") holding settingsText, or EveryOutputOffText where none is given.
// Both are written to names that must be free, as one file of the plan:
// where the second cannot be written, the first is removed again. A
// settings file of that name already there is kept as it is and said
// (the DLL alone is written); a DLL of that name already there, or a name
// that is no plain name ending in ".dll", makes the plan leave the folder
// alone and say why, the install refused ("cannot install ...", a failure).
// folder is its listing now. The plan's Done lines end with what is left to
// the author (LeftToTheAuthor).
WritePlan PlanInstall(const FolderView& folder, const ReleaseDlls& release, int bits, std::string_view dllName = {},
                      const std::optional<std::string>& settingsText = std::nullopt);

// How a plan that puts the plug-in in place speaks to its reader: how the
// author tries once more where a DLL is held open or cannot be read (the
// program's words, or the page's "press Update again"), and whether an
// update's Done lists what changed between the two versions (the page shows
// that with its offer instead).
struct PluginPlanWords {
    std::string_view Again = "run the fix again";
    bool WhatChanged = true;
};

// The plan that updates a Veltrand plug-in of a folder to the release: the
// DLL read whole through folder.Read(entry, 0, size) (the page gives those
// bytes as HeldBytes), the release's DLL of its own width written beside it
// and put in its place under its own name ("Class12.dll" stays
// "Class12.dll"), the old DLL kept as its backup ("Class12.dll.bak") by the
// Replace step, as a settings file's fix keeps it. Its settings file is left
// alone. dllName is the DLL's name in the folder (the finding's fix names
// it). Where the DLL is as new as the release or newer, is of neither
// width, cannot be read whole, or where the release gives no version, the
// plan leaves it alone and says why ("Class12.dll holds Veltrand 1.1.0,
// newer than 1.0.0: it is kept"). Where another program holds the DLL open
// (the simulator running), its Replace step fails and the plan's words say
// to close the simulator and run the fix again; both files stay as they
// were. words say how the author tries once more, and whether the plan's
// Done lists what changed between the two versions (UpdateWords).
WritePlan PlanUpdate(const FolderView& folder, const ReleaseDlls& release, std::string_view dllName,
                     const PluginPlanWords& words = {});

// The plan that puts the release's DLL of bits (32 or 64) in the place of a
// plug-in of the other width (other-width), as an update does: read whole,
// the release's DLL written beside it and put in its place under its own
// name, the old DLL kept as its backup ("Veltrand.dll.bak"), its settings
// file left alone. Whatever the two versions are: the author chose the
// width. Where the DLL is of that width already, or of neither width, or
// cannot be read whole, or the release's DLL of bits is not at hand, the
// plan leaves it alone and says why; held open, as PlanUpdate.
WritePlan PlanReplace(const FolderView& folder, const ReleaseDlls& release, std::string_view dllName, int bits,
                      const PluginPlanWords& words = {});

// The plan for a fix that puts the plug-in in place (a PluginFix): PlanInstall
// of its width under its name, PlanUpdate of its DLL, or PlanReplace of its
// DLL by the width it names; for a fix of another kind, nothing. For
// an install, dllName and settingsText stand in for the fix's name and
// EveryOutputOffText, where given (the page passes the editor's text).
WritePlan PlanPluginFix(const FolderView& folder, const FindingFix& fix, const ReleaseDlls& release,
                        std::string_view dllName = {}, const std::optional<std::string>& settingsText = std::nullopt,
                        const PluginPlanWords& words = {});

// What an update brings, as its fix says it: "Veltrand 1.0.0 replaces 0.9.0.
// What changed:" and the changelog's entries between the two
// (changelog.h); empty where the versions are unknown.
std::string UpdateWords(const FileVersion& from, const FileVersion& to);
