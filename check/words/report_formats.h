#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "check_report.h"

// A check's report for programs rather than people: the same Report that
// WriteReport prints as text, written as JSON of the check's own shape or as
// SARIF 2.1.0, which code-scanning services read. One writer per format;
// each writes what the report's records say and decides nothing of its own,
// and the JSON of both is written by the one JSON writer (json_writer.h).

// The formats a check's report is written in, each with the name --format
// takes. A new format is a row here, a writer below and its case in
// WriteReportAs.
enum class ReportFormat { Text, Json, Sarif };
struct NamedReportFormat {
    ReportFormat Format;
    std::string_view Name;
};
inline constexpr NamedReportFormat ReportFormats[] = {
    {ReportFormat::Text, "text"}, {ReportFormat::Json, "json"}, {ReportFormat::Sarif, "sarif"}};

// The format of that name ("text", "json", "sarif"), or nothing.
std::optional<ReportFormat> ReportFormatNamed(std::string_view name);

// The formats' names in words, as an option's error gives them: "text, json
// or sarif".
std::string ReportFormatNames();

// What a machine-readable report says of the run that made it.
struct ReportRun {
    std::string_view Tool;     // "veltrand-drive"
    std::string_view Version;  // "1.4.0"
    int ExitStatus = 0;        // what the program answers
    bool CarriedOut = true;    // false: the check could not be made (nothing to check, unreadable bytes)
    char Separator = '/';      // between a folder and a name in the findings' paths, as the author's system writes it
};

// The report as JSON, one object: the tool, each section's notes, values,
// findings (each with its code, severity, place and fixes) and verdict, the
// folder's verdict and the exit status. README.md describes the shape.
void WriteJsonReport(const Report& report, const ReportRun& run, std::ostream& out);

// The report as a SARIF 2.1.0 log of one run: a rule for every kind of
// finding, a result for every finding (allowed ones suppressed in the
// source), with the fixes that are edits; a rename, which SARIF cannot
// express as a fix, goes in the result's properties. Its columns are UTF-16
// units from the line's start, as the log declares: a finding's and an
// edit's columns are taken through the file's bytes where its section holds
// them (ReportSection::FileBytes), and as the check counts them elsewhere.
void WriteSarifReport(const Report& report, const ReportRun& run, std::ostream& out);

// The report written in format: as text for people (WriteReport), or as one
// of the formats for programs below. The program's check of a folder and of
// a library both write here.
void WriteReportAs(ReportFormat format, const Report& report, const ReportRun& run, std::ostream& out);

// A finding's path as a URI: a relative path as a relative reference
// ("Class%2012/Veltrand.ini"), an absolute one as a file URI
// ("file:///C:/Trains/Veltrand.ini"); separator is the one the path was
// written with, '/' or '\'. Every byte but letters, digits, "-._~" and the
// separators is percent-encoded.
std::string PathUri(std::string_view path, char separator);
