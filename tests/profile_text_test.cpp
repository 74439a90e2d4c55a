// The project's profile-file code against the shared table of cases, on
// the file content alone and through real files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "profile.h"
#include "profile_cases.h"
#include "profile_text.h"
#include "test_support.h"

// Cases show by name in test output.
void PrintTo(const ProfileCase& c, std::ostream* out) { *out << c.Name; }

namespace {

// Loaded during static initialisation, so a malformed fixture throws before any test runs and ends
// the program.
const std::vector<ProfileCase> Cases = LoadProfileCases(VELTRAND_PROFILE_CASES);

class ProfileTextTest : public testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileTextTest, ContentReadsAndWritesAsExpected)
{
    const ProfileCase& c = GetParam();
    // A case without a "file" line starts from empty content; Wine's answers are not consulted
    // here.
    std::string content = c.File.value_or("");
    for (const ProfileWrite& write : c.Writes)
        content = profile::WriteString(content, write.Section, write.Key, write.Value);
    if (c.Bytes) {
        // Compared escaped, so a failure shows line ends and control bytes readably.
        EXPECT_EQ(Escaped(content), Escaped(*c.Bytes));
    }
    for (const ProfileRead& read : c.Reads)
        EXPECT_EQ(profile::ReadInt(content, read.Section, read.Key, read.Default), read.Expected)
            << "[" << read.Section << "] " << read.Key;
}

TEST_P(ProfileTextTest, FilesReadAndWriteAsExpected)
{
    const ProfileCase& c = GetParam();
    const TestFolder scratch(CurrentTestName());
    const std::filesystem::path& folder = scratch.Path();
    const std::string path = (folder / "case.ini").string();
    if (c.File)
        std::ofstream(path, std::ios::binary) << *c.File;
    // ASSERT stops the case at the first refused write, since every later check would then fail as
    // a consequence.
    for (const ProfileWrite& write : c.Writes)
        ASSERT_TRUE(
            platform::WriteProfileText(write.Section.c_str(), write.Key.c_str(), write.Value.c_str(), path.c_str()));
    if (c.Bytes) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        EXPECT_EQ(Escaped(bytes.str()), Escaped(*c.Bytes));
    }
    for (const ProfileRead& read : c.Reads)
        EXPECT_EQ(platform::ReadProfileInteger(read.Section.c_str(), read.Key.c_str(), read.Default, path.c_str()),
                  read.Expected)
            << "[" << read.Section << "] " << read.Key;
    // After the writes, the folder holds only case.ini when the case started from a file or wrote
    // anything, and is empty otherwise. A leftover temporary file would raise the count; a case
    // with only reads and no file expects 0.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), c.File || !c.Writes.empty() ? 1 : 0)
        << "a write leaves no temporary file behind";
}

INSTANTIATE_TEST_SUITE_P(Fixture, ProfileTextTest, testing::ValuesIn(Cases), NamedByCase{});

TEST(ProfileFiles, WriteIntoAMissingFolderFailsAndCreatesNothing)
{
    const TestFolder scratch(CurrentTestName());
    const std::filesystem::path folder = scratch.Path() / "missing";
    const std::string path = (folder / "Veltrand.ini").string();
    // The write must fail, and must not create the folder on the way.
    EXPECT_FALSE(platform::WriteProfileText("DATA", "NotchLag", "1", path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(ProfileFiles, ADirectoryExistsButReadsAsTheDefault)
{
    const TestFolder scratch(CurrentTestName());
    const std::string folder = scratch.Path().string();
    // The directory counts as existing, yet reads give the default, here 77, and writes are
    // refused.
    EXPECT_TRUE(platform::EntryExists(folder.c_str()));
    EXPECT_EQ(platform::ReadProfileInteger("DATA", "NotchLag", 77, folder.c_str()), 77);
    EXPECT_FALSE(platform::WriteProfileText("DATA", "NotchLag", "1", folder.c_str()));
}

TEST(ProfileText, LongLinesAndLargeFilesAreSafe)
{
    // Holds a 100000-character line that is neither a key nor a section header, and 200000 keys
    // before NotchLag.
    std::string file = "[DATA]\n" + std::string(100000, 'x') + "\n";
    for (int i = 0; i < 200000; ++i)
        file += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    // The last line has no line end.
    file += "NotchLag=5";
    EXPECT_EQ(profile::ReadInt(file, "DATA", "NotchLag", 0), 5);
    const std::string written = profile::WriteString(file, "DATA", "PowerPanel", "3");
    // The expected 14 bytes of growth cover a line end added after "NotchLag=5" plus the new
    // "PowerPanel=3" line.
    EXPECT_EQ(written.size(), file.size() + std::string("\nPowerPanel=3\n").size());
    EXPECT_EQ(profile::ReadInt(written, "DATA", "PowerPanel", 0), 3);
}

// What the settings check is told about a value beside the number itself:
// whether it had digits at all, and whether the number fitted 32 bits.
struct IntegerCase {
    const char* Text;
    int32_t Value;
    bool HasDigits;
    bool InRange;
};

// Out-of-range texts keep the low 32 bits: "2147483648" gives INT32_MIN, "4294967306", which is
// 2^32 + 10, gives 10, and "0xFFFFFFFF" gives -1. Reading stops at the first non-digit, so "12abc"
// is 12.
const IntegerCase IntegerCases[] = {
    {"12", 12, true, true},
    {"-1", -1, true, true},
    {"ten", 0, false, true},
    {"-", 0, false, true},
    {"2147483647", 2147483647, true, true},
    {"2147483648", INT32_MIN, true, false},
    {"-2147483648", INT32_MIN, true, true},
    {"-2147483649", INT32_MAX, true, false},
    {"4294967306", 10, true, false},
    {"99999999999999999999999", -159383553, true, false},
    {"0xFFFFFFFF", -1, true, false},
    {"12abc", 12, true, true},
};

class IntegerReadingTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerReadingTest, SaysWhetherTheTextHadDigitsAndFitted)
{
    const profile::IntegerReading reading = profile::ReadInteger(GetParam().Text);
    EXPECT_EQ(reading.Value, GetParam().Value);
    // ParseInteger must give the same value as ReadInteger.
    EXPECT_EQ(reading.Value, profile::ParseInteger(GetParam().Text));
    EXPECT_EQ(reading.HasDigits, GetParam().HasDigits);
    EXPECT_EQ(reading.InRange, GetParam().InRange);
}

void PrintTo(const IntegerCase& c, std::ostream* out) { *out << c.Text; }

// Named by the text, its sign spelled out: "-1" is Minus1, apart from "1".
std::string IntegerCaseName(const testing::TestParamInfo<IntegerCase>& info)
{
    const std::string_view text = info.param.Text;
    // Test names must be unique, so "-1" and "1" need different names.
    return text.substr(0, 1) == "-" ? "Minus" + TestName(text.substr(1)) : TestName(text);
}

INSTANTIATE_TEST_SUITE_P(Values, IntegerReadingTest, testing::ValuesIn(IntegerCases), IntegerCaseName);

TEST(ProfileText, AReadingNamesTheLineItComesFrom)
{
    const std::string file = "; vehicle\r\n[Other]\r\nNotchLag=1\r\n[DATA]\r\nPowerPanel=\r\nNotchLag = 7\r\n";
    EXPECT_EQ(profile::ReadIntAt(file, "DATA", "NotchLag         ", 100).Line, 6u);
    EXPECT_EQ(profile::ReadIntAt(file, "DATA", "NotchLag         ", 100).Value, 7);
    EXPECT_EQ(profile::ReadIntAt(file, "DATA", "PowerPanel       ", -1).Line, 0u) << "an empty value gives none";
    EXPECT_EQ(profile::ReadIntAt(file, "DATA", "BrakePanel       ", -1).Line, 0u);
}

}  // namespace
