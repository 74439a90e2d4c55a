#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "check_report.h"
#include "host_time.h"
#include "report_formats.h"
#include "settings_check.h"
#include "vehicle_folder.h"

// What a check ended with: the exit status (exit_status.h), ExitDone when
// there is nothing to fix, ExitProblems when there is, ExitCannotRun when
// PATH cannot be checked; and the findings, for a page that marks them at
// their lines.
struct CheckRun {
    int Status;
    std::vector<Finding> Findings;
};

// The check of PATH, as RunSettingsCheck below tells it apart, or why it
// cannot be checked.
struct PathCheck {
    std::optional<FolderCheck> Check;
    std::string Problem;  // where there is no check
    // The folder whose files the check may fix (the vehicle folder, the
    // module's, or the lone file's), on the disk and as the check saw it.
    std::filesystem::path Folder;
    std::optional<FolderView> View;
};
// Why PATH cannot be checked.
inline PathCheck CannotCheck(std::string problem) { return {std::nullopt, std::move(problem), {}, std::nullopt}; }

PathCheck CheckPath(const std::string& path, const std::optional<std::string>& simulator);

// What a report for programs says of this program's run that ended with
// status: its name and version, whether the check was made, and the
// system's path separator.
ReportRun ProgramRun(int status);

// veltrand-drive --check PATH, for vehicle authors: without loading anything,
// says how the plug-in will read its settings. PATH is told apart by what it
// is, not by its name: for a vehicle folder, the plug-in found in it by what
// its DLL says of itself (with the simulator's folder, where given, for its
// "ATS.ini"); for a plug-in module, the settings files it would read when
// loaded from the current folder ("./ATS.ini", then the file beside it, and
// files beside it that look like that one); for any other file, that
// settings file alone. Then the five values it would end up with and where
// each comes from, every likely mistake as PATH:LINE: warning: TEXT, and a
// verdict in words; or, in format, the same report as JSON or SARIF
// (report_formats.h). The text is in the words of where it is read (where).
// Creates, changes and locks no file.
CheckRun RunSettingsCheck(const std::string& path, TimeUnit unit,
                          const std::optional<std::string>& simulator = std::nullopt,
                          ReportFormat format = ReportFormat::Text, ReadIn where = ReadIn::CommandPrompt);
