// The guide's table of warnings against the one list of finding kinds,
// FindingKinds in finding.h: the table under "What the check's warnings ask
// of you:" in docs/for-vehicle-authors.md must be the table made from the
// list, row for row. With VELTRAND_UPDATE_EXPECTED=1 in the environment a
// guide whose table differs gets the made table in its place, and the test
// passes saying so, as the expected outputs are updated.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "finding.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// The line the table follows, and the blank line after it.
constexpr std::string_view TableIntro = "What the check's warnings ask of you:\n\n";

// The guide's table made from the finding kinds, in their order.
std::string WarningsTable()
{
    std::string table = "| Code | Kind | The check says | What to do |\n|---|---|---|---|\n";
    for (const FindingKind& kind : FindingKinds)
        table += "| `" + std::string(kind.Name) + "` | " + std::string(SeverityWord(kind.Level)) + " | " +
                 std::string(kind.Says) + " | " + std::string(kind.ToDo) + " |\n";
    return table;
}

// The guide with table in place of its table of warnings: the lines from
// the intro's blank line to the next blank line, or to the end. Nothing
// where the guide has no intro.
std::optional<std::string> WithTable(const std::string& guide, const std::string& table)
{
    const size_t intro = guide.find(TableIntro);
    if (intro == std::string::npos)
        return std::nullopt;
    const size_t start = intro + TableIntro.size();
    const size_t blank = guide.find("\n\n", start);
    const size_t end = blank == std::string::npos ? guide.size() : blank + 1;
    return guide.substr(0, start) + table + guide.substr(end);
}

enum class Held { Same, Differs, Updated, NoIntro };

void PrintTo(Held held, std::ostream* out)
{
    constexpr const char* Names[] = {"Same", "Differs", "Updated", "NoIntro"};
    *out << Names[static_cast<size_t>(held)];
}

// Holds the guide at path against table; where it differs and update is
// set, writes the guide with the table in place.
Held HoldAgainstGuide(const fs::path& path, const std::string& table, bool update)
{
    const std::string guide = ReadFile(path);
    const std::optional<std::string> made = WithTable(guide, table);
    if (!made)
        return Held::NoIntro;
    if (*made == guide)
        return Held::Same;
    if (!update)
        return Held::Differs;
    std::ofstream(path, std::ios::binary) << *made;
    return Held::Updated;
}

TEST(AuthorsGuide, TheTableOfWarningsIsTheOneMadeFromTheFindingKinds)
{
    const char* const update = std::getenv("VELTRAND_UPDATE_EXPECTED");
    const std::string table = WarningsTable();
    const Held held = HoldAgainstGuide(VELTRAND_AUTHORS_GUIDE, table, update != nullptr && std::string(update) == "1");
    if (held == Held::Updated)
        std::cout << "updated the table of warnings in " << VELTRAND_AUTHORS_GUIDE << "\n";
    if (held == Held::NoIntro)
        ADD_FAILURE() << VELTRAND_AUTHORS_GUIDE << " has no line \"" << TableIntro << "\"";
    if (held == Held::Differs)
        ADD_FAILURE() << "the table of warnings in " << VELTRAND_AUTHORS_GUIDE
                      << " is not the one made from FindingKinds (VELTRAND_UPDATE_EXPECTED=1 writes it there):\n"
                      << table;
}

// A '|' would end a cell early, and a line end the row.
TEST(AuthorsGuide, EveryKindMakesOneRowOfTwoCells)
{
    for (const FindingKind& kind : FindingKinds)
        for (const std::string_view text : {kind.Says, kind.ToDo}) {
            EXPECT_FALSE(text.empty()) << kind.Name;
            EXPECT_EQ(text.find_first_of("|\n"), std::string_view::npos) << kind.Name << ": " << text;
        }
}

struct GuideCase {
    std::string Name;
    std::string Guide;
    std::optional<std::string> Made;  // nothing: no intro, so no place for the table
};

void PrintTo(const GuideCase& c, std::ostream* out) { *out << c.Name; }

const std::string Intro(TableIntro);
const std::string NewTable = "| new |\n|---|\n";

const std::vector<GuideCase> GuideCases = {
    {"old table between paragraphs", "# Guide\n\n" + Intro + "| old |\n|---|\n| row |\n\nAfter.\n",
     "# Guide\n\n" + Intro + NewTable + "\nAfter.\n"},
    {"the same table", Intro + NewTable + "\nAfter.\n", Intro + NewTable + "\nAfter.\n"},
    {"old table at the end", "# Guide\n\n" + Intro + "| old |\n", "# Guide\n\n" + Intro + NewTable},
    {"old table at the end without a line end", Intro + "| old |", Intro + NewTable},
    {"no intro", "# Guide\n\n| old |\n", std::nullopt},
    {"intro without its blank line", "What the check's warnings ask of you:\n| old |\n", std::nullopt},
};

class GuideTableTest : public testing::TestWithParam<GuideCase> {};

TEST_P(GuideTableTest, PutsTheTableInPlaceOfTheOldOne)
{
    EXPECT_EQ(WithTable(GetParam().Guide, NewTable), GetParam().Made);
}

INSTANTIATE_TEST_SUITE_P(Guides, GuideTableTest, testing::ValuesIn(GuideCases), NamedByCase{});

TEST(AuthorsGuide, AStaleTableIsWrittenOverOnlyWhenAskedAndThenHolds)
{
    const TestFolder folder(CurrentTestName());
    const fs::path path = folder.Path() / "guide.md";
    const std::string stale = "# Guide\n\n" + Intro + "| old |\n\nAfter.\n";
    std::ofstream(path, std::ios::binary) << stale;

    EXPECT_EQ(HoldAgainstGuide(path, NewTable, false), Held::Differs);
    EXPECT_EQ(ReadFile(path), stale);
    EXPECT_EQ(HoldAgainstGuide(path, NewTable, true), Held::Updated);
    EXPECT_EQ(ReadFile(path), "# Guide\n\n" + Intro + NewTable + "\nAfter.\n");
    EXPECT_EQ(HoldAgainstGuide(path, NewTable, false), Held::Same);
    EXPECT_EQ(HoldAgainstGuide(path, NewTable, true), Held::Same);
}

}  // namespace
