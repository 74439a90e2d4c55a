// veltrand-drive --fix where writing goes wrong or a name is taken: nothing
// an author had is ever lost, and the exit status says what happened.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exit_status.h"
#include "files.h"
#include "fix_command.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string Misspelt = "[DATA]\r\nPowerPanel=10\r\nBreakPanel=11\r\n";
const std::string Mended = "[DATA]\r\nPowerPanel=10\r\nBrakePanel=11\r\n";

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Every file of a folder, by name, with its bytes.
std::map<std::string, std::string> FilesOf(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadFile(entry.path());
    return files;
}

class FixSafety : public testing::Test {
protected:
    TestFolder folder_{CurrentTestName()};
    fs::path Path(const std::string& name) const { return folder_.Path() / name; }
    std::string Named(const std::string& name) const { return Path(name).string(); }
};

TEST_F(FixSafety, AFileChangedSinceTheCheckIsLeftAsTheEditorSavedIt)
{
    Write(Path("Veltrand.ini"), Misspelt);
    const std::string saved = Misspelt + "NotchLag=250\r\n";
    const int status = RunFix(Named("Veltrand.ini"), TimeUnit::Unnamed, std::nullopt, {}, [&](const PlanStep& step) {
        if (step.What == PlanStep::Action::Replace)
            Write(Path(step.Name), saved);
    });
    EXPECT_EQ(status, ExitCannotRun);
    EXPECT_EQ(FilesOf(folder_.Path()), (std::map<std::string, std::string>{{"Veltrand.ini", saved}}));
}

TEST_F(FixSafety, ABackupOfAnEarlierFixIsKeptAndTheNewOneTakesTheNextName)
{
    Write(Path("Veltrand.ini"), Misspelt);
    Write(Path("Veltrand.ini.bak"), "an earlier backup");
    EXPECT_EQ(RunFix(Named("Veltrand.ini"), TimeUnit::Unnamed, std::nullopt), ExitDone);
    EXPECT_EQ(FilesOf(folder_.Path()), (std::map<std::string, std::string>{{"Veltrand.ini", Mended},
                                                                           {"Veltrand.ini.bak", "an earlier backup"},
                                                                           {"Veltrand.ini.2.bak", Misspelt}}));
}

// Beside a renamed plug-in whose own settings file is there, a stray
// Veltrand.ini is named but never renamed over it.
TEST_F(FixSafety, AStraySettingsFileIsNotRenamedOverThePluginsOwn)
{
    fs::copy_file(VELTRAND_MODULE_PATH, Path("Class12.so"));
    Write(Path("Class12.ini"), Mended);
    Write(Path("Veltrand.ini"), Misspelt);
    // It holds the values Class12.ini holds: a note, no problem.
    EXPECT_EQ(RunFix(Named("Class12.so"), TimeUnit::Unnamed, std::nullopt), ExitDone);
    EXPECT_EQ(ReadFile(Path("Class12.ini")), Mended);
    EXPECT_EQ(ReadFile(Path("Veltrand.ini")), Misspelt);
}

TEST_F(FixSafety, ARenameToATakenNameKeepsBothFiles)
{
    Write(Path("from.ini"), "from");
    Write(Path("to.ini"), "to");
    EXPECT_EQ(platform::RenameToFreeName(Path("from.ini"), Path("to.ini")), "a file of that name is there already");
    EXPECT_EQ(FilesOf(folder_.Path()), (std::map<std::string, std::string>{{"from.ini", "from"}, {"to.ini", "to"}}));
}

TEST_F(FixSafety, TheSettingsFileOfARenamedPluginIsRenamedAndFixedInOneRun)
{
    fs::copy_file(VELTRAND_MODULE_PATH, Path("Class12.so"));
    Write(Path("Veltrand.ini"), Misspelt);
    EXPECT_EQ(RunFix(Named("Class12.so"), TimeUnit::Unnamed, std::nullopt), ExitDone);
    const std::map<std::string, std::string> files = FilesOf(folder_.Path());
    EXPECT_EQ(files.at("Class12.ini"), Mended);
    EXPECT_EQ(files.at("Class12.ini.bak"), Misspelt);
    EXPECT_EQ(files.count("Veltrand.ini"), 0U);
}

// A settings file that is a link to a file outside the vehicle folder, or
// that has another name, is fixed only on the author's word, and then where
// it really lies: the link stays a link.
TEST_F(FixSafety, AFileBeyondTheFolderIsFixedOnlyOnTheAuthorsWord)
{
    fs::create_directories(Path("shared"));
    fs::create_directories(Path("vehicle"));
    Write(Path("shared/Veltrand.ini"), Misspelt);
    fs::create_symlink("../shared/Veltrand.ini", Path("vehicle/Veltrand.ini"));
    std::vector<std::string> asked;
    const MayReach no = [&](const std::string& shown, const std::string&) {
        asked.push_back(shown);
        return false;
    };
    EXPECT_EQ(RunFix(Named("vehicle/Veltrand.ini"), TimeUnit::Unnamed, std::nullopt, no), ExitProblems);
    EXPECT_EQ(ReadFile(Path("shared/Veltrand.ini")), Misspelt);
    EXPECT_EQ(asked, std::vector<std::string>{Named("vehicle/Veltrand.ini")});
    const MayReach yes = [](const std::string&, const std::string&) { return true; };
    EXPECT_EQ(RunFix(Named("vehicle/Veltrand.ini"), TimeUnit::Unnamed, std::nullopt, yes), ExitDone);
    EXPECT_EQ(ReadFile(Path("shared/Veltrand.ini")), Mended);
    EXPECT_EQ(ReadFile(Path("shared/Veltrand.ini.bak")), Misspelt);
    EXPECT_TRUE(fs::is_symlink(Path("vehicle/Veltrand.ini")));
}

// With --choose, each finding that may mean one of several things is put to
// the author once, and only the choice made is written; a finding left
// alone stays as it is.
TEST_F(FixSafety, OnlyTheChoicesTheAuthorMakesAreWritten)
{
    Write(Path("Veltrand.ini"), "[DATA]\r\nPowerPanel=10\r\nNotchLag=1.500\r\nBrakePanel=10\r\n");
    std::vector<FindingCode> asked;
    const Chooser chooser = [&](const Finding& finding) -> std::optional<size_t> {
        asked.push_back(finding.Code);
        if (finding.Code == FindingCode::GroupedDigits)
            return 1;  // "write 1": the author meant one and a half
        return std::nullopt;
    };
    EXPECT_EQ(RunFix(Named("Veltrand.ini"), TimeUnit::Unnamed, std::nullopt, {}, {}, chooser), ExitDone);
    EXPECT_EQ(asked, (std::vector<FindingCode>{FindingCode::GroupedDigits, FindingCode::SharedElement}));
    EXPECT_EQ(ReadFile(Path("Veltrand.ini")), "[DATA]\r\nPowerPanel=10\r\nNotchLag=1\r\nBrakePanel=10\r\n");
    EXPECT_EQ(ReadFile(Path("Veltrand.ini.bak")), "[DATA]\r\nPowerPanel=10\r\nNotchLag=1.500\r\nBrakePanel=10\r\n");
}

}  // namespace
