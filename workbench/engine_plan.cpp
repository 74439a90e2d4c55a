// The engine's save: Save into the folder as one write plan
// (check/writes/write_plan.h), made as the program's fix makes its own, held here
// while the page carries it out step by step with the browser's file
// system access, and the words of how each file fared.

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <emscripten/emscripten.h>

#include "engine.h"
#include "fixing.h"
#include "json_writer.h"
#include "names.h"
#include "page_interface.h"
#include "vehicle_folder.h"
#include "write_plan.h"

namespace {

using Action = PlanStep::Action;

static_assert(static_cast<size_t>(Action::Expect) == static_cast<size_t>(page::PlanAction::Expect) &&
              static_cast<size_t>(Action::WriteNew) == static_cast<size_t>(page::PlanAction::WriteNew) &&
              static_cast<size_t>(Action::Rename) == static_cast<size_t>(page::PlanAction::Rename) &&
              static_cast<size_t>(Action::Replace) == static_cast<size_t>(page::PlanAction::Replace) &&
              static_cast<size_t>(Action::MoveOver) == static_cast<size_t>(page::PlanAction::MoveOver) &&
              static_cast<size_t>(Action::Remove) == static_cast<size_t>(page::PlanAction::Remove) &&
              static_cast<size_t>(Action::Remove) + 1 == static_cast<size_t>(page::PlanAction::Count));

// What the page gave for a save until the plan is made: the folder's names
// now, the plug-in's settings file name and the renames Fix queued.
struct SaveAsked {
    std::vector<std::string> Names;
    std::string SettingsName;
    std::vector<FileChange> Renames;
};

// The plan the page carries out, with the bytes of its steps by the index
// the page asks for them by, and the last answers, held for the page to read.
struct HeldPlan {
    WritePlan Plan;
    std::vector<const std::string*> Bytes;
    std::string Json;
    std::string Outcome;
};

SaveAsked asked;
HeldPlan held;

// Lines of words as the page says them: each a sentence, the file names
// that begin some as they are.
std::string Sentences(const std::vector<std::string>& lines)
{
    std::string said;
    for (const std::string& line : lines)
        if (!line.empty())
            said += (said.empty() ? "" : " ") + line + (line.ends_with('.') ? "" : ".");
    return said;
}

// The editor's file as a change: its bytes written under the plug-in's
// settings file name; where the editor took in a file of another name (a
// rename Fix queued), that file renamed so. The bytes it expects are the
// ones the author saw. An empty editor is never written: an empty settings
// file turns every output off.
FileChange EditorsChange(const std::string& name, std::optional<std::string> read, std::string edited)
{
    FileChange change;
    change.Name = name;
    change.Shown = name;
    change.AsTheAuthorSaw = true;
    change.WrittenFrom = "the editor";
    if (name != asked.SettingsName)
        change.NewName = asked.SettingsName;
    if (edited.empty() && read != edited) {
        change.Done.push_back("The editor is empty, so " + asked.SettingsName +
                              " was not written: an empty settings file turns every output off.");
    } else if (read != edited) {
        change.NewBytes = std::move(edited);
        change.Done.push_back("Wrote " + asked.SettingsName + ".");
    } else if (change.NewName.empty()) {
        change.Done.push_back(name + " was already as in the editor.");
    }
    change.Expected = std::move(read);
    return change;
}

// The plan of a save (see veltrand_save_plan): the editor's file first,
// then the renames Fix queued.
WritePlan PlanOfSave(const char* name, const char* read, int readCount, const char* edited, int editedCount)
{
    const std::optional<std::string> readBytes =
        readCount == page::NoFile ? std::nullopt : std::optional(std::string(read, static_cast<size_t>(readCount)));
    const FileChange editors = EditorsChange(name, readBytes, std::string(edited, static_cast<size_t>(editedCount)));
    std::vector<FileChange> changes{editors};
    for (const FileChange& rename : asked.Renames)
        if (rename.Name != editors.Name)
            changes.push_back(rename);
    return PlanChanges(asked.Names, changes, Saving);
}

JsonValue StepJson(const PlanStep& step)
{
    JsonValue bytes = json::Null();
    if (step.Bytes) {
        bytes = json::Number(held.Bytes.size());
        held.Bytes.push_back(&*step.Bytes);
    }
    JsonValue::Items undo;
    for (const PlanStep& undoStep : step.Undo)
        undo.push_back(StepJson(undoStep));
    return JsonValue::Members{{"action", json::Text(page::PlanActionNames[static_cast<size_t>(step.What)])},
                              {"name", json::Text(step.Name)},
                              {"to", json::Text(step.To)},
                              {"backup", json::Text(step.Backup)},
                              {"bytes", std::move(bytes)},
                              {"absent", json::Truth(step.Absent)},
                              {"asTheAuthorSaw", json::Truth(step.AsTheAuthorSaw)},
                              {"failed", json::Text(step.Failed)},
                              {"undo", std::move(undo)}};
}

std::string PlanJson()
{
    held.Bytes.clear();
    JsonValue::Items files;
    for (const PlannedFile& file : held.Plan.Files) {
        JsonValue::Items steps;
        for (const PlanStep& step : file.Steps)
            steps.push_back(StepJson(step));
        files.push_back(JsonValue::Members{{"shown", json::Text(file.Shown)},
                                           {"done", json::Text(Sentences(file.Done))},
                                           {"steps", std::move(steps)}});
    }
    std::vector<std::string> left;
    // A refused install is said as the program says it; a file a fix or
    // save leaves alone, in the page's words.
    for (const LeftAlone& file : held.Plan.Left)
        left.push_back(file.Refused.empty() ? file.Shown + " is left as it is: " + file.Why : LeftWords(file));
    return CompactJson(JsonValue::Members{{"files", std::move(files)}, {"left", json::Text(Sentences(left))}});
}

}  // namespace

const char* HoldPlan(WritePlan plan)
{
    held.Plan = std::move(plan);
    held.Json = PlanJson();
    return held.Json.c_str();
}

extern "C" {

// Begins a save into the vehicle folder: names, the folder's names as the
// page lists them now, one a line; settingsName, the plug-in's settings
// file's.
EMSCRIPTEN_KEEPALIVE void veltrand_save_begin(const char* names, const char* settingsName)
{
    asked = SaveAsked{NamesIn(names), settingsName, {}};
}

// A rename Fix queued: the file from, with the bytes the page read of it
// then, renamed to.
EMSCRIPTEN_KEEPALIVE void veltrand_save_rename(const char* from, const char* to, const char* bytes, int count)
{
    FileChange change;
    change.Name = from;
    change.Shown = from;
    change.NewName = to;
    change.Expected = std::string(bytes, static_cast<size_t>(count));
    asked.Renames.push_back(std::move(change));
}

// The plan of the save, as JSON: its files in the order they are made, each
// with the words it is known by (shown), what is said when it is made
// (done) and its steps, each step with its action (page::PlanActionNames),
// its names, what it expects, the words of its failure, its undo steps and
// its bytes, by the index veltrand_plan_bytes takes; and the words of what
// the plan leaves alone (left). name: the file the editor holds, by its name
// in the folder (the settings file's, or a file's Fix will rename so); read:
// its bytes as the page read them (a count of page::NoFile: it was not
// there); edited: the editor's bytes. The editor's file is planned first,
// then the renames, as the program plans its fixes.
EMSCRIPTEN_KEEPALIVE const char* veltrand_save_plan(const char* name, const char* read, int readCount,
                                                    const char* edited, int editedCount)
{
    held.Plan = PlanOfSave(name, read, readCount, edited, editedCount);
    held.Json = PlanJson();
    return held.Json.c_str();
}

// What Save would do now, as the plan of veltrand_save_plan (given the same)
// says it, for the page to list as still to do: a JSON list of sentences,
// "Rename Veltrand.ini to Class12.ini.", the files left alone last. The plan
// a save is carrying out is kept as it is.
EMSCRIPTEN_KEEPALIVE const char* veltrand_save_to_do(const char* name, const char* read, int readCount,
                                                     const char* edited, int editedCount)
{
    static std::string answer;
    const WritePlan plan = PlanOfSave(name, read, readCount, edited, editedCount);
    JsonValue::Items toDo;
    for (const PlannedFile& file : plan.Files)
        for (const std::string& line : file.ToDo)
            toDo.push_back(json::Text(Sentences({line})));
    for (const LeftAlone& file : plan.Left)
        toDo.push_back(json::Text(Sentences({file.Shown + " would be left as it is: " + file.Why})));
    answer = CompactJson(std::move(toDo));
    return answer.c_str();
}

// The bytes of a step of the plan, by its index: where they are, and how many.
EMSCRIPTEN_KEEPALIVE const char* veltrand_plan_bytes(int index)
{
    return held.Bytes.at(static_cast<size_t>(index))->data();
}

EMSCRIPTEN_KEEPALIVE int veltrand_plan_bytes_size(int index)
{
    return static_cast<int>(held.Bytes.at(static_cast<size_t>(index))->size());
}

// How a file of the plan fared, as JSON: the words said of it, and whether
// the author chooses (another program changed the file the author saw, and
// all was put back). failedStep: the step that failed, or page::NoStep,
// with the system's problem there in the author's words ("" where the step
// found other bytes than it expected); undoOf, undoIndex: where putting the
// steps back failed too, that step's undo step, else page::NoStep, with its
// problem.
EMSCRIPTEN_KEEPALIVE const char* veltrand_plan_outcome(int file, int failedStep, const char* problem, int undoOf,
                                                       int undoIndex, const char* undoProblem)
{
    const PlannedFile& planned = held.Plan.Files.at(static_cast<size_t>(file));
    FileOutcome outcome;
    if (failedStep != page::NoStep) {
        outcome.FailedStep = static_cast<size_t>(failedStep);
        outcome.Problem = problem;
    }
    if (undoOf != page::NoStep) {
        outcome.FailedUndo = &planned.Steps.at(static_cast<size_t>(undoOf)).Undo.at(static_cast<size_t>(undoIndex));
        outcome.UndoProblem = undoProblem;
    }
    const PlanStep* failed = outcome.FailedStep ? &planned.Steps.at(*outcome.FailedStep) : nullptr;
    const bool choose = failed != nullptr && failed->What == Action::Expect && failed->AsTheAuthorSaw &&
                        outcome.Problem.empty() && outcome.FailedUndo == nullptr;
    std::string said = Sentences(OutcomeWords(planned, outcome));
    if (failed != nullptr && !said.empty())  // the words of a failure begin with the plan's own: "cannot fix ..."
        said[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(said[0])));
    held.Outcome = CompactJson(JsonValue::Members{{"said", json::Text(said)}, {"choose", json::Truth(choose)}});
    return held.Outcome.c_str();
}

// Where Save downloads the editor's file (name): where it goes and how to
// move it into the vehicle folder (folder: its name, or empty where the page
// does not know it), keeping the file it replaces there (replaces: whether
// one is there; names: the folder's names, one a line, for a free backup
// name), and the names a browser may give it.
EMSCRIPTEN_KEEPALIVE const char* veltrand_download_words(const char* name, const char* folder, int replaces,
                                                         const char* names)
{
    static std::string words;
    const std::vector<std::string> taken = NamesIn(names);
    const std::string backup = BackupName(name, [&](std::string_view candidate) {
        return std::any_of(taken.begin(), taken.end(),
                           [&](const std::string& listed) { return profile::SameName(listed, candidate); });
    });
    const std::string into = *folder != '\0' ? "the folder " + std::string(folder) : "the vehicle folder";
    const std::vector<std::string> copies = DownloadCopyNames(name);
    words = "Your browser saves " + std::string(name) + " in your Downloads folder. Move it into " + into + "." +
            (replaces != 0 ? " First rename the " + std::string(name) + " already there to " + backup +
                                 ", so that you keep it (the plug-in never reads that name)."
                           : std::string()) +
            " If the browser named the download " + copies[0] + " or " + copies[1] + ", rename it " + name + ".";
    return words.c_str();
}

}  // extern "C"
