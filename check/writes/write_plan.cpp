#include "write_plan.h"

#include <algorithm>
#include <variant>

#include "check_words.h"
#include "fixing.h"
#include "names.h"
#include "settings_path.h"

namespace {

using Action = PlanStep::Action;

// Where the new bytes of a file are written before they take its place.
constexpr std::string_view NewFileExtension = ".new";

// A folder's names as they stand and as the plan will leave them: a name
// the plan creates is taken from then on, whatever its letter case.
class Names {
public:
    explicit Names(std::vector<std::string> names) : names_(std::move(names)) {}

    bool Taken(std::string_view name) const
    {
        return std::any_of(names_.begin(), names_.end(),
                           [&](const std::string& listed) { return profile::SameName(listed, name); });
    }
    void Take(const std::string& name) { names_.push_back(name); }

    // A free name beside name: "Class12.ini.new", "Class12.ini.new2", ...
    std::string FreeNew(const std::string& name)
    {
        std::string free = name + std::string(NewFileExtension);
        for (int number = 2; Taken(free); ++number)
            free = name + std::string(NewFileExtension) + std::to_string(number);
        Take(free);
        return free;
    }
    std::string FreeBackup(const std::string& name)
    {
        std::string free = BackupName(name, [&](std::string_view candidate) { return Taken(candidate); });
        Take(free);
        return free;
    }

private:
    std::vector<std::string> names_;
};

// A name's last part, after the subfolders a link may lead into.
std::string_view LastPart(std::string_view name)
{
    const size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// The subfolder part of a name, with its '/', or nothing.
std::string FolderPart(std::string_view name)
{
    const size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash + 1));
}

PlanStep Expect(const std::string& name, const std::optional<std::string>& bytes, std::string failed)
{
    PlanStep step;
    step.What = Action::Expect;
    step.Name = name;
    step.Bytes = bytes;
    step.Absent = !bytes;
    step.Failed = std::move(failed);
    return step;
}

PlanStep Simple(Action what, const std::string& name, const std::string& to, std::string failed)
{
    PlanStep step;
    step.What = what;
    step.Name = name;
    step.To = to;
    step.Failed = std::move(failed);
    return step;
}

// The steps of one change, in their order: the file is what the check read;
// renamed, if it is; its new bytes written beside it and put in its place,
// the old file kept as the backup; the backup holds what the check read,
// else another program wrote in between and its bytes go back.
PlannedFile Plan(const FileChange& change, Names& names, PlanVerb verb)
{
    PlannedFile file{change.Shown, {}, change.Done, {}, std::string(verb.Verb)};
    PlanStep expect = Expect(change.Name, change.Expected,
                             change.Expected ? "it changed since it was read; check it again"
                                             : "a file of that name was made since the folder was read");
    expect.AsTheAuthorSaw = change.AsTheAuthorSaw;
    file.Steps.push_back(std::move(expect));
    std::string name = change.Name;
    if (!change.NewName.empty() && change.Expected) {
        const std::string to = FolderPart(change.Name) + change.NewName;
        PlanStep rename = Simple(Action::Rename, name, to, "it cannot be renamed " + change.NewName);
        PlanStep back =
            Simple(Action::Rename, to, name, "it could not be given its old name back: it is named " + change.NewName);
        back.Bytes = change.Expected;
        rename.Undo.push_back(std::move(back));
        file.Steps.push_back(std::move(rename));
        file.ToDo.push_back("Rename " + name + " to " + to);
        names.Take(to);
        name = to;
        file.Done.push_back(change.Shown + ": fixed: renamed " + change.NewName);
        file.Renamed = change.NewName;
    }
    if (!change.NewBytes)
        return file;
    const std::string from = change.WrittenFrom.empty() ? std::string() : " from " + change.WrittenFrom;
    const std::string written = names.FreeNew(name);
    PlanStep write = Simple(Action::WriteNew, written, "", "its new bytes cannot be written beside it");
    write.Bytes = change.NewBytes;
    PlanStep remove =
        Simple(Action::Remove, written, "", "the new file " + std::string(LastPart(written)) + " could not be removed");
    remove.Bytes = change.NewBytes;
    write.Undo.push_back(std::move(remove));
    file.Steps.push_back(std::move(write));
    if (!change.Expected) {
        // A file that was not there: the new one takes the free name. Where
        // a later step of the file fails, it goes back to the new file's
        // name (which the write's undo then removes), only while the name
        // still holds the file written.
        PlanStep named = Simple(Action::Rename, written, name, "it cannot be made");
        PlanStep back =
            Simple(Action::Rename, name, written,
                   "the new file could not be taken away again: it is named " + std::string(LastPart(name)));
        back.Bytes = change.NewBytes;
        named.Undo.push_back(std::move(back));
        file.Steps.push_back(std::move(named));
        file.ToDo.push_back("Write " + name + from);
        names.Take(name);
        return file;
    }
    const std::string backup = names.FreeBackup(name);
    PlanStep replace =
        Simple(Action::Replace, name, written,
               "it cannot be replaced" + (change.IfNotReplaced.empty() ? "" : " (" + change.IfNotReplaced + ")"));
    replace.Backup = backup;
    PlanStep putBack =
        Simple(Action::MoveOver, backup, name,
               "the file as it was could not be put back: it is kept as " + std::string(LastPart(backup)));
    putBack.Bytes = change.NewBytes;
    replace.Undo.push_back(std::move(putBack));
    file.Steps.push_back(std::move(replace));
    file.ToDo.push_back("Write " + name + from + ", keeping the old one as " + backup);
    // The backup holds what the file held when it was replaced: where that
    // is not what the author saw, another program wrote in between.
    PlanStep kept =
        Expect(backup, change.Expected, "the file changed while it was being " + std::string(verb.Participle));
    kept.AsTheAuthorSaw = change.AsTheAuthorSaw;
    file.Steps.push_back(std::move(kept));
    file.Done.push_back(change.Shown + ": the file as it was is kept as " + std::string(LastPart(backup)));
    return file;
}

}  // namespace

namespace {

// Why a change is left alone, beside the names the plan has taken so far;
// empty where it is planned.
std::string WhyLeft(const FileChange& change, const std::vector<FileChange>& changes, const Names& taken)
{
    const bool renamedByAnother = std::any_of(changes.begin(), changes.end(), [&](const FileChange& other) {
        return &other != &change && profile::SameName(other.Name, change.Name);
    });
    if (renamedByAnother)
        return "more than one change names it; make them one at a time";
    if (!change.NewName.empty() && taken.Taken(FolderPart(change.Name) + change.NewName))
        return "it cannot be renamed " + change.NewName + ": a file of that name is there already";
    return {};
}

// The files of changes made with the next as one file: their steps in
// order, each of a file before the last saying which file it is about.
PlannedFile Joined(const std::vector<PlannedFile>& files)
{
    PlannedFile joined = files.back();
    joined.Steps.clear();
    joined.Done.clear();
    joined.ToDo.clear();
    for (const PlannedFile& file : files) {
        for (PlanStep step : file.Steps) {
            if (&file != &files.back())
                step.Failed = file.Shown + ": " + step.Failed;
            joined.Steps.push_back(std::move(step));
        }
        joined.Done.insert(joined.Done.end(), file.Done.begin(), file.Done.end());
        joined.ToDo.insert(joined.ToDo.end(), file.ToDo.begin(), file.ToDo.end());
    }
    return joined;
}

}  // namespace

WritePlan PlanChanges(const std::vector<std::string>& names, const std::vector<FileChange>& changes, PlanVerb verb)
{
    WritePlan plan;
    Names taken(names);
    for (auto first = changes.begin(); first != changes.end();) {
        const auto last = std::find_if(first, changes.end(), [](const FileChange& change) { return !change.WithNext; });
        const auto end = last == changes.end() ? last : last + 1;
        // The changes made as one file are planned on names of their own,
        // which the plan takes only where none of them is left alone.
        Names trial = taken;
        std::vector<PlannedFile> files;
        std::vector<LeftAlone> left;
        for (auto change = first; change != end; ++change) {
            if (const std::string why = WhyLeft(*change, changes, trial); !why.empty())
                left.push_back({change->Shown, why, false});
            else
                files.push_back(Plan(*change, trial, verb));
        }
        if (left.empty()) {
            taken = std::move(trial);
            plan.Files.push_back(Joined(files));
        } else {
            for (const PlannedFile& file : files)
                left.push_back({file.Shown, "it goes with " + left.front().Shown + ", which is left as it is", false});
            plan.Left.insert(plan.Left.end(), left.begin(), left.end());
        }
        first = end;
    }
    return plan;
}

namespace {

// A file of the folder the check read, for a fix.
struct ReadFile {
    size_t Entry;
    std::string Shown;
};

// The entry the check named shown; for a file checked alone, named as the
// author typed it, the one entry of its name.
std::optional<size_t> EntryShownAs(const FolderView& folder, const std::string& shown, bool alone = false)
{
    for (size_t entry = 0; entry < folder.Entries.size(); ++entry)
        if (folder.PathOf(folder.Entries[entry].Name) == shown)
            return entry;
    if (!alone)
        return std::nullopt;
    const size_t slash = shown.find_last_of("/\\");
    const std::string_view name =
        slash == std::string::npos ? std::string_view(shown) : std::string_view(shown).substr(slash + 1);
    for (size_t entry = 0; entry < folder.Entries.size(); ++entry)
        if (folder.Entries[entry].Name == name)
            return entry;
    return std::nullopt;
}

const std::string SimulatorsFile = std::string(WorkingDirectorySettingsName) +
                                   " is the simulator's, read by every plug-in in it: a fix never writes it; "
                                   "change it by hand as the check says";

bool HasFix(const FolderCheck& check, const std::string& path)
{
    const std::vector<Finding> findings = check.Findings();
    return std::any_of(findings.begin(), findings.end(),
                       [&](const Finding& finding) { return finding.Path == path && SureFix(finding) != nullptr; });
}

// Where a file really lies, from the folder: where a link leads, or its
// own name.
std::string RealName(const FolderEntry& entry) { return entry.LinkPath.value_or(entry.Name); }

bool LiesOutside(const FolderEntry& entry)
{
    return !entry.LinksTo.empty() && (!entry.LinkPath || entry.LinkPath->starts_with("../"));
}

// Why a fix may not reach a file, or nothing: it is the simulator's, or
// lies outside the folder, or has other names. Only the first is final:
// the author may let a fix reach the others.
struct Reach {
    std::string Why;
    bool Final = false;
};
std::optional<Reach> OutOfReach(const FolderEntry& entry)
{
    if (check_words::IsWorkingDirectoryFile(std::string(LastPart(entry.Name))))
        return Reach{SimulatorsFile, true};
    if (LiesOutside(entry))
        return Reach{"it is a link to " + entry.LinksTo +
                         ", outside the vehicle folder, which other vehicles may read too; fix that file where it "
                         "lies, if you mean to change it for all of them",
                     !entry.LinkPath};
    if (entry.Names > 1)
        return Reach{"the file has " + std::to_string(entry.Names - 1) + " other name" + (entry.Names > 2 ? "s" : "") +
                         " (hard links), which would keep the old bytes; fix it once it has one name",
                     false};
    return std::nullopt;
}

}  // namespace

namespace {

// The changes a check's sure fixes ask of a folder's files, and the files
// they may not reach.
class FixPlanner {
public:
    FixPlanner(const FolderCheck& check, const FolderView& folder, const MayReach& mayReach)
        : check_(check), folder_(folder), mayReach_(mayReach)
    {
    }

    // Every settings file the check read in the folder, fixed.
    void FixSettingsFiles()
    {
        for (const CheckedPlugin& plugin : check_.Plugins)
            for (const SettingsSource& source : plugin.Sources)
                if (source.Found == SettingsSource::State::Read)
                    FixSettingsFile(source);
    }

    // Every sure rename; a file that two fixes would name otherwise stays.
    void Rename()
    {
        for (const Finding& finding : check_.Findings()) {
            const FindingFix* fix = SureFix(finding);
            const RenameFix* rename = fix != nullptr ? std::get_if<RenameFix>(&fix->Does) : nullptr;
            if (rename == nullptr)
                continue;
            FileChange* change = ChangeOf(finding);
            if (change == nullptr)
                continue;
            if (!change->NewName.empty() && !profile::SameName(change->NewName, rename->To)) {
                Leave(change->Shown, "more than one plug-in could read it under another name; rename it as you mean");
                Drop(change);
                continue;
            }
            change->NewName = rename->To;
        }
    }

    // A fix the author chose: its edits made in its file (the finding's,
    // or the one it names), or its rename. The plug-in put in place is no
    // change of a settings file: PlanPluginFix (plugin_install.h) plans it.
    void Choose(const Finding& finding, const FindingFix& fix)
    {
        if (const RenameFix* rename = std::get_if<RenameFix>(&fix.Does)) {
            if (FileChange* change = ChangeOf(finding); change != nullptr)
                change->NewName = rename->To;
            return;
        }
        const TextEditFix* edits = std::get_if<TextEditFix>(&fix.Does);
        if (edits == nullptr)
            return;
        const std::string& path = EditedPath(finding, *edits);
        FileChange* change = ChangeOf(path);
        if (change == nullptr)
            return;
        change->NewBytes = profile::Edited(*change->Expected, edits->Edits);
        change->Done.push_back(path != finding.Path
                                   ? path + ": fixed: " + fix.Title + ", " + finding.Path + " as it is"
                                   : finding.Path + ":" + std::to_string(finding.Line) + ": fixed: " + fix.Title);
    }

    WritePlan Plan()
    {
        // Files with nothing to change stay as they are.
        std::erase_if(changes_, [](const FileChange& change) { return !change.NewBytes && change.NewName.empty(); });
        std::vector<std::string> names;
        for (const FolderEntry& entry : folder_.Entries)
            names.push_back(entry.Name);
        WritePlan plan = PlanChanges(names, changes_);
        plan.Left.insert(plan.Left.begin(), left_.begin(), left_.end());
        return plan;
    }

private:
    void FixSettingsFile(const SettingsSource& source)
    {
        const std::optional<size_t> entry =
            EntryShownAs(folder_, source.Path, source.Where == SettingsSource::Place::Alone);
        if (!entry || check_words::IsWorkingDirectoryFile(source.Path)) {
            // ATS.ini of the simulator's folder, or the working directory's
            // (the vehicle's own folder, where the check starts there): said
            // only where it has something to fix.
            if (HasFix(check_, source.Path))
                Leave(source.Path, SimulatorsFile);
            return;
        }
        FileChange* change = Added(*entry, source.Path);
        if (change == nullptr || change->NewBytes)
            return;
        const WholeFix whole = FixWhole(source.Path, *change->Expected);
        if (!whole.Fixed) {
            Leave(change->Shown, whole.Why);
            Drop(change);
            return;
        }
        const FixedText& fixed = *whole.Fixed;
        if (fixed.Bytes == *change->Expected)
            return;
        change->NewBytes = fixed.Bytes;
        for (const Finding& made : fixed.Fixed)
            change->Done.push_back(change->Shown + ":" + std::to_string(made.Line) + ": fixed: " + made.Fix->Title);
    }

    // The change of the file a finding is about; nothing where it is none of
    // the folder's, or out of reach.
    FileChange* ChangeOf(const Finding& finding) { return ChangeOf(finding.Path); }
    FileChange* ChangeOf(const std::string& path)
    {
        const std::optional<size_t> entry = EntryShownAs(folder_, path, check_.OfALoneFile());
        return entry ? Added(*entry, path) : nullptr;
    }

    // The change of an entry's file, added where there is none yet; nothing
    // where the file is out of a fix's reach, or cannot be read whole.
    FileChange* Added(size_t entry, const std::string& shown)
    {
        const FolderEntry& found = folder_.Entries[entry];
        for (FileChange& change : changes_)
            if (change.Name == RealName(found))
                return &change;
        if (const std::optional<Reach> reach = OutOfReach(found);
            reach && (reach->Final || !mayReach_ || !mayReach_(shown, reach->Why))) {
            Leave(shown, reach->Why);
            return nullptr;
        }
        std::optional<std::string> bytes = BytesOf(entry);
        if (!bytes) {
            const std::string problem = folder_.ProblemReading(entry);
            Leave(shown,
                  problem.empty() ? "it cannot be read whole; check that no program holds it, and fix again"
                                  : "it cannot be read (" + problem + "); fix again once it can",
                  true);
            return nullptr;
        }
        FileChange change;
        change.Name = RealName(found);
        change.Shown = LiesOutside(found) ? found.LinksTo : found.LinkPath ? folder_.PathOf(*found.LinkPath) : shown;
        change.Expected = std::move(bytes);
        changes_.push_back(std::move(change));
        return &changes_.back();
    }

    std::optional<std::string> BytesOf(size_t entry) const { return folder_.ReadWhole(entry, MostSettingsFileSize); }

    void Leave(const std::string& shown, const std::string& why, bool failed = false)
    {
        if (std::none_of(left_.begin(), left_.end(), [&](const LeftAlone& left) { return left.Shown == shown; }))
            left_.push_back({shown, why, failed});
    }

    void Drop(const FileChange* change) { changes_.erase(changes_.begin() + (change - changes_.data())); }

    const FolderCheck& check_;
    const FolderView& folder_;
    const MayReach& mayReach_;
    std::vector<FileChange> changes_;
    std::vector<LeftAlone> left_;
};

}  // namespace

WritePlan PlanFixes(const FolderCheck& check, const FolderView& folder, const MayReach& mayReach)
{
    FixPlanner planner(check, folder, mayReach);
    planner.FixSettingsFiles();
    planner.Rename();
    return planner.Plan();
}

WritePlan PlanChoice(const FolderCheck& check, const FolderView& folder, const Finding& finding, const FindingFix& fix,
                     const MayReach& mayReach)
{
    FixPlanner planner(check, folder, mayReach);
    planner.Choose(finding, fix);
    return planner.Plan();
}

std::vector<std::string> OutcomeWords(const PlannedFile& file, const FileOutcome& outcome)
{
    if (!outcome.FailedStep)
        return file.Done;
    const PlanStep& step = file.Steps.at(*outcome.FailedStep);
    std::string said = "cannot " + file.Verb + " " + file.Shown + ": " + step.Failed;
    if (!outcome.Problem.empty())
        said += ": " + outcome.Problem;
    if (outcome.FailedUndo != nullptr) {
        said += "; and " + outcome.FailedUndo->Failed;
        if (!outcome.UndoProblem.empty())
            said += " (" + outcome.UndoProblem + ")";
    } else {
        said += "; nothing was changed";
    }
    return {said};
}

std::string LeftWords(const LeftAlone& left)
{
    if (!left.Refused.empty())
        return "cannot " + left.Refused + " " + left.Shown + ": " + left.Why + "; nothing was changed";
    return left.Shown + ": " + left.What + ": " + left.Why;
}
