#include "run_command.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <system_error>
#include <utility>

#include "chart_model.h"
#include "exit_status.h"
#include "frame_report.h"
#include "host_module.h"
#include "input_file.h"
#include "module_file.h"
#include "profile.h"
#include "scenario.h"
#include "scenario_player.h"
#include "settings_file.h"
#include "settings_path.h"
#include "settle_watch.h"
#include "svg_chart.h"

namespace fs = std::filesystem;

namespace {

// A file written under a temporary name beside its target, and renamed over
// the target by Commit; removed unless committed.
class PendingFile {
public:
    explicit PendingFile(const fs::path& target) : target_(target)
    {
        std::random_device random;
        temporary_ = target;
        temporary_ += ".tmp" + std::to_string(random());
        stream_.open(temporary_, std::ios::binary);
    }
    ~PendingFile()
    {
        if (stream_.is_open())
            stream_.close();
        if (!committed_) {
            std::error_code ignored;
            fs::remove(temporary_, ignored);
        }
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool IsOpen() const { return stream_.is_open(); }
    std::ostream& Stream() { return stream_; }

    // Closes the file and puts it in place; false when it could not be
    // written or renamed.
    bool Commit()
    {
        stream_.close();
        if (!stream_)
            return false;
        std::error_code error;
        fs::rename(temporary_, target_, error);
        committed_ = !error;
        return committed_;
    }

private:
    fs::path target_;
    fs::path temporary_;
    std::ofstream stream_;
    bool committed_ = false;
};

// The settings files the module read when it was loaded, as the user named
// the module, and whether each existed before.
struct SettingsFiles {
    std::string ModuleFile;        // derived from the module path as given
    std::string ModuleFileToRead;  // derived from the absolute path
    bool WorkingDirectoryFileExisted = false;
    bool ModuleFileExisted = false;
};

SettingsFiles FindSettingsFiles(const std::string& givenPath, const fs::path& module)
{
    SettingsFiles files;
    files.ModuleFile = SettingsPathFor(givenPath).value_or("");
    files.ModuleFileToRead = SettingsPathFor(Utf8Path(module)).value_or("");
    files.WorkingDirectoryFileExisted = platform::EntryExists(std::string(WorkingDirectorySettings).c_str());
    files.ModuleFileExisted = platform::EntryExists(files.ModuleFileToRead.c_str());
    return files;
}

// A file's path as the author knows the file (RunOptions::ShownAs).
std::string ShownName(const RunOptions& options, const std::string& path)
{
    const auto known = options.ShownAs.find(path);
    return known != options.ShownAs.end() ? known->second : path;
}

void WriteSettingsLines(std::ostream& out, int32_t version, const SettingsFiles& files,
                        const IndicatorSettings& settings, const RunOptions& options)
{
    // The version of the simulator's plug-in interface the plug-in was made
    // for, as it answers the simulator: major in the high half, minor low.
    constexpr unsigned HalfBits = 16;
    const auto number = static_cast<unsigned>(version);
    out << "# made for the simulator's plug-in interface, version " << (number >> HalfBits) << "." << (number & 0xFFFFU)
        << "\n";
    // ATS.ini is read from the folder the simulator starts in, which the
    // author knows by that, not by a path.
    const std::string ats(WorkingDirectorySettings);
    out << "# settings: "
        << (options.ShownAs.contains(ats) ? ShownName(options, ats) : "ATS.ini (in the folder the simulator starts in)")
        << (files.WorkingDirectoryFileExisted ? " read" : " not found") << "\n";
    out << "# settings: " << ShownName(options, files.ModuleFile);
    if (files.ModuleFileExisted)
        out << " read\n";
    else if (platform::EntryExists(files.ModuleFileToRead.c_str()))
        out << " made by the plug-in (there was none)\n";
    else
        out << " not found, and the plug-in could not make it: can the folder be written?\n";
    out << "# in effect:";
    for (const SettingsKey& key : SettingsKeys)
        out << " " << key.Name << "=" << settings.*key.Field;
    out << "\n";
}

int Fail(const std::string& message, int status)
{
    std::cerr << "veltrand-drive: " << message << "\n";
    return status;
}

}  // namespace

int RunScenario(const RunOptions& options, const std::function<void(double share)>& progress, ChartModel* kept)
{
    const InputFile file = ReadInputFile(PathFromUtf8(options.ScenarioPath));
    if (!file.Bytes)
        return Fail("cannot read " + ShownName(options, options.ScenarioPath) + ": " + file.Problem, ExitCannotRun);
    const ParsedScenario parsed = ParseScenario(*file.Bytes);
    if (!parsed.Errors.empty()) {
        for (const ScenarioError& error : parsed.Errors)
            std::cerr << ErrorMessage(ShownName(options, options.ScenarioPath), error) << "\n";
        return ExitCannotRun;
    }

    std::optional<PendingFile> svg;
    if (options.SvgPath) {
        svg.emplace(PathFromUtf8(*options.SvgPath));
        if (!svg->IsOpen())
            return Fail("cannot write " + *options.SvgPath, ExitCannotRun);
    }

    // An absolute path, so that the loader takes exactly this file and does
    // not search for one of the same name elsewhere.
    std::error_code error;
    const fs::path modulePath = fs::absolute(PathFromUtf8(options.ModulePath), error);
    if (error)
        return Fail("cannot load " + options.ModulePath + ": " + error.message(), ExitProblems);
    if (const std::string problem = ModuleProblem(KindOf(modulePath), PluginModuleName()); !problem.empty())
        return Fail("cannot load " + options.ModulePath + ": " + problem, ExitProblems);
    const SettingsFiles files = FindSettingsFiles(options.ModulePath, modulePath);
    HostModule module(modulePath);
    if (!module.IsLoaded())
        return Fail("cannot load " + options.ModulePath + ": " + module.Error(), ExitProblems);
    PluginApi api;
    if (std::string missing = ResolvePluginApi(module, api); !missing.empty())
        return Fail(options.ModulePath + " is not a whole plug-in for the simulator: it lacks " + missing +
                        ", which the simulator calls; copy the DLL again from the package",
                    ExitProblems);

    const IndicatorSettings settings = SettingsInEffect(Utf8Path(modulePath));
    const bool csv = options.Format == FrameReport::Format::Csv;
    WriteSettingsLines(csv ? std::cerr : std::cout, api.GetPluginVersion(), files, settings, options);

    FrameReport report(std::cout, options.Format, options.Unit);
    ChartModel chart(settings);
    const bool charting = svg || kept != nullptr;
    RunObserver observer;
    SettleWatch settling(settings);
    observer.Frame = [&](const FrameRecord& frame) {
        report.Frame(frame);
        settling.Frame(frame.Time);
        if (charting)
            chart.Frame(frame);
    };
    observer.Event = [&](const ScenarioEvent& event, int32_t hostTime) {
        report.Event(event, hostTime);
        settling.Event(event, hostTime);
        if (charting)
            chart.Event(event, hostTime);
    };
    observer.Progress = progress;
    const RunSummary run = PlayScenario(parsed.Script, api, observer);
    module.Unload();
    std::cout.flush();

    // A movement the panel never showed: the scenario ends inside its
    // settle window.
    for (const SettleWatch::Unshown& movement : settling.Left())
        std::cerr << ShownName(options, options.ScenarioPath) << ":" << movement.Movement.Line
                  << ": note: " << settling.Words(movement) << "\n";
    if (run.SoundTouched)
        return Fail(
            "the plug-in changed the train's sounds, which it must never do; copy the DLL again from the package",
            ExitProblems);
    if (svg) {
        WriteSvgChart(chart, svg->Stream(), options.Unit);
        if (!svg->Commit())
            return Fail("cannot write " + *options.SvgPath, ExitCannotRun);
    }
    if (kept != nullptr)
        *kept = std::move(chart);
    return ExitDone;
}
