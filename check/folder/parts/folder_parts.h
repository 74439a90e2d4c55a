#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vehicle_folder.h"

// The parts of the folder check that its files share, each file one job:
// the plug-in's settings files and what stands beside them
// (plugin_reader.cpp), the DLLs of the folder and the copies of the plug-in
// among them (plugin_dlls.cpp), and the check that joins them
// (vehicle_folder.cpp). Only the files of check/folder/ include it, by its
// path in the room; no other room names it.
namespace folder_parts {

constexpr std::string_view TextExtension = ".txt";

// A finding about a file, or a folder, as a whole.
inline Finding FileFinding(FindingCode code, const std::string& path, std::string text)
{
    return {code, path, 0, std::nullopt, std::move(text), std::nullopt};
}

// The settings file's name a file stands for: its own, or, for a name that
// Notepad extended ("Veltrand.ini.txt"), the name without the ".txt".
std::string AsSettingsName(const std::string& name);

// A file beside a copy of the plug-in that looks like its settings file but
// is not it: a look-alike (a name Notepad extended, a copy a browser or
// Explorer numbered), or a settings file whose name fits no DLL of the
// folder (UnmatchedName).
struct LookAlikeFile {
    std::string Name;
    FindingCode Code;
};

// The files beside the copy named moduleName that look like its settings
// file (settingsName) but are not it, in name order; a backup a fix kept is
// none of them, and the settings files of the folder's other DLLs are
// theirs.
std::vector<LookAlikeFile> LookAlikeFiles(const FolderView& folder, const std::string& moduleName,
                                          const std::string& settingsName);

// The file the copy named moduleName would surely be given as its settings
// file, by a rename: where its settings file is missing, its one
// look-alike, or where it has none, the one settings file whose name fits
// no DLL. Nothing where the settings file is there, or the choice is the
// author's.
std::optional<std::string> SureRenameFor(const FolderView& folder, const std::string& moduleName);

// Reads one plug-in's settings files and what stands beside them.
class PluginReader {
public:
    // othersRename: the files that another copy of the plug-in in the
    // folder would surely be given as its settings file (SureRenameFor).
    // Where this copy would be given one of them too, which copy the file
    // was meant for is the author's to say: the rename is a choice.
    PluginReader(const FolderView& folder, std::string moduleName, std::vector<std::string> othersRename = {});

    std::vector<Finding>& Findings() { return findings_; }
    bool Incomplete() const { return incomplete_; }

    // A settings file of a folder as the check meets it: read when it is a
    // plain file of a settings file's size; anything else at that name is a
    // finding, never opened (a FIFO would block).
    CheckedFile SettingsFile(const FolderView& folder, std::optional<size_t> entry, const std::string& shown);

    // ATS.ini, from the folder given (the simulator's, or the one the check
    // started in), where given.
    void WorkingDirectoryFile(const FolderView* folder, SettingsSource::Place where);

    // The module's own settings file.
    void OwnSettingsFile();

    // The files beside the module that look like its settings file but are
    // not read (LookAlikeFiles), and the backups a fix kept.
    void LookAlikes();

    // A settings file beside the plug-in's own, which is not read: a copy
    // that holds the same values is a note; one whose values differ is a
    // problem that names them. Either may be kept aside as a backup, which
    // the author chooses.
    Finding Stray(FindingCode code, const std::string& name, const std::vector<std::string>& names);

    // A file of the folder, whole, where it is a settings file's size; not
    // at hand yet, the check is incomplete.
    std::optional<std::string> WholeBytes(const std::string& name);

    // The check of the files read, the folder's findings first.
    CheckedPlugin Checked();

private:
    void Read(const FolderView& folder, std::optional<size_t> entry, const std::string& shown,
              SettingsSource::Place where);

    const FolderView& folder_;
    CheckedPlugin plugin_;
    std::vector<CheckedFile> files_;
    std::vector<Finding> findings_;
    std::optional<size_t> ownFile_;  // the plug-in's own settings file among files_, where read
    std::vector<std::string> othersRename_;
    bool incomplete_ = false;
};

// Whether a DLL is a copy of Veltrand: one the host can load as a plug-in,
// whose version resource names Veltrand.
bool IsVeltrand(const DllFound& dll);

// Every DLL of the folder, in name order, for what it says of itself, with a
// finding for each that no simulator can load. False while some bytes are
// not at hand yet.
bool ReadDlls(const FolderView& vehicle, FolderCheck& result);

// The width of the simulator's own programs (the .exe files of its folder,
// each by what it says of itself), where its folder is given and every
// program read there is of one width; nothing otherwise. A program whose
// bytes are not at hand yet makes the check incomplete.
std::optional<int> SimulatorWidth(const FolderView* simulator, bool& incomplete);

// A plug-in of another width than the simulator's: the width of its
// programs where the simulator's folder tells it (simulatorBits), else the
// usual 32 bits. Where the release is at hand, the fix puts its DLL of that
// width in the plug-in's place, the old one kept as its backup: sure where
// the simulator's programs tell the width, else a choice, beside the
// author's allow (PluginReader::Checked).
std::optional<Finding> WidthFinding(const FolderView& vehicle, const DllFound& dll, std::optional<int> simulatorBits,
                                    const FolderView* simulator, const Checker& checker);

// A plug-in older than the checker: said, and where the release at hand is
// newer than it, updated by a sure fix, unless a sure replace already puts
// the release in its place (replaced).
std::optional<Finding> OlderFinding(const FolderView& vehicle, const DllFound& dll, const Checker& checker,
                                    bool replaced);

// A folder without the plug-in: said, and where the release is at hand, the
// choice of installing it for either width of simulator.
Finding NoPluginFinding(const std::string& here, const Checker& checker);

}  // namespace folder_parts
