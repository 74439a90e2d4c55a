// The workbench page's way into the module and the tools: the page lays out
// a vehicle folder and the simulator's folder in the in-memory file system
// of a fresh WebAssembly instance, as the simulator has them on disk, then
// calls one of these. Each prints what veltrand-drive prints for the same
// files and answers its exit status.

#include <algorithm>
#include <array>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <emscripten/emscripten.h>

#include "apply_event.h"
#include "chart_model.h"
#include "check_command.h"
#include "check_report.h"
#include "command_line.h"
#include "exit_status.h"
#include "frame_collector.h"
#include "host_module.h"
#include "notch_indicator.h"
#include "page_interface.h"
#include "panel_outputs.h"
#include "run_command.h"
#include "scenario_writer.h"
#include "settings_file.h"
#include "settings_path.h"
#include "svg_chart.h"
#include "vehicle_folder.h"

extern "C" void veltrand_thread_attach();

// Tells the page how far a replay has come, when it asked to be told.
EM_JS(void, veltrand_tell_progress, (double share), {
    if (Module['onProgress'])
        Module['onProgress'](share);
});

namespace {

using page::ChartPath;
using page::ModulePath;
using page::ScenarioPath;

// The module is linked in; the headers of a 32-bit Windows DLL, with no
// sections, stand for it in the vehicle folder, where the loader looks for
// it and the program tells a module by its headers.
void PlaceTheModule()
{
    constexpr size_t HeaderAt = 0x40;           // where the PE header starts, as 0x3C says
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
    put16(HeaderAt + 4, 0x014C);                    // machine: 32-bit x86
    put16(HeaderAt + 0x14, OptionalHeaderSize);     // the optional header's size
    put16(HeaderAt + 0x16, 0x2102);                 // a 32-bit executable DLL
    put16(OptionalHeaderAt, 0x010B);                // the optional header of a 32-bit program
    std::ofstream(ModulePath, std::ios::binary) << header;
}

// The last check's findings, and the settings file whose lines they name.
std::vector<Finding> checkFindings;
std::string checkedSettings = SettingsPathFor(ModulePath).value_or("");

template <typename Command>
int Guarded(const Command& command)
{
    PlaceTheModule();
    try {
        const int status = command();
        std::cout.flush();
        return status;
    } catch (const std::exception& failure) {
        std::cerr << "veltrand-drive: " << failure.what() << "\n";
        return ExitCannotRun;
    }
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

}  // namespace

extern "C" {

// veltrand-drive --check on the module, from the simulator's folder. unit: a
// page::UnitCode.
EMSCRIPTEN_KEEPALIVE int veltrand_check(int unit)
{
    return Guarded([&] {
        CheckRun run = RunSettingsCheck(ModulePath, UnitFrom(unit));
        checkFindings = std::move(run.Findings);
        checkedSettings = SettingsPathFor(ModulePath).value_or("");
        return run.Status;
    });
}

// The lines of the settings file beside the module that the last check
// warned of, as "3,7": for the page to mark them in its editor.
EMSCRIPTEN_KEEPALIVE const char* veltrand_check_lines()
{
    static std::string lines;
    lines.clear();
    for (const Finding& finding : checkFindings)
        if (finding.Path == checkedSettings && finding.Line != 0)
            lines += (lines.empty() ? "" : ",") + std::to_string(finding.Line);
    return lines.c_str();
}

// veltrand-drive --svg on the module and the scenario, from the simulator's
// folder. format: a page::FormatCode; unit: a page::UnitCode.
EMSCRIPTEN_KEEPALIVE int veltrand_replay(int format, int unit)
{
    return Guarded([&] {
        Options options;
        options.Format = FormatFrom(format);
        options.Unit = UnitFrom(unit);
        options.ModulePath = ModulePath;
        options.ScenarioPath = ScenarioPath;
        options.SvgPath = ChartPath;
        return RunScenario(options, veltrand_tell_progress);
    });
}

}  // extern "C"

// The folders the page opened: their listings as the page gives them, the
// bytes it has read of their files so far, and the editor's text, which
// stands in for the file it holds.
namespace {

struct PageFolder {
    bool Open = false;
    FolderView View;  // the listing
    HeldBytes Held;
    std::optional<std::string> Edited;  // the editor's bytes for the file the check reads here
};

std::array<PageFolder, FolderRoleCount> folders;  // by page::FolderCode
Wanted wanted;                                    // by the last check that was incomplete
// Of the last complete check: the settings file the editor holds, and the
// entries the check read as it and as the simulator's ATS.ini.
std::string lastSettingsName;
std::optional<size_t> lastSettingsEntry;
std::optional<size_t> lastWorkingDirectoryEntry;

static_assert(static_cast<size_t>(page::FolderCode::Vehicle) == static_cast<size_t>(FolderRole::Vehicle) &&
              static_cast<size_t>(page::FolderCode::Simulator) == static_cast<size_t>(FolderRole::Simulator));

PageFolder& FolderOf(int which) { return folders.at(static_cast<size_t>(which)); }

// The folder as the check reads it: with the editor's text in place of the
// file it edits (named name).
FolderView ViewOf(size_t which, const std::string& name)
{
    PageFolder& folder = folders.at(which);
    FolderView view = folder.Held.Over(folder.View);
    if (!folder.Edited || name.empty())
        return view;
    std::optional<size_t> edited = view.Find(name);
    if (!edited) {
        view.Entries.push_back({name, 0, FolderEntry::Type::File});
        edited = view.Entries.size() - 1;
    }
    view.Entries[*edited].Size = folder.Edited->size();
    view.Entries[*edited].What = FolderEntry::Type::File;
    view.Read = [edited, &folder, held = view.Read](size_t entry, uint64_t offset,
                                                    size_t length) -> std::optional<std::string> {
        if (entry == *edited)
            return folder.Edited->substr(static_cast<size_t>(std::min<uint64_t>(offset, folder.Edited->size())),
                                         length);
        return held(entry, offset, length);
    };
    return view;
}

}  // namespace

extern "C" {

// Starts a folder's listing anew (which: a page::FolderCode), under the name
// the author knows it by; with no name, the files were opened loose.
EMSCRIPTEN_KEEPALIVE void veltrand_folder_open(int which, const char* name)
{
    PageFolder& folder = FolderOf(which);
    folder = PageFolder{};
    folder.Open = true;
    folder.View.Shown = name;
    folder.View.Separator = '/';
    if (static_cast<page::FolderCode>(which) == page::FolderCode::Vehicle) {
        lastSettingsName.clear();
        lastSettingsEntry.reset();
    }
}

// One entry of a folder's listing: type is a page::EntryCode. A file's size
// is left out (below 0) where the page would have to ask the system for it:
// the check asks for the sizes it needs.
EMSCRIPTEN_KEEPALIVE void veltrand_folder_entry(int which, const char* name, double size, int type)
{
    const bool folder = static_cast<page::EntryCode>(type) == page::EntryCode::Folder;
    std::optional<uint64_t> known;
    if (folder)
        known = 0;
    else if (size >= 0)
        known = static_cast<uint64_t>(size);
    FolderOf(which).View.Entries.push_back({name, known, folder ? FolderEntry::Type::Folder : FolderEntry::Type::File});
}

// The size of an entry's file, as a check wanted it.
EMSCRIPTEN_KEEPALIVE void veltrand_folder_size(int which, int entry, double size)
{
    FolderOf(which).Held.GiveSize(static_cast<size_t>(entry), static_cast<uint64_t>(size));
}

// Bytes the page read of an entry's file, as a check wanted them.
EMSCRIPTEN_KEEPALIVE void veltrand_folder_give(int which, int entry, double offset, int length, const char* bytes,
                                               int count)
{
    FolderOf(which).Held.Give(static_cast<size_t>(entry), static_cast<uint64_t>(offset), static_cast<size_t>(length),
                              std::string(bytes, static_cast<size_t>(count)));
}

// The editor's bytes stand in for the file it holds from the folder (which:
// the vehicle's settings file, or the simulator's ATS.ini); a count below 0
// gives the folder's own file back.
EMSCRIPTEN_KEEPALIVE void veltrand_folder_edit(int which, const char* bytes, int count)
{
    PageFolder& folder = FolderOf(which);
    folder.Edited =
        count < 0 ? std::nullopt : std::optional<std::string>(std::string(bytes, static_cast<size_t>(count)));
}

// Checks the vehicle folder as veltrand-drive --check FOLDER does, with the
// simulator's folder where it is open; prints what the program prints and
// answers its exit status, or page::FolderIncomplete when bytes are wanted.
EMSCRIPTEN_KEEPALIVE int veltrand_folder_check(int unit)
{
    constexpr auto Vehicle = static_cast<size_t>(page::FolderCode::Vehicle);
    constexpr auto Simulator = static_cast<size_t>(page::FolderCode::Simulator);
    const FolderView vehicle = ViewOf(Vehicle, lastSettingsName);
    const std::optional<FolderView> simulator =
        folders[Simulator].Open ? std::optional(ViewOf(Simulator, std::string(WorkingDirectorySettingsName)))
                                : std::nullopt;
    const Checker checker{"this workbench", VersionNamed(VELTRAND_VERSION).value_or(FileVersion{})};
    const FolderCheck check = CheckVehicleFolder(vehicle, simulator ? &*simulator : nullptr, checker);
    wanted = check.Needed;
    if (check.Result == FolderCheck::Outcome::Incomplete)
        return page::FolderIncomplete;
    WriteReport(check, UnitFrom(unit), std::cout);
    std::cout.flush();
    checkFindings = check.Findings();
    const CheckedPlugin* plugin = check.First();
    lastSettingsName = plugin != nullptr ? plugin->SettingsName : std::string();
    checkedSettings = vehicle.PathOf(lastSettingsName);
    // An entry the editor's text stood in for is none of the listing's.
    const auto listed = [](const std::optional<size_t>& entry, size_t which) {
        return entry && *entry < folders.at(which).View.Entries.size() ? entry : std::nullopt;
    };
    lastSettingsEntry = plugin != nullptr ? listed(plugin->SettingsEntry, Vehicle) : std::nullopt;
    lastWorkingDirectoryEntry = plugin != nullptr ? listed(plugin->WorkingDirectoryEntry, Simulator) : std::nullopt;
    return StatusOf(check);
}

// The sizes the last check wanted, a line "FOLDER ENTRY" each.
EMSCRIPTEN_KEEPALIVE const char* veltrand_folder_wanted_sizes()
{
    static std::string text;
    text.clear();
    for (size_t which = 0; which < FolderRoleCount; ++which)
        for (const size_t entry : wanted.Sizes[which])
            text += std::to_string(which) + " " + std::to_string(entry) + "\n";
    return text.c_str();
}

// What the last check wanted, a line "FOLDER ENTRY OFFSET LENGTH" each.
EMSCRIPTEN_KEEPALIVE const char* veltrand_folder_wanted()
{
    static std::string text;
    text.clear();
    for (size_t which = 0; which < FolderRoleCount; ++which)
        for (const Wanted::Range& range : wanted.Ranges[which])
            text += std::to_string(which) + " " + std::to_string(range.Entry) + " " + std::to_string(range.Offset) +
                    " " + std::to_string(range.Length) + "\n";
    return text.c_str();
}

// The settings file of the plug-in the last check found, for the editor to
// hold: its name; empty where there was no plug-in.
EMSCRIPTEN_KEEPALIVE const char* veltrand_folder_settings_name() { return lastSettingsName.c_str(); }

// Its entry in the vehicle folder's listing, for the page to read it whole;
// -1 where the check read no such file.
EMSCRIPTEN_KEEPALIVE int veltrand_folder_settings_entry()
{
    return lastSettingsEntry ? static_cast<int>(*lastSettingsEntry) : -1;
}

// The simulator's folder's ATS.ini, for the page to show; -1 where the
// check read none.
EMSCRIPTEN_KEEPALIVE int veltrand_folder_ats_entry()
{
    return lastWorkingDirectoryEntry ? static_cast<int>(*lastWorkingDirectoryEntry) : -1;
}

}  // extern "C"

// The live cab: the module loaded once, driven frame by frame as the page's
// clock runs, with its chart beside it, whose copy of the indicator tells how
// much of each settle wait is left.
namespace {

struct LiveCab {
    HostModule Module{ModulePath};
    ScenarioRecorder Session;
    PluginApi Api;
    // With the settings the module runs with (read once it is loaded, above);
    // begins again where the module reads its settings again.
    ChartModel Chart{SettingsInEffect(ModulePath)};
    int32_t Panel[PanelElementCount];
    FrameRecord Record;
    std::string Svg;
    LiveCab() { std::fill(std::begin(Panel), std::end(Panel), UntouchedElement); }

    // A movement or call: for the session, the module and the chart.
    void Event(ScenarioEvent::Kind what, int32_t value = 0)
    {
        Session.Event(what, value);
        const ScenarioEvent event{0, what, value, 0};
        ApplyEvent(event, Api);
        Chart.Event(event, Record.Time);
    }
};

std::unique_ptr<LiveCab> cab;

// What a frame shows, for the page to draw, at the places page::Shown names.
std::array<int32_t, static_cast<size_t>(page::Shown::Count)> shown{};

int32_t& Shown(page::Shown what) { return shown[static_cast<size_t>(what)]; }
static_assert(static_cast<size_t>(page::Shown::PowerElement) + 2 * OutputCount ==
                  static_cast<size_t>(page::Shown::PowerWait),
              "each output has its element and value, in panel order");

}  // namespace

extern "C" {

// Loads the module as the simulator does; 0 when it is ready.
EMSCRIPTEN_KEEPALIVE int veltrand_live_load()
{
    PlaceTheModule();
    cab = std::make_unique<LiveCab>();
    if (!cab->Module.IsLoaded() || !ResolvePluginApi(cab->Module, cab->Api).empty()) {
        cab.reset();
        return ExitProblems;
    }
    return ExitDone;
}

EMSCRIPTEN_KEEPALIVE void veltrand_live_power(int32_t notch) { cab->Event(ScenarioEvent::Kind::Power, notch); }

EMSCRIPTEN_KEEPALIVE void veltrand_live_brake(int32_t notch) { cab->Event(ScenarioEvent::Kind::Brake, notch); }

EMSCRIPTEN_KEEPALIVE void veltrand_live_reverser(int32_t position)
{
    cab->Event(ScenarioEvent::Kind::Reverser, position);
}

EMSCRIPTEN_KEEPALIVE void veltrand_live_initialize() { cab->Event(ScenarioEvent::Kind::Initialize); }

// The session so far as a scenario file's text.
EMSCRIPTEN_KEEPALIVE const char* veltrand_live_session()
{
    static std::string text;
    text = cab ? cab->Session.Text("A session in the workbench.") : std::string();
    return text.c_str();
}

// The simulator starts a thread: the module reads its settings file again.
EMSCRIPTEN_KEEPALIVE void veltrand_live_thread_start()
{
    cab->Session.Note("the simulator started a thread and the plug-in read its settings file again; a replay "
                      "reads the settings file once, at the start");
    veltrand_thread_attach();
    cab->Chart = ChartModel(SettingsInEffect(ModulePath), cab->Chart.Indicator());
}

// The chart of the last span time units, as the driver draws it. unit as for
// veltrand_check.
EMSCRIPTEN_KEEPALIVE const char* veltrand_live_chart(int32_t span, int unit)
{
    std::ostringstream svg;
    WriteSvgChart(cab->Chart.Recent(span), svg, UnitFrom(unit));
    cab->Svg = svg.str();
    return cab->Svg.c_str();
}

// One frame at the host time; answers where the page finds what it shows.
EMSCRIPTEN_KEEPALIVE const int32_t* veltrand_live_frame(int32_t time)
{
    cab->Session.Frame(time);
    VehicleState state{};
    state.Time = time;
    const HandleSet handles = cab->Api.Elapse(state, cab->Panel, nullptr);
    const IndicatorSettings& settings = cab->Chart.Settings();
    Shown(page::Shown::PowerHandle) = handles.Power;
    Shown(page::Shown::BrakeHandle) = handles.Brake;
    Shown(page::Shown::ReverserHandle) = handles.Reverser;
    for (const PanelOutput& output : PanelOutputs) {
        // Each output's element and value stand side by side, in panel order.
        const size_t at = static_cast<size_t>(page::Shown::PowerElement) + 2 * static_cast<size_t>(output.Which);
        const int32_t element = PanelIndexOf(settings, output.Which);
        const bool on = OutputShownAt(settings, element) == output.Which;
        shown[at] = on ? element : -1;
        shown[at + 1] = on ? cab->Panel[element] : 0;
    }
    cab->Record.Time = time;
    cab->Record.Handles = handles;
    CollectWritten(cab->Panel, cab->Record.Written);
    cab->Chart.Frame(cab->Record);
    const IndicatorState& indicator = cab->Chart.Indicator();
    Shown(page::Shown::PowerWait) = indicator.PowerFollowsAt(time) ? 0 : WrappingAdd(indicator.PowerDueTime, -time) + 1;
    Shown(page::Shown::BrakeWait) = indicator.BrakeFollowsAt(time) ? 0 : WrappingAdd(indicator.BrakeDueTime, -time) + 1;
    Shown(page::Shown::NotchLag) = ReadSetting(settings.NotchLag);
    return shown.data();
}

}  // extern "C"
