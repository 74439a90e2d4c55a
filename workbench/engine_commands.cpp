// The engine's commands: the program's check and replay, as veltrand-drive
// runs them, and the last check as the page draws it, with its fixes.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <emscripten/emscripten.h>

#include "chart_model.h"
#include "check_report.h"
#include "disk_folder.h"
#include "editor_text.h"
#include "engine.h"
#include "fixing.h"
#include "json_writer.h"
#include "page_interface.h"
#include "report_formats.h"
#include "run_command.h"
#include "settings_path.h"
#include "svg_chart.h"

// Tells the page how far a replay has come, when it asked to be told.
EM_JS(void, veltrand_tell_progress, (double share), {
    if (Module['onProgress'])
        Module['onProgress'](share);
});

namespace {

using page::ModulePath;
using page::ScenarioPath;

// The last check, for the page to draw and fix.
struct LastCheck {
    Report Said;
    std::string EditorPath;  // the settings file the editor holds, as the check names it
    int Status = ExitDone;
    std::vector<Finding> Findings;  // every section's, in the report's order: the page names them by their place here
    std::string Fixed;              // the editor's file as the last fix left it
    std::string FixLeft;            // why the last Fix all changed nothing, or empty
};

LastCheck last;

// The chart of the last replay, to be drawn at any width.
ChartModel replayed{IndicatorSettings{}};

// A file's own name, without the folder the page shows before it.
std::string_view NameInFolder(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The editors, as the check and the replay name a file typed into them.
constexpr const char* SettingsEditor = "the editor";
constexpr const char* AtsEditor = "the ATS.ini editor";
constexpr const char* ScenarioEditor = "the scenario editor";

// The name the author knows an editor's file by: the file's own, as the
// page gives it where the author opened a file or a folder, else the
// editor's.
std::string Known(const char* name, const char* editor) { return *name != '\0' ? name : editor; }

// The plug-in's settings file beside it, and ATS.ini in the simulator's
// folder, by their names in their folders.
std::string SettingsName() { return std::string(NameInFolder(SettingsPathFor(ModulePath).value_or(""))); }
const std::string AtsName(WorkingDirectorySettingsName);

// Where a finding stands, for the page: its place in words ("Class12.ini,
// line 3"), the name of its file in its folder (what a
// rename renames), whether it is in the file the editor holds, and there,
// where it is about a line, the part of the editor's text it is about.
// A place in the author's words: "Class12.ini, line 3", or the file alone.
std::string PlaceInWords(const std::string& path, size_t line)
{
    return path + (line != 0 ? ", line " + std::to_string(line) : "");
}

// A fix's edits, where it is one that edits the editor's file; else nothing.
const std::vector<profile::Edit>* EditorEdits(const Finding& finding, const FindingFix& fix)
{
    const TextEditFix* edits = std::get_if<TextEditFix>(&fix.Does);
    return edits != nullptr && !edits->Edits.empty() && EditedPath(finding, *edits) == last.EditorPath ? &edits->Edits
                                                                                                       : nullptr;
}

JsonValue PlaceJson(const Finding& finding, const EditorText& editor)
{
    const bool inEditor = finding.Path == last.EditorPath;
    const std::string shown = PlaceInWords(finding.Path, finding.Line);
    // Which of its fixes are edits of the editor's file (an allow of the
    // DLL's finding is made at the top of the settings file), in the
    // report's order of its fixes.
    JsonValue::Items fixesInEditor;
    for (const ListedFix& listed : FixesOf(finding))
        fixesInEditor.push_back(json::Truth(EditorEdits(finding, *listed.Fix) != nullptr));
    JsonValue::Members place{{"shown", json::Text(shown)},
                             {"file", json::Text(NameInFolder(finding.Path))},
                             {"inEditor", json::Truth(inEditor)},
                             {"fixesInEditor", std::move(fixesInEditor)}};
    if (inEditor && finding.Line != 0) {
        const size_t from =
            finding.At ? editor.Offset(finding.Line, finding.At->First) : editor.Offset(finding.Line, 0);
        const size_t to = finding.At ? editor.Offset(finding.Line, finding.At->Last) : editor.LineEnd(finding.Line);
        place.emplace_back("from", json::Number(from));
        place.emplace_back("to", json::Number(to));
    }
    return place;
}

}  // namespace

// The module is linked in; the headers of a 32-bit Windows DLL, with no
// sections, stand for it in the vehicle folder, where the loader looks for
// it and the program tells a module by its headers.
void PlaceTheModule()
{
    constexpr size_t HeaderAt = 0x40;            // where the PE header starts, as 0x3C says
    constexpr size_t OptionalHeaderSize = 0x60;  // a 32-bit optional header without data directories
    constexpr size_t OptionalHeaderAt = HeaderAt + 0x18;
    std::string header(OptionalHeaderAt + OptionalHeaderSize, '\0');
    const auto put16 = [&](size_t at, unsigned value) {
        header[at] = static_cast<char>(value & 0xFF);
        header[at + 1] = static_cast<char>(value >> 8);
    };
    header.replace(0, 2, "MZ");
    header[0x3C] = static_cast<char>(HeaderAt);
    header.replace(HeaderAt, 4, std::string("PE\0\0", 4));
    put16(HeaderAt + 4, 0x014C);                 // machine: 32-bit x86
    put16(HeaderAt + 0x14, OptionalHeaderSize);  // the optional header's size
    put16(HeaderAt + 0x16, 0x2102);              // a 32-bit executable DLL
    put16(OptionalHeaderAt, 0x010B);             // the optional header of a 32-bit program
    std::ofstream(ModulePath, std::ios::binary) << header;
}

TimeUnit UnitFrom(int unit)
{
    switch (static_cast<page::UnitCode>(unit)) {
    case page::UnitCode::Milliseconds: return TimeUnit::Milliseconds;
    case page::UnitCode::Seconds: return TimeUnit::Seconds;
    case page::UnitCode::Unnamed: break;
    }
    return TimeUnit::Unnamed;
}

FrameReport::Format FormatFrom(int format)
{
    switch (static_cast<page::FormatCode>(format)) {
    case page::FormatCode::AllFrames: return FrameReport::Format::AllFrames;
    case page::FormatCode::Csv: return FrameReport::Format::Csv;
    case page::FormatCode::ChangedFrames: break;
    }
    return FrameReport::Format::ChangedFrames;
}

int KeepCheck(const FolderCheck& check, TimeUnit unit, const std::string& editorPath)
{
    last = LastCheck{ReportOf(check, unit, ReadIn::Page), editorPath, StatusOf(check), {}, {}, {}};
    WriteReport(last.Said, std::cout);
    for (const ReportSection& section : last.Said.Sections)
        for (const Finding* finding : InReportOrder(section.Findings))
            last.Findings.push_back(*finding);
    return last.Status;
}

extern "C" {

// veltrand-drive --check on the module, from the simulator's folder, with
// each settings file named as the author knows it, never by the folders the
// page lays out: settingsName and atsName are the names of the files the
// author opened into the editors, or empty for text typed there. unit: a
// page::UnitCode.
EMSCRIPTEN_KEEPALIVE int veltrand_check(int unit, const char* settingsName, const char* atsName)
{
    return Guarded([&] {
        FolderView vehicle = DiskFolder(page::VehicleFolder, "");
        FolderView simulator = DiskFolder(".", "", {AtsName});
        if (vehicle.Find(SettingsName()))
            vehicle.ShownAs[SettingsName()] = Known(settingsName, SettingsEditor);
        if (simulator.Find(AtsName))
            simulator.ShownAs[AtsName] = Known(atsName, AtsEditor);
        const std::optional<size_t> module = vehicle.Find(NameInFolder(ModulePath));
        if (!module)
            return SayCannotCheck(ModulePath, "it is not in its folder's listing");
        return KeepCheck(CheckModuleInFolder(vehicle, *module, simulator), UnitFrom(unit),
                         vehicle.PathOf(SettingsName()));
    });
}

// The last check as the page draws it, as JSON: the report as
// veltrand-drive --check --format json writes it (report_formats.h), and
// "places", where each of its findings stands for the page, in the report's
// order, section after section (PlaceJson); and "sources", where each value
// of each section comes from, in the same words. bytes: the file the editor
// holds, for where its findings stand. unsaved: not 0 where the editor's
// text differs from its file in the open folder, which the verdict then
// says (SayItIsOfTheEditor).
EMSCRIPTEN_KEEPALIVE const char* veltrand_check_report(const char* bytes, int count, int unsaved)
{
    static std::string answer;
    const EditorText editor(std::string_view(bytes, static_cast<size_t>(count)));
    Report said = last.Said;
    if (unsaved != 0)
        SayItIsOfTheEditor(said, last.EditorPath);
    std::ostringstream report;
    WriteJsonReport(said, {"veltrand workbench", VELTRAND_VERSION, last.Status, last.Status != ExitCannotRun, '/'},
                    report);
    JsonValue::Items places;
    for (const Finding& finding : last.Findings)
        places.push_back(PlaceJson(finding, editor));
    // Where each value comes from, section by section, in the same words.
    JsonValue::Items sources;
    for (const ReportSection& section : last.Said.Sections) {
        JsonValue::Items words;
        for (const ValueRow& row : section.Values)
            words.push_back(json::Text(row.Path.empty() ? row.Source : PlaceInWords(row.Path, row.Line)));
        sources.push_back(std::move(words));
    }
    answer = CompactJson(JsonValue::Members{
        {"report", json::Written(report.str())}, {"places", std::move(places)}, {"sources", std::move(sources)}});
    return answer.c_str();
}

// The editor's file with a fix of the last check made: of the finding of
// that index in the report, the fix of that index among its fixes (FixesOf:
// the sure fix first, then the choices); or, for a finding of page::FixAll,
// every sure fix of the file. A fix that is no edit of the editor's file
// changes nothing. Answers where the bytes are; veltrand_fixed_size says how
// many.
EMSCRIPTEN_KEEPALIVE const char* veltrand_fix(int finding, int fix, const char* bytes, int count)
{
    std::string& fixed = last.Fixed;
    fixed.assign(bytes, static_cast<size_t>(count));
    last.FixLeft.clear();
    if (finding == page::FixAll) {
        WholeFix whole = FixWhole(last.EditorPath, fixed);
        if (whole.Fixed)
            fixed = std::move(whole.Fixed->Bytes);
        else
            last.FixLeft = "Fix all left " + last.EditorPath + " as it is: " + whole.Why + ".";
    } else if (finding >= 0 && static_cast<size_t>(finding) < last.Findings.size()) {
        const Finding& chosen = last.Findings[static_cast<size_t>(finding)];
        const std::vector<ListedFix> fixes = FixesOf(chosen);
        if (fix >= 0 && static_cast<size_t>(fix) < fixes.size())
            if (const std::vector<profile::Edit>* edits = EditorEdits(chosen, *fixes[static_cast<size_t>(fix)].Fix))
                fixed = profile::Edited(fixed, *edits);
    }
    return fixed.c_str();
}

EMSCRIPTEN_KEEPALIVE int veltrand_fixed_size() { return static_cast<int>(last.Fixed.size()); }

// Why the last Fix all changed nothing, in the author's words; empty where
// it made its fixes.
EMSCRIPTEN_KEEPALIVE const char* veltrand_fix_left() { return last.FixLeft.c_str(); }

// A file's bytes as the editor shows them (editor_text.h), as UTF-8.
EMSCRIPTEN_KEEPALIVE const char* veltrand_text_of(const char* bytes, int count)
{
    static std::string text;
    text = EditorText(std::string_view(bytes, static_cast<size_t>(count))).Utf8();
    return text.c_str();
}

// The bytes a file opened as original would be saved as, with the editor's
// text (UTF-8) in it (EditorText::Edited). Answers where they are;
// veltrand_edited_size says how many.
namespace {
std::string editedBytes;
}  // namespace

EMSCRIPTEN_KEEPALIVE const char* veltrand_edited(const char* original, int count, const char* text)
{
    editedBytes = EditorText(std::string_view(original, static_cast<size_t>(count))).Edited(text);
    return editedBytes.data();
}

EMSCRIPTEN_KEEPALIVE int veltrand_edited_size() { return static_cast<int>(editedBytes.size()); }

// veltrand-drive on the module and the scenario, from the simulator's
// folder, each file named as the author knows it (as for veltrand_check;
// scenarioName: the scenario file the author opened, or empty for text
// typed into the scenario editor), its chart kept for veltrand_replay_chart.
// format: a page::FormatCode; unit: a page::UnitCode.
EMSCRIPTEN_KEEPALIVE int veltrand_replay(int format, int unit, const char* settingsName, const char* atsName,
                                         const char* scenarioName)
{
    return Guarded([&] {
        RunOptions options;
        options.Format = FormatFrom(format);
        options.Unit = UnitFrom(unit);
        options.ModulePath = ModulePath;
        options.ScenarioPath = ScenarioPath;
        // A settings file the module creates is its own, named as the module names it.
        const std::string settings = SettingsPathFor(ModulePath).value_or("");
        options.ShownAs[settings] =
            std::filesystem::exists(settings) ? Known(settingsName, SettingsEditor) : SettingsName();
        if (std::filesystem::exists(std::string(WorkingDirectorySettings)))
            options.ShownAs[std::string(WorkingDirectorySettings)] = Known(atsName, AtsEditor);
        options.ShownAs[ScenarioPath] = Known(scenarioName, ScenarioEditor);
        return RunScenario(options, veltrand_tell_progress, &replayed);
    });
}

// The chart of the last replay that succeeded, as veltrand-drive --svg draws
// it, at a width in pixels (the page's: its column's). unit: a page::UnitCode.
EMSCRIPTEN_KEEPALIVE const char* veltrand_replay_chart(double width, int unit)
{
    static std::string svg;
    std::ostringstream out;
    WriteSvgChart(replayed, out, UnitFrom(unit), width);
    svg = out.str();
    return svg.c_str();
}

}  // extern "C"
