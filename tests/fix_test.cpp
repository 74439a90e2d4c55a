// The check's sure fixes against a table of settings files: each
// tests/fixes/NAME.ini beside NAME.fixed, the file as the fixes must leave
// it, byte for byte; a case without NAME.fixed is one whose mistakes have no
// sure fix, and must be left as it is.

#include <algorithm>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "fixing.h"
#include "settings_check.h"
#include "test_support.h"
#include "verdict.h"

namespace fs = std::filesystem;

namespace {

// The edits of a settings file's sure fix, which edits its text.
const std::vector<profile::Edit>& EditsOf(const Finding& finding)
{
    return std::get<TextEditFix>(finding.Fix->Does).Edits;
}

struct FixCase {
    std::string Name;
    std::string Before;
    std::optional<std::string> After;  // nothing: no sure fix
};

std::vector<FixCase> FixCases()
{
    std::vector<FixCase> cases;
    for (const fs::directory_entry& entry : fs::directory_iterator(VELTRAND_FIX_CASES)) {
        const fs::path& path = entry.path();
        if (path.extension() != ".ini")
            continue;
        fs::path fixed = path;
        fixed.replace_extension(".fixed");
        std::string name = path.stem().string();
        std::replace(name.begin(), name.end(), '-', '_');
        cases.push_back({name, ReadFile(path), fs::exists(fixed) ? std::optional(ReadFile(fixed)) : std::nullopt});
    }
    std::sort(cases.begin(), cases.end(), [](const FixCase& a, const FixCase& b) { return a.Name < b.Name; });
    return cases;
}

constexpr const char* Path = "Veltrand.ini";

class FixTable : public testing::TestWithParam<FixCase> {};

TEST_P(FixTable, FixesExactlyWhatIsSureAndKeepsEveryOtherByte)
{
    const FixedText fixed = FixSettingsText(Path, GetParam().Before);
    EXPECT_EQ(fixed.Bytes, GetParam().After.value_or(GetParam().Before));
    EXPECT_EQ(fixed.Fixed.empty(), !GetParam().After.has_value());
}

TEST_P(FixTable, FixingTwiceChangesNothingTheSecondTime)
{
    const FixedText once = FixSettingsText(Path, GetParam().Before);
    const FixedText twice = FixSettingsText(Path, once.Bytes);
    EXPECT_EQ(twice.Bytes, once.Bytes);
    EXPECT_TRUE(twice.Fixed.empty());
}

TEST_P(FixTable, TheCheckOfTheFixedFileFindsNoneOfWhatWasFixed)
{
    const FixedText fixed = FixSettingsText(Path, GetParam().Before);
    const SettingsCheck after = CheckSettings({{Path, fixed.Bytes, std::nullopt}});
    for (const Finding& finding : after.Findings) {
        EXPECT_FALSE(finding.Fix) << "a sure fix left: " << finding.Text;
        for (const Finding& gone : fixed.Fixed)
            EXPECT_FALSE(finding.Code == gone.Code && finding.Text == gone.Text) << "still there: " << finding.Text;
    }
}

// The list of what was fixed names each change once, however many findings
// asked for it (every loose key asks for the one [DATA] line).
TEST_P(FixTable, EachChangeIsListedOnce)
{
    const FixedText fixed = FixSettingsText(Path, GetParam().Before);
    for (size_t i = 0; i < fixed.Fixed.size(); ++i)
        for (size_t j = i + 1; j < fixed.Fixed.size(); ++j)
            EXPECT_FALSE(fixed.Fixed[i].Fix->Title == fixed.Fixed[j].Fix->Title &&
                         EditsOf(fixed.Fixed[i]).front().Line == EditsOf(fixed.Fixed[j]).front().Line &&
                         EditsOf(fixed.Fixed[i]).front().Text == EditsOf(fixed.Fixed[j]).front().Text)
                << fixed.Fixed[i].Fix->Title;
    EXPECT_TRUE(fixed.Settled);
}

// On the way to a clean file, the count of problems never goes up: each
// sure fix made alone, and all of them, leave no more than before.
TEST_P(FixTable, EveryFixLeavesFewerProblems)
{
    const std::string& before = GetParam().Before;
    const SettingsCheck check = CheckSettings({{Path, before, std::nullopt}});
    const size_t problems = ProblemCount(check);
    for (const Finding& finding : check.Findings) {
        if (!finding.Fix)
            continue;
        const std::string mended = profile::Edited(before, EditsOf(finding));
        EXPECT_LE(ProblemCount(CheckSettings({{Path, mended, std::nullopt}})), problems)
            << "after: " << finding.Fix->Title;
    }
    EXPECT_LE(ProblemCount(CheckSettings({{Path, FixSettingsText(Path, before).Bytes, std::nullopt}})), problems);
}

// A fix names the columns it mends, within the line the finding names.
TEST_P(FixTable, EveryFixEditsTheLineItsFindingNames)
{
    const SettingsCheck check = CheckSettings({{Path, GetParam().Before, std::nullopt}});
    for (const Finding& finding : check.Findings) {
        if (!finding.Fix)
            continue;
        for (const profile::Edit& edit : EditsOf(finding))
            EXPECT_TRUE(edit.Line == finding.Line || edit.At.First == edit.At.Last) << finding.Text;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixes, FixTable, testing::ValuesIn(FixCases()), NamedByCase{});

}  // namespace
