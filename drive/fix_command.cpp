#include "fix_command.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "check_command.h"
#include "check_report.h"
#include "exit_status.h"
#include "files.h"
#include "fixing.h"
#include "input_file.h"

namespace fs = std::filesystem;

namespace {

// A check is run again after the changes it asked for, as a rename can bring
// a file to light whose lines have sure fixes too; this bounds the rounds.
constexpr int MostFixRounds = 3;

// Where a fix writes the new bytes before they replace the file.
constexpr std::string_view NewFileExtension = ".new";

// A change that could not be made, and why, in the author's words.
struct Failure {
    std::string Path;
    std::string Problem;
};

bool Taken(const fs::path& folder, std::string_view name)
{
    std::error_code ignored;
    return fs::exists(folder / PathFromUtf8(std::string(name)), ignored);
}

void Remove(const fs::path& path)
{
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Makes the sure fixes of one settings file, keeping its old bytes beside
// it; nothing when there was nothing to change.
std::optional<Failure> FixFile(const std::string& shown, const std::function<void(const std::string&)>& beforeReplace,
                               bool& changed)
{
    const fs::path path = PathFromUtf8(shown);
    const InputFile before = ReadInputFile(path);
    if (!before.Bytes)
        return Failure{shown, "it cannot be read: " + before.Problem};
    const FixedText fixed = FixSettingsText(shown, *before.Bytes);
    if (fixed.Bytes == *before.Bytes)
        return std::nullopt;
    const fs::path folder = path.parent_path();
    const std::string name = Utf8Path(path.filename());
    const auto taken = [&](std::string_view candidate) { return Taken(folder, candidate); };
    const std::string backupName = BackupName(name, taken);
    const fs::path backup = folder / PathFromUtf8(backupName);
    if (std::string problem = platform::WriteNewFile(backup, *before.Bytes); !problem.empty())
        return Failure{shown, "the file as it stands cannot be kept as " + backupName + ": " + problem};
    std::string writtenName = name + std::string(NewFileExtension);
    for (int number = 2; taken(writtenName); ++number)
        writtenName = name + std::string(NewFileExtension) + std::to_string(number);
    const fs::path written = folder / PathFromUtf8(writtenName);
    std::string problem = platform::WriteNewFile(written, fixed.Bytes);
    if (problem.empty()) {
        // Read again just before replacing: an editor may have saved it since.
        if (beforeReplace)
            beforeReplace(shown);
        const InputFile now = ReadInputFile(path);
        if (now.Bytes != before.Bytes)
            problem = "it changed since the check read it; check it again, then fix";
        else
            problem = platform::MoveOver(written, path);
    }
    if (!problem.empty()) {
        Remove(written);
        Remove(backup);
        return Failure{shown, problem};
    }
    for (const Finding& finding : fixed.Fixed)
        std::cout << finding.Path << ":" << finding.Line << ": fixed: " << finding.Fix->Title << "\n";
    std::cout << shown << ": the file as it was is kept as " << backupName << "\n";
    changed = true;
    return std::nullopt;
}

std::optional<Failure> Rename(const Finding& finding)
{
    const fs::path path = PathFromUtf8(finding.Path);
    const std::string& name = finding.Fix->RenameTo;
    if (std::string problem = platform::RenameToFreeName(path, path.parent_path() / PathFromUtf8(name));
        !problem.empty())
        return Failure{finding.Path, "it cannot be renamed " + name + ": " + problem};
    std::cout << finding.Path << ": fixed: renamed " << name << "\n";
    return std::nullopt;
}

// One round: every file with sure edits fixed, then every sure rename made.
// Answers whether anything was to be done, and the first failure.
bool FixRound(const FolderCheck& check, std::optional<Failure>& failure,
              const std::function<void(const std::string&)>& beforeReplace)
{
    const std::vector<Finding> findings = check.Findings();
    // Every settings file the check read, fixed as Windows reads it, even
    // where the system here reads it otherwise (Wine, a byte-order mark).
    std::vector<std::string> files;
    for (const CheckedPlugin& plugin : check.Plugins)
        for (const SettingsSource& source : plugin.Sources)
            if (source.Found == SettingsSource::State::Read &&
                std::find(files.begin(), files.end(), source.Path) == files.end())
                files.push_back(source.Path);
    bool changed = false;
    for (const std::string& file : files)
        if ((failure = FixFile(file, beforeReplace, changed)))
            return true;
    bool renames = false;
    for (const Finding& finding : findings) {
        if (!finding.Fix || finding.Fix->RenameTo.empty())
            continue;
        renames = true;
        if ((failure = Rename(finding)))
            return true;
    }
    return changed || renames;
}

}  // namespace

int RunFix(const std::string& path, TimeUnit unit, const std::optional<std::string>& simulator,
           const std::function<void(const std::string& path)>& beforeReplace)
{
    std::optional<Failure> failure;
    for (int round = 0; round < MostFixRounds && !failure; ++round) {
        const PathCheck checked = CheckPath(path, simulator);
        if (!checked.Check)
            break;  // the check below says why
        if (!FixRound(*checked.Check, failure, beforeReplace))
            break;
    }
    if (failure)
        std::cerr << "veltrand-drive: cannot fix " << failure->Path << ": " << failure->Problem
                  << "; the file is as it was\n";
    const int status = RunSettingsCheck(path, unit, simulator).Status;
    return failure ? ExitCannotRun : status;
}
