// veltrand-drive: loads a plug-in module and plays a scenario against it the
// way the host simulator would, printing what the module returned and wrote
// into the panel array as each frame runs.

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "host_module.h"
#include "indicator_settings.h"
#include "plugin_api.h"
#include "profile.h"
#include "report.h"
#include "scenario.h"
#include "profile_text.h"
#include "settings_check.h"
#include "settings_file.h"
#include "settings_path.h"
#include "svg_chart.h"

namespace fs = std::filesystem;

namespace {

constexpr int ExitRunFailed = 1;
constexpr int ExitUsage = 2;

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
    for (const EventWord& word : EventWords) {
        const std::string name = std::string(word.Word) + (*word.Number != '\0' ? " N" : "");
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
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            options.Help = true;
        } else if (argument == "--version") {
            options.Version = true;
        } else if (argument == "--all" || argument == "--csv") {
            if (options.Format != FrameReport::Format::ChangedFrames)
                return "--all and --csv go alone";
            options.Format = argument == "--all" ? FrameReport::Format::AllFrames : FrameReport::Format::Csv;
        } else if (argument == "--check") {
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
    if (!options.CheckPath.empty())
        return positional == 0 && options.SvgPath.empty() && options.Format == FrameReport::Format::ChangedFrames
                   ? std::string()
                   : "--check goes alone";
    if (options.Help || options.Version || positional == 2)
        return {};
    return positional == 0 ? "expected a MODULE and a SCENARIO" : "expected a SCENARIO after the MODULE";
}

std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

// The settings files the module reads when it is loaded from the current
// working directory, as the user named the module, and whether each exists.
struct SettingsFiles {
    std::string ModuleFile;  // shown as derived from the module path as given
    std::string ModuleFileToRead;
    bool WorkingDirectoryFileExisted;
    bool ModuleFileExisted;
};

SettingsFiles FindSettingsFiles(const Options& options, const fs::path& module)
{
    SettingsFiles files;
    files.ModuleFile = SettingsPathFor(options.ModulePath).value_or("");
    files.ModuleFileToRead = SettingsPathFor(Utf8(module)).value_or("");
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
    char versionText[16];
    std::snprintf(versionText, sizeof versionText, "0x%08X", static_cast<unsigned>(version));
    out << "# plug-in version " << versionText << "\n";
    out << "# settings: " << WorkingDirectorySettings << (files.WorkingDirectoryFileExisted ? " read" : " not found")
        << "\n";
    out << "# settings: " << files.ModuleFile;
    if (files.ModuleFileExisted)
        out << " read\n";
    else if (platform::EntryExists(files.ModuleFileToRead.c_str()))
        out << " created by the module (it did not exist)\n";
    else
        out << " not found, and the module could not create it\n";
    out << "# in effect:";
    for (const SettingsKey& key : SettingsKeys) {
        std::string name = key.Text;
        name.erase(name.find_last_not_of(' ') + 1);
        out << " " << name << "=" << settings.*key.Field;
    }
    out << "\n";
}

std::optional<std::string> ReadFile(const std::string& path)
{
    std::ifstream file(fs::path(path), std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool EndsWithIni(const std::string& path)
{
    std::string tail = path.size() >= SettingsExtension.size() ? path.substr(path.size() - SettingsExtension.size()) : "";
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == SettingsExtension;
}

// A settings file as the check meets it: read when it is a regular file;
// anything else at that path is a finding, never opened (a FIFO would block).
CheckedFile ReadSettingsFile(const std::string& path, std::vector<Finding>& findings)
{
    std::error_code error;
    const fs::file_status status = fs::status(fs::path(path), error);
    if (!fs::exists(status))
        return {path, std::nullopt};
    if (!fs::is_regular_file(status)) {
        findings.push_back({path, 0, "this is not a regular file: nothing is read from it, and the module does not "
                                     "replace it"});
        return {path, std::nullopt};
    }
    std::optional<std::string> bytes = ReadFile(path);
    if (!bytes)
        findings.push_back({path, 0, "this file cannot be read: " + std::string(std::strerror(errno))});
    return {path, std::move(bytes)};
}

// Where Windows' own profile functions read a file differently from the
// check, the module goes by Windows: say so.
void CompareWithTheSystem(const CheckedFile& file, std::vector<Finding>& findings)
{
    if (!platform::ProfileFunctionsAreTheSystems || !file.Bytes)
        return;
    // An absolute path: given a bare file name, the profile functions look in
    // the Windows folder, not in the working directory.
    const std::string path = Utf8(fs::absolute(fs::path(file.Path)));
    for (size_t key = 0; key < SettingsKeyCount; ++key) {
        constexpr int32_t Absent = INT32_MIN + 0x5EED;
        const int32_t system = platform::ReadProfileInteger(SettingsSection, SettingsKeys[key].Text, Absent, path.c_str());
        const int32_t check = profile::ReadInt(*file.Bytes, SettingsSection, SettingsKeys[key].Text, Absent);
        if (system != check)
            findings.push_back({file.Path, 0, "Windows reads " + KeyName(key) + " in this file as " +
                                                  (system == Absent ? "absent" : std::to_string(system)) +
                                                  ", where this check reads " +
                                                  (check == Absent ? "absent" : std::to_string(check)) +
                                                  "; the module goes by Windows"});
    }
}

void WriteFinding(const Finding& finding)
{
    std::cout << finding.Path;
    if (finding.Line != 0)
        std::cout << ":" << finding.Line;
    std::cout << ": warning: " << finding.Text << "\n";
}

// --check: what the module would read, without loading it.
int RunCheck(const Options& options)
{
    std::vector<Finding> fileFindings;
    std::vector<CheckedFile> files;
    if (EndsWithIni(options.CheckPath)) {
        files.push_back(ReadSettingsFile(options.CheckPath, fileFindings));
        if (!files.back().Bytes && fileFindings.empty()) {
            std::cerr << "veltrand-drive: cannot read " << options.CheckPath << ": no such file\n";
            return ExitUsage;
        }
        std::cout << "# " << options.CheckPath << ": checked alone, over the defaults\n";
    } else {
        std::error_code error;
        if (!fs::is_regular_file(fs::path(options.CheckPath), error)) {
            std::cerr << "veltrand-drive: cannot read " << options.CheckPath << ": no such module\n";
            return ExitUsage;
        }
        const std::string moduleFile = SettingsPathFor(options.CheckPath).value_or("");
        files.push_back(ReadSettingsFile(std::string(WorkingDirectorySettings), fileFindings));
        files.push_back(ReadSettingsFile(moduleFile, fileFindings));
        std::cout << "# " << WorkingDirectorySettings
                  << (files[0].Bytes ? ": found in the working directory, read first" : ": not found in the working directory")
                  << "\n# " << moduleFile
                  << (files[1].Bytes ? ": found beside the module, read next"
                                     : ": not found; the module creates it when loaded, with the values below")
                  << "\n";
    }

    SettingsCheck check = CheckSettings(files);
    for (const CheckedFile& file : files)
        CompareWithTheSystem(file, check.Findings);
    for (size_t key = 0; key < SettingsKeyCount; ++key) {
        const CheckedValue& value = check.Values[key];
        const std::string setting = KeyName(key) + "=" + std::to_string(value.Value);
        const std::string source = value.Path.empty() ? "default" : value.Path + ":" + std::to_string(value.Line);
        const std::string meaning = ValueMeaning(check, key);
        std::cout << setting << std::string(setting.size() < 28 ? 28 - setting.size() : 1, ' ') << source;
        if (!meaning.empty())
            std::cout << std::string(source.size() < 20 ? 20 - source.size() : 1, ' ') << meaning;
        std::cout << "\n";
    }
    for (const Finding& finding : fileFindings)
        WriteFinding(finding);
    for (const Finding& finding : check.Findings)
        WriteFinding(finding);
    return fileFindings.empty() && check.Findings.empty() ? 0 : 1;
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
    if (!options.CheckPath.empty())
        return RunCheck(options);

    const std::optional<std::string> text = ReadFile(options.ScenarioPath);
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
    WriteSettingsLines(csv ? std::cerr : std::cout, api.GetPluginVersion(), files, settings);

    FrameReport report(std::cout, options.Format);
    ChartRecorder chart(settings);
    RunObserver observer;
    observer.Frame = [&](const FrameRecord& frame) {
        report.Frame(frame);
        if (svg.is_open())
            chart.Frame(frame);
    };
    if (svg.is_open())
        observer.Event = [&](const ScenarioEvent& event, int32_t hostTime) { chart.Event(event, hostTime); };
    const RunSummary run = PlayScenario(scenario, api, observer);
    module.Unload();
    std::cout.flush();

    if (svg.is_open()) {
        chart.Write(svg);
        svg.close();
        if (!svg) {
            std::cerr << "veltrand-drive: cannot write " << options.SvgPath << "\n";
            return ExitUsage;
        }
    }
    if (run.SoundTouched) {
        std::cerr << "veltrand-drive: the module wrote into the sound array\n";
        return ExitRunFailed;
    }
    return 0;
}
