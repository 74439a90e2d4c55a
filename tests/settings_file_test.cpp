// Loading and saving the settings record against real files in a temporary
// folder.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "settings_file.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

using Values = std::array<int32_t, 5>;  // PowerPanel, BrakePanel, ReverserPanel, HoldingSpeedNotchCount, NotchLag

// Five values in the order named by Values, so whole settings compare with one EXPECT_EQ.
Values ValuesOf(const IndicatorSettings& settings)
{
    return {settings.PowerPanel, settings.BrakePanel, settings.ReverserPanel, settings.HoldingSpeedNotchCount,
            settings.NotchLag};
}

class SettingsFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test works in its own folder, named after the test, which also becomes the working
        // directory so relative paths such as ./ATS.ini land there.
        scratch = std::make_unique<TestFolder>(CurrentTestName());
        folder = scratch->Path();
        previous = fs::current_path();
        fs::current_path(folder);
    }
    // Restores the working directory so later tests do not run inside this folder; the members are
    // destroyed only after this runs.
    void TearDown() override { fs::current_path(previous); }

    std::unique_ptr<TestFolder> scratch;
    fs::path folder;
    fs::path previous;
};

struct LoadCase {
    const char* Name;
    const char* File;  // null: no file
    bool Loaded;
    Values Expected;
};

// Starting values 1 to 5 differ from every default, so a field a file leaves alone shows through.
// A missing file answers false. An empty file, or keys outside [DATA], answer true and change
// nothing. CRLF and LF line ends both read.
const LoadCase LoadCases[] = {
    {"MissingFileChangesNothing", nullptr, false, {1, 2, 3, 4, 5}},
    {"FullFileReplacesEveryValue",
     "[DATA]\r\nPowerPanel=10\r\nBrakePanel=11\r\nReverserPanel=12\r\nHoldingSpeedNotchCount=2\r\nNotchLag=-5\r\n",
     true,
     {10, 11, 12, 2, -5}},
    {"OnlyNotchLagChangesOnlyNotchLag", "[DATA]\nNotchLag=250\n", true, {1, 2, 3, 4, 250}},
    {"OtherSectionChangesNothing", "[OTHER]\nNotchLag=250\n", true, {1, 2, 3, 4, 5}},
    {"EmptyFileChangesNothing", "", true, {1, 2, 3, 4, 5}},
};

void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.Name; }

class LoadFromTest : public SettingsFileTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadFromTest, KeysPresentReplaceTheirFieldsOnly)
{
    const LoadCase& c = GetParam();
    const fs::path path = folder / "Veltrand.ini";
    if (c.File)
        std::ofstream(path, std::ios::binary) << c.File;
    IndicatorSettings settings;
    settings.PowerPanel = 1, settings.BrakePanel = 2, settings.ReverserPanel = 3;
    settings.HoldingSpeedNotchCount = 4, settings.NotchLag = 5;
    EXPECT_EQ(settings.LoadFrom(path.string()), c.Loaded);
    EXPECT_EQ(ValuesOf(settings), c.Expected);
    // The path is remembered even when the file is missing.
    EXPECT_EQ(settings.CurrentPath, path.string());
}

INSTANTIATE_TEST_SUITE_P(Files, LoadFromTest, testing::ValuesIn(LoadCases), NamedByCase{});

TEST_F(SettingsFileTest, EmptyPathLoadsTheDefaultPath)
{
    IndicatorSettings settings;
    // An empty path falls back to ./ATS.ini in the working directory, here the test's folder; when
    // that file is missing, the defaults -1, -1, -1, 0 and 100 stay.
    EXPECT_FALSE(settings.LoadFrom(""));
    EXPECT_EQ(settings.CurrentPath, "./ATS.ini");
    EXPECT_EQ(ValuesOf(settings), (Values{-1, -1, -1, 0, 100}));

    std::ofstream("ATS.ini", std::ios::binary) << "[DATA]\nPowerPanel=10\n";
    // Constructing from an empty string loads the same default path: PowerPanel comes from the
    // file, and the rest stay at their defaults.
    const IndicatorSettings constructed{std::string()};
    EXPECT_EQ(ValuesOf(constructed), (Values{10, -1, -1, 0, 100}));
    EXPECT_EQ(constructed.CurrentPath, "./ATS.ini");
}

TEST_F(SettingsFileTest, DefaultsAreWrittenInKeyOrder)
{
    IndicatorSettings settings;
    // Saving writes a [DATA] section with CRLF line ends and the keys in their fixed order.
    EXPECT_TRUE(settings.SaveTo((folder / "new.ini").string()));
    EXPECT_EQ(ReadFile(folder / "new.ini"),
              "[DATA]\r\nPowerPanel=-1\r\nBrakePanel=-1\r\nReverserPanel=-1\r\nHoldingSpeedNotchCount=0\r\n"
              "NotchLag=100\r\n");
}

TEST_F(SettingsFileTest, SaveThenLoadKeepsEveryValueNegativesIncluded)
{
    IndicatorSettings saved;
    // The extremes of int32_t and negative values must survive the trip to text and back.
    saved.PowerPanel = -1, saved.BrakePanel = INT32_MIN, saved.ReverserPanel = 255;
    saved.HoldingSpeedNotchCount = -3, saved.NotchLag = INT32_MAX;
    const std::string path = (folder / "round.ini").string();
    EXPECT_TRUE(saved.SaveTo(path));
    IndicatorSettings loaded;
    EXPECT_TRUE(loaded.LoadFrom(path));
    EXPECT_EQ(ValuesOf(loaded), ValuesOf(saved));
}

TEST_F(SettingsFileTest, EmptyPathSavesToTheLastLoadedPathWhetherOrNotItExisted)
{
    IndicatorSettings settings;
    const std::string path = (folder / "later.ini").string();
    // A failed load still sets CurrentPath, so SaveTo with an empty path writes the file that was
    // missing.
    EXPECT_FALSE(settings.LoadFrom(path));
    settings.NotchLag = 7;
    EXPECT_TRUE(settings.SaveTo(""));
    EXPECT_EQ(settings.CurrentPath, path);
    IndicatorSettings loaded;
    EXPECT_TRUE(loaded.LoadFrom(path));
    EXPECT_EQ(loaded.NotchLag, 7);
}

TEST_F(SettingsFileTest, SaveIntoAMissingFolderAnswersFalse)
{
    IndicatorSettings settings;
    EXPECT_FALSE(settings.SaveTo((folder / "no-such-folder" / "Veltrand.ini").string()));
    // SaveTo does not create the missing folder.
    EXPECT_FALSE(fs::exists(folder / "no-such-folder"));
}

TEST_F(SettingsFileTest, ADirectoryLoadsButChangesNothing)
{
    // A folder at the settings path counts as loaded, yet every value stays at its default.
    fs::create_directories(folder / "Veltrand.ini");
    IndicatorSettings settings;
    EXPECT_TRUE(settings.LoadFrom((folder / "Veltrand.ini").string()));
    EXPECT_EQ(ValuesOf(settings), (Values{-1, -1, -1, 0, 100}));
}

// Opening a FIFO for reading waits for a writer: a host would hang while
// loading the module. The check runs in a child process that an alarm ends.
TEST_F(SettingsFileTest, AFifoIsNeitherWaitedForNorReadNorWritten)
{
    const std::string path = (folder / "Veltrand.ini").string();
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // The child exits 0 only if loading answered true, saving answered false and the values stayed
    // at their defaults; if the alarm fires, the child dies by signal and the expectation fails.
    EXPECT_EXIT(
        {
            alarm(5);
            IndicatorSettings settings;
            const bool loaded = settings.LoadFrom(path);
            const bool saved = settings.SaveTo(path);
            std::exit(loaded && !saved && ValuesOf(settings) == Values{-1, -1, -1, 0, 100} ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    struct stat status {};
    // Afterwards the path must still be a FIFO, not replaced by a written file.
    EXPECT_TRUE(stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode));
}

}  // namespace
