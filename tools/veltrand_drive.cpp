// veltrand-drive: loads a plug-in module and plays a scenario against it the
// way the host simulator would, printing what the module returned and wrote
// into the panel array as each frame runs.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "check_command.h"
#include "file_bytes.h"
#include "host_module.h"
#include "indicator_settings.h"
#include "plugin_api.h"
#include "profile.h"
#include "report.h"
#include "scenario.h"
#include "settings_check.h"
#include "settings_file.h"
#include "settings_path.h"
#include "svg_chart.h"

namespace fs = std::filesystem;

namespace {

// Exit statuses that main returns, as the help text lists them. ExitRunFailed means the module
// could not be loaded, lacks an entry point or wrote into the sound array. ExitUsage covers usage
// errors and any scenario or SVG file that cannot be read, parsed or written.
constexpr int ExitRunFailed = 1;
constexpr int ExitUsage = 2;

// Printed by --help and again after every command-line error, so it must stay in step with what
// ParseOptions accepts.
const char* const Usage =
    "usage: veltrand-drive [--all | --csv] [--svg FILE] MODULE SCENARIO\n"
    "       veltrand-drive --check MODULE | --check FILE.ini\n";

void PrintHelp()
{
    std::cout << Usage
              << "\n"
                 "Loads MODULE (Veltrand.dll, or Veltrand.so on Linux) the way the simulator does, from\n"
                 "this working directory, and plays SCENARIO against it. Prints the settings the module\n"
                 "runs with, then the frames at which anything changed: the handles Elapse returned\n"
                 "and every panel element the module wrote.\n"
                 "\n"
                 "options:\n"
                 "  --all       print every frame, not only those at which something changed\n"
                 "  --csv       print every frame as comma-separated values; the settings lines go\n"
                 "              to standard error, so that standard output is the CSV alone\n"
                 "  --svg FILE  also draw the run as an SVG chart into FILE\n"
                 "  --check MODULE\n"
                 "              do not load MODULE: say which settings files it would read when loaded\n"
                 "              from this working directory (./ATS.ini, then the .ini beside it), the\n"
                 "              values it would end up with and where each comes from, and every\n"
                 "              likely mistake in the files, as PATH:LINE: warning: TEXT\n"
                 "  --check FILE.ini\n"
                 "              the same for one settings file alone, over the defaults\n"
                 "  --help      print this help and exit\n"
                 "  --version   print the version and exit\n"
                 "\n"
                 "A scenario file has one instruction a line; '#' starts a comment:\n"
                 "  frames FROM TO step STEP   an Elapse at host time FROM, FROM+STEP, ... up to TO\n"
                 "  at TIME EVENT [NUMBER]     an event just after the frame at TIME; every TIME must\n"
                 "                             lie within some 'frames' range\n"
                 "events:\n";
    // The event list is built from the EventWords table rather than written out, so the help
    // follows the words the parser knows. A word that takes a number is shown with " N" and its
    // Number text.
    for (const EventWord& word : EventWords) {
        const std::string name = std::string(word.Word) + (*word.Number != '\0' ? " N" : "");
        // Pads the name to 14 columns so the descriptions line up, with at least one space for
        // longer names; "power N" (7 characters) gets 7 spaces.
        std::cout << "  " << name << std::string(name.size() < 14 ? 14 - name.size() : 1, ' ')
                  << (*word.Number != '\0' ? std::string("N: ") + word.Number : std::string()) << "\n";
    }
    std::cout << "  (initialize calls Initialize; time N makes the host clock read N from here on;\n"
                 "   beacon, door-open and door-close call the entry points the module ignores)\n"
                 "\n"
                 "exit status:\n"
                 "  0  the run completed; with --check, nothing was found\n"
                 "  1  with --check: there are warnings\n"
                 "  1  the module could not be loaded, lacks an entry point, or wrote into the sound array;\n"
                 "  2  a usage error, or a file that cannot be read, parsed or written\n";
}

// Format left at ChangedFrames means neither --all nor --csv was given; a non-empty CheckPath
// selects check mode in main.
struct Options {
    FrameReport::Format Format = FrameReport::Format::ChangedFrames;
    std::string CheckPath;
    std::string SvgPath;
    std::string ModulePath;
    std::string ScenarioPath;
    bool Help = false;
    bool Version = false;
};

// Returns what is wrong with the command line, or nothing.
std::string ParseOptions(int argc, char** argv, Options& options)
{
    // Counts MODULE, then SCENARIO; a third positional argument is an error.
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            options.Help = true;
        } else if (argument == "--version") {
            options.Version = true;
        } else if (argument == "--all" || argument == "--csv") {
            // Format is no longer the default once either flag has been seen, so a second --all or
            // --csv is rejected, even a repeat of the same one.
            if (options.Format != FrameReport::Format::ChangedFrames)
                return "--all and --csv go alone";
            options.Format = argument == "--all" ? FrameReport::Format::AllFrames : FrameReport::Format::Csv;
        } else if (argument == "--check") {
            // --check and --svg take the next argument as their value even when it begins with
            // '-'.
            if (i + 1 >= argc)
                return "--check needs a MODULE or a FILE.ini";
            options.CheckPath = argv[++i];
        } else if (argument == "--svg") {
            if (i + 1 >= argc)
                return "--svg needs a FILE";
            options.SvgPath = argv[++i];
        } else if (argument.size() > 1 && argument[0] == '-') {
            return "unknown option " + argument;
        } else if (positional == 0) {
            options.ModulePath = argument;
            ++positional;
        } else if (positional == 1) {
            options.ScenarioPath = argument;
            ++positional;
        } else {
            return "unexpected argument " + argument;
        }
    }
    // Check mode accepts no MODULE, SCENARIO, --svg, --all or --csv beside it.
    if (!options.CheckPath.empty())
        return positional == 0 && options.SvgPath.empty() && options.Format == FrameReport::Format::ChangedFrames
                   ? std::string()
                   : "--check goes alone";
    // --help and --version need no positional arguments; otherwise both MODULE and SCENARIO are
    // required.
    if (options.Help || options.Version || positional == 2)
        return {};
    return positional == 0 ? "expected a MODULE and a SCENARIO" : "expected a SCENARIO after the MODULE";
}

// The settings files the module reads when it is loaded from the current
// working directory, as the user named the module, and whether each exists.
struct SettingsFiles {
    std::string ModuleFile;  // shown as derived from the module path as given
    std::string ModuleFileToRead;
    bool WorkingDirectoryFileExisted;
    bool ModuleFileExisted;
};

// ModuleFile is derived from the path as typed and is used only for display; ModuleFileToRead
// comes from the absolute path and is the file actually tested. main calls this before loading the
// module, so these existence flags describe the folder before the module could create anything.
SettingsFiles FindSettingsFiles(const Options& options, const fs::path& module)
{
    SettingsFiles files;
    files.ModuleFile = SettingsPathFor(options.ModulePath).value_or("");
    files.ModuleFileToRead = SettingsPathFor(Utf8Path(module)).value_or("");
    files.WorkingDirectoryFileExisted = platform::EntryExists(std::string(WorkingDirectorySettings).c_str());
    files.ModuleFileExisted = platform::EntryExists(files.ModuleFileToRead.c_str());
    return files;
}

// The values the module runs with, read as the module reads them once it is
// loaded: the defaults, then "./ATS.ini", then its own file.
IndicatorSettings SettingsInEffect(const SettingsFiles& files)
{
    IndicatorSettings settings;
    settings.LoadFrom("");
    settings.LoadFrom(files.ModuleFileToRead);
    return settings;
}

void WriteSettingsLines(std::ostream& out, int32_t version, const SettingsFiles& files, const IndicatorSettings& settings)
{
    // 16 bytes hold "0x", eight hex digits and the terminator. The cast to unsigned prints a
    // negative version as its bit pattern, so -1 prints as 0xFFFFFFFF.
    char versionText[16];
    std::snprintf(versionText, sizeof versionText, "0x%08X", static_cast<unsigned>(version));
    out << "# plug-in version " << versionText << "\n";
    out << "# settings: " << WorkingDirectorySettings << (files.WorkingDirectoryFileExisted ? " read" : " not found")
        << "\n";
    out << "# settings: " << files.ModuleFile;
    // Called after the load, so a file that was missing in the earlier snapshot but exists now
    // must have been created by the module.
    if (files.ModuleFileExisted)
        out << " read\n";
    else if (platform::EntryExists(files.ModuleFileToRead.c_str()))
        out << " created by the module (it did not exist)\n";
    else
        out << " not found, and the module could not create it\n";
    out << "# in effect:";
    // Walks the SettingsKeys member-pointer table, so any key added to that table is printed here
    // too.
    for (size_t key = 0; key < SettingsKeyCount; ++key)
        out << " " << KeyName(key) << "=" << settings.*SettingsKeys[key].Field;
    out << "\n";
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (std::string problem = ParseOptions(argc, argv, options); !problem.empty()) {
        std::cerr << "veltrand-drive: " << problem << "\n" << Usage << "Try 'veltrand-drive --help'.\n";
        return ExitUsage;
    }
    if (options.Help) {
        PrintHelp();
        return 0;
    }
    if (options.Version) {
        std::cout << "veltrand-drive " << VELTRAND_VERSION << "\n";
        return 0;
    }
    // Check mode returns its own status before any scenario is read or module loaded.
    if (!options.CheckPath.empty())
        return RunSettingsCheck(options.CheckPath);

    const std::optional<std::string> text = ReadFileBytes(options.ScenarioPath);
    if (!text) {
        std::cerr << "veltrand-drive: cannot read " << options.ScenarioPath << ": " << std::strerror(errno) << "\n";
        return ExitUsage;
    }
    Scenario scenario;
    std::string error;
    if (!ParseScenario(*text, options.ScenarioPath, scenario, error)) {
        std::cerr << error << "\n";
        return ExitUsage;
    }

    // The SVG file is opened before the module is loaded, so an unwritable path fails before
    // anything runs.
    std::ofstream svg;
    if (!options.SvgPath.empty()) {
        svg.open(fs::path(options.SvgPath), std::ios::binary);
        if (!svg) {
            std::cerr << "veltrand-drive: cannot write " << options.SvgPath << ": " << std::strerror(errno) << "\n";
            return ExitUsage;
        }
    }

    // An absolute path, so that the loader takes exactly this file and does
    // not search for one of the same name elsewhere.
    const fs::path modulePath = fs::absolute(fs::path(options.ModulePath));
    // Must come before the HostModule is constructed: the load can create the module's settings
    // file, and WriteSettingsLines tells that case apart by comparing against this snapshot.
    const SettingsFiles files = FindSettingsFiles(options, modulePath);
    HostModule module(modulePath);
    if (!module.IsLoaded()) {
        std::cerr << "veltrand-drive: cannot load " << options.ModulePath << ": " << module.Error() << "\n";
        return ExitRunFailed;
    }
    PluginApi api;
    if (std::string missing = ResolvePluginApi(module, api); !missing.empty()) {
        std::cerr << "veltrand-drive: " << options.ModulePath << " does not export the entry point " << missing << "\n";
        return ExitRunFailed;
    }

    const IndicatorSettings settings = SettingsInEffect(files);
    const bool csv = options.Format == FrameReport::Format::Csv;
    // With --csv the settings lines go to standard error so that standard output is the CSV alone.
    WriteSettingsLines(csv ? std::cerr : std::cout, api.GetPluginVersion(), files, settings);

    FrameReport report(std::cout, options.Format);
    ChartRecorder chart(settings);
    RunObserver observer;
    // Every frame goes to the report; the chart records frames only when an SVG was asked for, and
    // events are forwarded to it only in that case.
    observer.Frame = [&](const FrameRecord& frame) {
        report.Frame(frame);
        if (svg.is_open())
            chart.Frame(frame);
    };
    if (svg.is_open())
        observer.Event = [&](const ScenarioEvent& event, int32_t hostTime) { chart.Event(event, hostTime); };
    const RunSummary run = PlayScenario(scenario, api, observer);
    // Standard output is flushed here so the whole report appears before any message written to
    // standard error below.
    module.Unload();
    std::cout.flush();

    if (svg.is_open()) {
        chart.Write(svg);
        svg.close();
        // Closing flushes the buffered chart, and a failure there shows only in the stream state
        // afterwards.
        if (!svg) {
            std::cerr << "veltrand-drive: cannot write " << options.SvgPath << "\n";
            return ExitUsage;
        }
    }
    // Checked after the chart is written, so a run that touched the sound array still leaves its
    // SVG before exiting with 1.
    if (run.SoundTouched) {
        std::cerr << "veltrand-drive: the module wrote into the sound array\n";
        return ExitRunFailed;
    }
    return 0;
}
