// Loads copies of the built module the way a host does, on the real loader,
// and checks where the module takes its settings from and which files it
// reads, creates or leaves alone. Built for Linux and for Windows; the thread
// cases need the Windows loader's thread notifications.
//
//   startup_host MODULE SCRATCH_FOLDER

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "host_module.h"
#include "plugin_api.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

int failures = 0;

void Check(bool ok, const std::string& what)
{
    if (!ok) {
        ++failures;
        std::printf("FAIL: %s\n", what.c_str());
    }
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The keys of a settings file in file order, names and values trimmed.
std::vector<std::pair<std::string, std::string>> Keys(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> keys;
    std::istringstream lines(text);
    auto trim = [](std::string s) {
        s.erase(0, s.find_first_not_of(" \t\r"));
        s.erase(s.find_last_not_of(" \t\r") + 1);
        return s;
    };
    for (std::string line; std::getline(lines, line);)
        if (const size_t equals = line.find('='); equals != std::string::npos)
            keys.emplace_back(trim(line.substr(0, equals)), trim(line.substr(equals + 1)));
    return keys;
}

// The keys of a file created from the defaults, with the given PowerPanel.
std::vector<std::pair<std::string, std::string>> DefaultKeys(const std::string& powerPanel = "-1")
{
    return {{"PowerPanel", powerPanel},
            {"BrakePanel", "-1"},
            {"ReverserPanel", "-1"},
            {"HoldingSpeedNotchCount", "0"},
            {"NotchLag", "100"}};
}

// A vehicle folder with a copy of the module, and a working directory.
struct Vehicle {
    fs::path Folder;
    fs::path Module;
    fs::path Settings;
    fs::path WorkingDirectory;
};

fs::path scratch;
fs::path builtModule;

Vehicle MakeVehicle(const std::string& name, const fs::path& folder = "vehicle", std::string moduleName = "")
{
    if (moduleName.empty())
        moduleName = builtModule.filename().string();
    Vehicle vehicle;
    const fs::path root = scratch / name;
    fs::remove_all(root);
    vehicle.Folder = root / folder;
    vehicle.WorkingDirectory = root / "host";
    fs::create_directories(vehicle.Folder);
    fs::create_directories(vehicle.WorkingDirectory);
    vehicle.Module = vehicle.Folder / moduleName;
    vehicle.Settings = vehicle.Folder / (vehicle.Module.stem().string() + ".ini");
    fs::copy_file(builtModule, vehicle.Module);
    return vehicle;
}

// The panel elements one frame writes: index to value.
std::map<int32_t, int32_t> Frame(const PluginApi& api)
{
    constexpr int32_t untouched = 0x5EED5EED;
    std::vector<int32_t> panel(PanelElementCount, untouched);
    VehicleState state{};
    state.Time = 1000;
    api.Elapse(state, panel.data(), nullptr);
    std::map<int32_t, int32_t> written;
    for (int32_t i = 0; i < PanelElementCount; ++i)
        if (panel[static_cast<size_t>(i)] != untouched)
            written[i] = panel[static_cast<size_t>(i)];
    return written;
}

// Loads the vehicle's module with the working directory set as a host would.
class Loaded {
public:
    explicit Loaded(const Vehicle& vehicle) : module_(EnterWorkingDirectory(vehicle))
    {
        Check(module_.IsLoaded(), "load the module: " + module_.Error());
        Check(module_.IsLoaded() && ResolvePluginApi(module_, api_).empty(), "resolve the entry points");
    }
    ~Loaded() { fs::current_path(scratch); }
    bool Ok() const { return api_.Elapse != nullptr; }
    const PluginApi& Api() const { return api_; }
    void Unload() { module_.Unload(); }

private:
    // Changes to the vehicle's working directory before the module loads, and
    // answers the module's path.
    static fs::path EnterWorkingDirectory(const Vehicle& vehicle)
    {
        fs::current_path(vehicle.WorkingDirectory);
        return vehicle.Module;
    }

    HostModule module_;
    PluginApi api_;
};

void NeitherFileCreatesTheDefaults()
{
    const Vehicle vehicle = MakeVehicle("neither");
    Loaded loaded(vehicle);
    if (!loaded.Ok())
        return;
    Check(Frame(loaded.Api()).empty(), "neither file: the defaults write nothing");
    Check(Keys(ReadFile(vehicle.Settings)) == DefaultKeys(),
          "neither file: the new settings file holds the defaults in key order");
    const std::string created = ReadFile(vehicle.Settings);
    loaded.Unload();
    Check(ReadFile(vehicle.Settings) == created, "neither file: unloading writes nothing");
}

void WorkingDirectoryFileSeedsTheNewFile()
{
    const Vehicle vehicle = MakeVehicle("ats-only");
    const std::string ats = "[DATA]\r\nPowerPanel=10\r\n";
    Write(vehicle.WorkingDirectory / "ATS.ini", ats);
    Loaded loaded(vehicle);
    if (!loaded.Ok())
        return;
    Check(Frame(loaded.Api()) == std::map<int32_t, int32_t>{{10, 0}}, "ATS.ini only: PowerPanel 10 in memory");
    Check(Keys(ReadFile(vehicle.Settings)) == DefaultKeys("10"),
          "ATS.ini only: the new file holds 10 and the defaults");
    Check(ReadFile(vehicle.WorkingDirectory / "ATS.ini") == ats, "ATS.ini only: ATS.ini is untouched");
}

void ModuleFileKeysWinAndNothingIsWritten()
{
    const Vehicle vehicle = MakeVehicle("both");
    Write(vehicle.WorkingDirectory / "ATS.ini", "[DATA]\nPowerPanel=10\nBrakePanel=11\n");
    const std::string own = "; no NotchLag here\n[DATA]\nPowerPanel=20\n";
    Write(vehicle.Settings, own);
    Loaded loaded(vehicle);
    if (!loaded.Ok())
        return;
    Check(Frame(loaded.Api()) == std::map<int32_t, int32_t>{{20, 0}, {11, 0}},
          "both files: the module file's key wins, a missing one keeps the ATS.ini value");
    Check(ReadFile(vehicle.Settings) == own, "both files: the module file is not written or extended");
    loaded.Unload();
    Check(ReadFile(vehicle.Settings) == own, "both files: unloading writes nothing");
}

// Unloading sends one more notification, while the settings still live: a
// settings file removed during the run is created again from memory.
void UnloadingNotifiesWhileTheSettingsLive()
{
    const Vehicle vehicle = MakeVehicle("unload");
    Write(vehicle.Settings, "[DATA]\nPowerPanel=20\n");
    Loaded loaded(vehicle);
    if (!loaded.Ok())
        return;
    fs::remove(vehicle.Settings);
    loaded.Unload();
    Check(Keys(ReadFile(vehicle.Settings)) == DefaultKeys("20"),
          "unloading: the last notification recreates the file from memory");
}

void SettingsFileIsFoundBesideAnyModuleName()
{
    std::string upper = builtModule.filename().string();
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const Vehicle vehicle = MakeVehicle("odd-names", "my.dll.files", upper);
    Write(vehicle.Settings, "[DATA]\nReverserPanel=30\n");
    Loaded loaded(vehicle);
    if (!loaded.Ok())
        return;
    Check(Frame(loaded.Api()) == std::map<int32_t, int32_t>{{30, 1}},
          "a folder named .dll and an upper-case module name: the settings beside the module are read");
}

// A host built for Unicode can load the module from a folder whose name has
// characters outside the ANSI code page: the settings there are read, and
// created when missing.
void SettingsAreFoundInAFolderOfAnyName()
{
    const fs::path folders[] = {fs::path(u8"\u039b\u03cc\u03ba\u03bf_\u0436\u0443\u043a"),
                                fs::path(u8"\u0422\u0435\u043f\u043b\u043e\u0432\u043e\u0437")};
    for (const fs::path& folder : folders) {
        const Vehicle existing = MakeVehicle("non-ansi-read", folder);
        Write(existing.Settings, "[DATA]\nBrakePanel=40\n");
        Loaded reading(existing);
        Check(reading.Ok() && Frame(reading.Api()) == std::map<int32_t, int32_t>{{40, 0}},
              "a folder with non-ANSI characters: the settings there are read");

        const Vehicle missing = MakeVehicle("non-ansi-create", folder);
        Loaded creating(missing);
        Check(Keys(ReadFile(missing.Settings)) == DefaultKeys(),
              "a folder with non-ANSI characters: the missing settings file is created there");
    }
}

// The module path may fill the platform's 260 characters only when it was cut
// short: then nothing is read or written. One character less is a whole path.
void ModulePathsUpToTheLimit()
{
    constexpr size_t Limit = 260;
    for (const size_t length : {Limit - 1, Limit}) {
        const fs::path root = scratch / "limit";
        const size_t room = length - (root / "vehicle" / builtModule.filename()).string().size();
        const Vehicle vehicle = MakeVehicle("limit", "vehicle" + std::string(room, 'v'));
        Check(vehicle.Module.string().size() == length, "the module path has the length meant");
        Loaded loaded(vehicle);
        const bool created = fs::exists(vehicle.Settings);
        Check(created == (length < Limit), length < Limit
                                               ? "a path one short of the limit: the settings file is created"
                                               : "a path that fills the limit: nothing is written");
    }
}

#ifdef _WIN32
DWORD WINAPI Nothing(void*) { return 0; }

void EditsTakeEffectAtTheNextThreadStart()
{
    const Vehicle vehicle = MakeVehicle("edit");
    Write(vehicle.Settings, "[DATA]\nPowerPanel=20\n");
    Loaded loaded(vehicle);
    if (!loaded.Ok())
        return;
    Write(vehicle.Settings, "[DATA]\nPowerPanel=30\n");
    Check(Frame(loaded.Api()) == std::map<int32_t, int32_t>{{20, 0}}, "an edit is not seen before a notification");
    HANDLE thread = CreateThread(nullptr, 0, Nothing, nullptr, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    Check(Frame(loaded.Api()) == std::map<int32_t, int32_t>{{30, 0}}, "an edit is seen after a thread start");
}
#else
// Opening a FIFO waits for a writer: a FIFO named like the settings file
// must not hang the host while it loads the module. An alarm ends a hang.
void FifoSettingsDoNotHangLoading()
{
    const Vehicle vehicle = MakeVehicle("fifo");
    Write(vehicle.WorkingDirectory / "ATS.ini", "[DATA]\nPowerPanel=10\n");
    Check(mkfifo(vehicle.Settings.c_str(), 0600) == 0, "make a FIFO");
    alarm(20);
    {
        Loaded loaded(vehicle);
        Check(loaded.Ok() && Frame(loaded.Api()) == std::map<int32_t, int32_t>{{10, 0}},
              "a FIFO settings file: loading goes on with the values it had");
    }
    alarm(0);
    Check(fs::is_fifo(vehicle.Settings), "a FIFO settings file is not replaced");
}
#endif

int RunChecks(const char* module, const char* folder)
{
    builtModule = fs::absolute(module);
    scratch = fs::absolute(folder);
    fs::create_directories(scratch);
    fs::current_path(scratch);

    NeitherFileCreatesTheDefaults();
    WorkingDirectoryFileSeedsTheNewFile();
    ModuleFileKeysWinAndNothingIsWritten();
    SettingsFileIsFoundBesideAnyModuleName();
    UnloadingNotifiesWhileTheSettingsLive();
    SettingsAreFoundInAFolderOfAnyName();
    ModulePathsUpToTheLimit();
#ifdef _WIN32
    EditsTakeEffectAtTheNextThreadStart();
#else
    FifoSettingsDoNotHangLoading();
#endif
    std::printf("%s\n", failures == 0 ? "module start-up behaves as expected" : "module start-up checks failed");
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: startup_host MODULE SCRATCH_FOLDER\n");
        return 2;
    }
    try {
        return RunChecks(argv[1], argv[2]);
    } catch (const std::exception& failure) {
        std::printf("FAIL: %s\n", failure.what());
        return 1;
    }
}
