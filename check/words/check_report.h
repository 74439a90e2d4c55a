#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host_time.h"
#include "settings_check.h"
#include "vehicle_folder.h"

// A check's report: what a check found, in the author's words. The program
// prints it as text (WriteReport); the page draws the same parts. And what
// the check answers: its exit status, or why a path cannot be checked.

// One value the plug-in will run with: "NotchLag=1000", where it comes from
// ("Class12.ini:6", or "default"), and what it means (may be empty).
struct ValueRow {
    std::string Setting;
    std::string Source;
    std::string Meaning;
    std::string Path{};  // the file it comes from; empty for the default
    size_t Line = 0;     // its line there, or 0
};

// The report of one plug-in, or of a folder without one.
struct ReportSection {
    std::vector<std::string> Notes;  // which DLL and version, and which settings files are read
    std::vector<ValueRow> Values;    // in key order; none where nothing was checked
    std::vector<Finding> Findings;
    std::string Verdict;  // the last line
    // The bytes of each file the findings point at, by the path they give,
    // where the check read it: what a column counted as the check counts
    // stands for in the file's text.
    std::map<std::string, std::string, std::less<>> FileBytes{};
};

struct Report {
    std::vector<ReportSection> Sections;
    // Where the check covers several copies of the plug-in: the one verdict
    // for them all, the report's last line; each section's verdict then
    // speaks of its copy alone.
    std::string Verdict;
    // Where the check is of a library: its lines, each vehicle folder's and
    // each folder's it could not walk, as the text gives them
    // (library_check.h); the sections are then of its vehicle folders.
    std::vector<std::string> Library{};
};

// Where the author reads the report, which decides how its words tell them
// to act: a command prompt takes commands; the program's own window (a
// folder dropped on it) offers each fix and choice after the report; the
// workbench page has a button for each.
enum class ReadIn { CommandPrompt, Window, Page };

// The report of a check: for a folder, the plug-in found and what else is
// there; for each plug-in, the settings files it reads, each value with where
// it comes from and what it means, every finding, and the verdict, in the
// words of where it is read.
Report ReportOf(const FolderCheck& check, TimeUnit unit, ReadIn where = ReadIn::CommandPrompt);

// A report of the check of an editor's text that differs from its file on
// the disk (file, as the author knows it): its verdict, the one shown
// first, says that it speaks of the editor, and that Save writes it.
void SayItIsOfTheEditor(Report& report, std::string_view file);

// The one writer of a report's text, as the program prints it and the page
// shows it when asked: each note as "# NOTE", the values in columns, every
// finding as PATH:LINE: warning: TEXT, and the verdict as the last line.
void WriteReport(const Report& report, std::ostream& out);
void WriteReport(const FolderCheck& check, TimeUnit unit, std::ostream& out);

// A section's findings in the order every report gives them: problems and
// notes as they were found, then what the author allowed.
std::vector<const Finding*> InReportOrder(const std::vector<Finding>& findings);

// A text as one line of the text report: each control character that
// would break or disturb the line (all but the tab) shown escaped, "\n",
// "\r" or "\x1B", so that a name holding one cannot split a line in two.
std::string OnOneLine(std::string_view text);

// Where a finding is, as editors jump to it: "PATH:LINE", or "PATH" for the
// file as a whole.
std::string PlaceOf(const Finding& finding);

// One finding, as editors jump to it: "PATH:LINE: warning: TEXT" (no LINE
// for the file as a whole).
std::string FindingLine(const Finding& finding);

// The exit status of a check (exit_status.h): nothing to fix, something to
// fix, or nothing to check (no plug-in, or bytes that could not be read).
int StatusOf(const FolderCheck& check);

// Says on standard error why path cannot be checked at all, as the program
// and the page say it; answers the exit status of that.
int SayCannotCheck(std::string_view path, std::string_view problem);
