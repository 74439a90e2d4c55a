#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vehicle_folder.h"

// Writing an author's files, as one plan made here and only carried out
// elsewhere: by the program through platform/ (drive/plan_runner.h), and by
// the page through the browser's file system access (workbench/plan_runner.js).
// Neither decides anything of its own: the order of the steps, the names of
// backups and new files, what each step expects to find, what puts a step
// back, and the words of every outcome all come from the plan.
//
// A plan changes files one by one, each all or nothing: its steps are made
// in order, and where one fails, the steps made before it are put back by
// their Undo, newest first, so that the file is as it was. An undo that
// fails is said, and the others still go on: each puts back only what the
// plan made. Every name a
// step creates was free when the plan was made (as Windows compares names,
// whatever their letter case), and is created so that an existing file of
// that name, a dangling link included, makes the step fail rather than be
// replaced. Only files the plan created are ever removed or taken back,
// told by their bytes, never by their name alone.

// One step, on names relative to the folder the plan is for ('/' between a
// subfolder and a name).
struct PlanStep {
    enum class Action {
        // Name holds Bytes; with no Bytes, it is absent (Absent) or present
        // whatever it holds. A failure because the bytes differ has no
        // problem of its own: the step's Failed says it all.
        Expect,
        // Writes Bytes under Name, which must be free.
        WriteNew,
        // Renames Name to To, which must be free; with Bytes, only while
        // Name still holds them (the file the plan made or found there).
        Rename,
        // Puts the file To (written by a WriteNew before) in Name's place and
        // keeps Name's file under Backup, a free name: by moving it, never by
        // copying it, so that a program that writes into it meanwhile writes
        // into the backup. The new file takes the old one's mode and owner
        // (on Windows: its security, attributes and streams). It fails where
        // another program has Name open.
        Replace,
        // Moves Name over To, replacing it: the undo of a Replace, which
        // puts the backup back. With Bytes, only while To holds them (the
        // new file the Replace put there) or is gone: a file another
        // program saved there meanwhile is theirs, and stays.
        MoveOver,
        // Removes Name, a name the plan created: the undo of a WriteNew.
        // With Bytes, only while Name holds them: a file another program
        // put under that name meanwhile is theirs, and stays. A name gone
        // already is removed.
        Remove,
    };
    Action What = Action::Expect;
    std::string Name;
    std::string To;      // Rename, MoveOver: the new name; Replace: the new file
    std::string Backup;  // Replace
    std::optional<std::string> Bytes;
    bool Absent = false;          // Expect: there is no file of that name
    bool AsTheAuthorSaw = false;  // Expect: the bytes the author saw; where they differ, the author chooses
    std::string Failed;           // what could not be done, in the author's words
    std::vector<PlanStep> Undo;   // puts this step back once it was made, in this order
};

// The changes to one file, made all or nothing.
struct PlannedFile {
    std::string Shown;  // the file as the author knows it
    std::vector<PlanStep> Steps;
    std::vector<std::string> Done;    // said when every step was made: "PATH:LINE: fixed: WHAT", ...
    std::string Renamed{};            // the file's new name in its folder, where it is renamed
    std::string Verb = "fix";         // what the plan does to it, as its words say: "fix", "save"
    std::vector<std::string> ToDo{};  // what its steps will do, before they are made: "Rename A.ini to B.ini", ...
};

// What a plan does, as its words say it: "cannot fix ...", "... while it was
// being fixed".
struct PlanVerb {
    std::string_view Verb;
    std::string_view Participle;
};
constexpr PlanVerb Fixing{"fix", "fixed"};
constexpr PlanVerb Saving{"save", "saved"};

// What a plan leaves to the author, and why: "PATH: not fixed: ...".
struct LeftAlone {
    std::string Shown;
    std::string Why;
    bool Failed = false;             // it could not be done (the file could not be read), rather than left by choice
    std::string What = "not fixed";  // what is said of it: "PATH: not fixed: WHY"
    std::string Refused{};           // where the plan's whole work is left, that work: "install"; a failure
};

// What is said of a file a plan leaves alone: "PATH: not fixed: WHY"; where
// the plan's whole work is refused, "cannot install PATH: WHY; nothing was
// changed".
std::string LeftWords(const LeftAlone& left);

struct WritePlan {
    std::vector<PlannedFile> Files;  // in the order they are made
    std::vector<LeftAlone> Left;
};

// A change the program or the page wants made to a file of a folder.
struct FileChange {
    std::string Name;                     // the file's name in the folder now, as listed
    std::string Shown;                    // as the author knows it
    std::optional<std::string> Expected;  // its bytes now; nothing: there is no such file yet
    std::string NewName;                  // empty: the name stays
    std::optional<std::string> NewBytes;  // nothing: the bytes stay
    bool AsTheAuthorSaw = false;          // Expected is what the author saw and edited
    std::vector<std::string> Done;        // what the change does, as said when made
    std::string WrittenFrom{};            // where NewBytes come from, as the to-do says: "the editor"
    std::string IfNotReplaced{};          // what the author does where the file cannot be replaced
    bool WithNext = false;                // made all or nothing with the next change, as one file
};

// The plan for the changes, in a folder whose entries are names (as listed
// now). A change to a name that another change renames, or a rename onto a
// taken name, is left alone and said.
//
// Each change is one file of the plan, but for changes made WithNext: those
// and the change after them are one file, all or nothing, known as that last
// change's Shown; its steps are theirs in order, each step of another change
// saying which file it is about ("Veltrand.ini: it cannot be made"), and
// its Done is theirs in order. Where one of them is left alone, all are.
//
// Each file's ToDo says what it will do, in the order of its steps: "Rename
// A.ini to B.ini"; "Write B.ini from the editor, keeping the old one as
// B.ini.bak", where the bytes replace a file; "Write B.ini from the editor",
// where there was none ("from ..." only where WrittenFrom is given). A
// Replace that fails says "it cannot be replaced", and IfNotReplaced after it
// in brackets where it is given ("if the simulator is running, ...").
WritePlan PlanChanges(const std::vector<std::string>& names, const std::vector<FileChange>& changes,
                      PlanVerb verb = Fixing);

// The plan for every sure fix a check found in a vehicle folder (or beside
// a module, or a settings file alone): each settings file the check read in
// that folder, fixed as Windows reads it, and the sure renames. Only files
// of that folder are planned: never the simulator's ATS.ini, never a file a
// link leads to outside the folder, nor one with other names (hard links),
// whose other names would keep the old bytes; each of those is said.
// folder is the vehicle folder's listing, as checked; fixes across the
// rounds a file takes to settle are made at once. Where mayReach is given,
// it is asked about each file that lies outside the folder or has other
// names, with the words of why it would be left alone: the author's word
// (true) lets the fix reach it, where it really lies.
using MayReach = std::function<bool(const std::string& shown, const std::string& why)>;
WritePlan PlanFixes(const FolderCheck& check, const FolderView& folder, const MayReach& mayReach = {});

// The plan for one fix the author chose among a finding's choices: its
// edits made in the finding's file (or the file its TextEditFix names), or
// its rename, as PlanFixes makes them. A fix that puts the plug-in in place
// changes no settings file and plans nothing here: PlanPluginFix
// (plugin_install.h) plans it.
WritePlan PlanChoice(const FolderCheck& check, const FolderView& folder, const Finding& finding, const FindingFix& fix,
                     const MayReach& mayReach = {});

// How a plan's file fared, as the program or the page met it: the step that
// failed (nothing: every step was made) and the system's problem there, in
// the author's words (empty where the step's words say all); and, where
// putting things back failed too, that undo step and its problem.
struct FileOutcome {
    std::optional<size_t> FailedStep;
    std::string Problem;
    const PlanStep* FailedUndo = nullptr;
    std::string UndoProblem;
};

// What is said of a file's outcome: its Done lines when every step was made,
// or one line saying what failed and that the file is as it was (or, where
// that could not be put back either, where its bytes are now).
std::vector<std::string> OutcomeWords(const PlannedFile& file, const FileOutcome& outcome);
