// The guide's table of warnings against the one list of finding kinds,
// FindingKinds in finding.h: the table under "What the check's warnings ask
// of you:" in docs/for-vehicle-authors.md must be the table made from the
// list, row for row. With VELTRAND_UPDATE_EXPECTED=1 in the environment a
// guide whose table differs gets the made table in its place, and the test
// passes saying so, as the expected outputs are updated.
//
// What the table quotes of each kind is written by hand, and so are the
// guide's examples of what the check fixes: each quote is held against the
// words the check printed for the cases (tests/check/, tests/folders/), and
// each example against a case that shows it.

#include <gtest/gtest.h>
#include <variant>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "entry_point_list.h"
#include "finding.h"
#include "folder_in_memory.h"
#include "pe_image_maker.h"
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
        // Each row carries its code as an anchor, for the page's link to it.
        table += "| <span id=\"" + std::string(GuideAnchorPrefix) + std::string(kind.Name) + "\">`" +
                 std::string(kind.Name) + "`</span> | " + std::string(SeverityWord(kind.Level)) + " | " +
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

// The backquoted parts of a kind's Says: what the check says, in the guide.
std::vector<std::string> Quotes(std::string_view says)
{
    std::vector<std::string> quotes;
    for (size_t open = says.find('`'); open != std::string_view::npos;) {
        const size_t close = says.find('`', open + 1);
        if (close == std::string_view::npos)
            break;
        quotes.emplace_back(says.substr(open + 1, close - open - 1));
        open = says.find('`', close + 1);
    }
    return quotes;
}

bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// A quote as a pattern of the words it stands for: "..." for any words (or
// none), a capital standing alone (element N, section [X]) for one word or
// number, and the rest as it is written.
std::regex QuotePattern(std::string_view quote)
{
    constexpr std::string_view Special = "\\^$.|?*+()[]{}";
    std::string pattern;
    for (size_t i = 0; i < quote.size(); ++i) {
        const char c = quote[i];
        const bool alone = (i == 0 || !IsAlnum(quote[i - 1])) && (i + 1 == quote.size() || !IsAlnum(quote[i + 1]));
        if (quote.substr(i, 3) == "...") {
            // With the blanks around it: "key 'BreakPanel' ... did" stands
            // for "key 'BreakPanel': it is not read; did".
            if (!pattern.empty() && pattern.back() == ' ')
                pattern.pop_back();
            pattern += ".*";
            i += quote.substr(i + 3, 1) == " " ? 3U : 2U;
        } else if (std::isupper(static_cast<unsigned char>(c)) != 0 && alone) {
            pattern += "\\S+";
        } else {
            if (Special.find(c) != std::string_view::npos)
                pattern += '\\';
            pattern += c;
        }
    }
    return std::regex(pattern);
}

struct QuoteCase {
    std::string Name;
    std::string_view Quote;
    std::string_view Words;
    bool Matches;
};

void PrintTo(const QuoteCase& c, std::ostream* out) { *out << c.Name; }

const std::vector<QuoteCase> QuoteCases = {
    {"dots for any words", "unknown key 'BreakPanel' ... did you mean 'BrakePanel'?",
     "unknown key 'BreakPanel': it is not read; did you mean 'BrakePanel'?", true},
    {"a quote within the words", "has no value", "BrakePanel has no value: it keeps its earlier value", true},
    {"a capital alone for a number", "both use element N", "PowerPanel and BrakePanel both use element 11: it", true},
    {"a capital alone for a name", "... stands in section [X]", "'Left' stands in section [Doors]: only keys", true},
    {"a name as written", "'PowerPanel' again", "'BrakePanel' again: only the first, on line 2, is read", false},
    {"a section as written", "section [Data1] is not [DATA]", "section [Data2] is not [DATA], so", false},
    {"a capital within a word as written", "a UTF-8 byte-order mark", "a UTF-16 byte-order mark", false},
    {"a point as written", "reads as 1, not 1.5", "reads as 1, not 135", false},
};

class QuoteTest : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteTest, StandsForTheWordsItQuotes)
{
    EXPECT_EQ(std::regex_search(std::string(GetParam().Words), QuotePattern(GetParam().Quote)), GetParam().Matches);
}

INSTANTIATE_TEST_SUITE_P(Quotes, QuoteTest, testing::ValuesIn(QuoteCases), NamedByCase{});

// A finding as an expected output prints it: "PLACE: warning: WORDS [code]".
struct PrintedFinding {
    std::string Code;
    std::string Words;
};

// Every finding printed in the expected outputs of the cases in folders.
std::vector<PrintedFinding> PrintedFindings(const std::vector<fs::path>& folders)
{
    static const std::regex Line(R"(^.*?: (?:warning|note|allowed): (.*) \[([a-z0-9-]+)\]\r?$)");
    std::vector<PrintedFinding> findings;
    for (const fs::path& folder : folders)
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() != ".expected")
                continue;
            std::istringstream lines(ReadFile(entry.path()));
            std::smatch match;
            for (std::string line; std::getline(lines, line);)
                if (std::regex_match(line, match, Line))
                    findings.push_back({match[2], match[1]});
        }
    return findings;
}

// Quotes that no expected output here can show, each with why. A quote
// that a case comes to show must leave the list, so that it is held from
// then on.
struct UnshownQuote {
    std::string_view Kind;
    std::string_view Quote;
    std::string_view Why;
};

constexpr UnshownQuote UnshownQuotes[] = {
    {"system-differs", "Windows reads this file differently from what this check expected",
     "said only on Windows, where no test here runs"},
    {"too-large", "far too large for a settings file",
     "a file past 1 MiB is too large to keep as a case; folder_check_test.cpp makes one in memory"},
    {"unreadable", "this file cannot be read",
     "no file kept as a case fails to read; fix_safety.py makes the reads fail"},
    {"unreadable-dll", "this DLL cannot be read",
     "no file kept as a case fails to read; fix_safety.py makes the reads of a DLL fail"},
};

const UnshownQuote* Unshown(std::string_view kind, std::string_view quote)
{
    for (const UnshownQuote& unshown : UnshownQuotes)
        if (unshown.Kind == kind && unshown.Quote == quote)
            return &unshown;
    return nullptr;
}

// What the guide quotes of a kind must be what the check says: each quote
// stands for the words of at least one finding of that kind printed for a
// case. A kind no case shows yet is named, for a case to be added.
TEST(AuthorsGuide, EveryQuoteOfAKindIsWhatTheCheckPrintsForACase)
{
    const std::vector<PrintedFinding> printed = PrintedFindings({VELTRAND_CHECK_CASES, VELTRAND_FOLDER_CASES});
    ASSERT_FALSE(printed.empty());
    for (const FindingKind& kind : FindingKinds) {
        const std::vector<std::string> quotes = Quotes(kind.Says);
        EXPECT_FALSE(quotes.empty()) << kind.Name << ": its Says quotes nothing in backquotes";
        std::vector<std::string> words;
        for (const PrintedFinding& finding : printed)
            if (finding.Code == kind.Name)
                words.push_back(finding.Words);
        for (const std::string& quote : quotes) {
            const std::regex pattern = QuotePattern(quote);
            const bool shown = std::any_of(words.begin(), words.end(),
                                           [&](const std::string& text) { return std::regex_search(text, pattern); });
            const UnshownQuote* unshown = Unshown(kind.Name, quote);
            if (unshown != nullptr)
                EXPECT_FALSE(shown) << kind.Name << ": `" << quote << "` is shown by a case now, though UnshownQuotes "
                                    << "says: " << unshown->Why << "; take it off the list, so that it is held";
            else if (words.empty())
                ADD_FAILURE() << kind.Name << ": no case shows this kind; add one to tests/check/ or tests/folders/ "
                              << "(scripts/update-case NAME writes what it prints), so that `" << quote
                              << "` is held against what the check says";
            else if (!shown)
                ADD_FAILURE() << kind.Name << ": `" << quote << "` stands for none of the " << words.size()
                              << " findings of this kind printed for the cases, such as: " << words.front();
        }
    }
    for (const UnshownQuote& unshown : UnshownQuotes) {
        std::vector<std::string> quotes;
        for (const FindingKind& kind : FindingKinds)
            if (kind.Name == unshown.Kind)
                quotes = Quotes(kind.Says);
        EXPECT_NE(std::find(quotes.begin(), quotes.end(), unshown.Quote), quotes.end())
            << "UnshownQuotes names `" << unshown.Quote << "` of " << unshown.Kind
            << ", which the guide does not quote";
    }
}

// The guide's list of examples after start, up to end: "A, B, or C".
std::vector<std::string> GuideList(const std::string& guide, std::string_view start, std::string_view end)
{
    std::string text = guide;
    std::replace(text.begin(), text.end(), '\n', ' ');
    const size_t from = text.find(start);
    const size_t to = from == std::string::npos ? from : text.find(end, from + start.size());
    if (to == std::string::npos)
        return {};
    const std::string list = text.substr(from + start.size(), to - from - start.size());
    std::vector<std::string> items;
    for (size_t at = 0;;) {
        const size_t comma = list.find(", ", at);
        std::string item = list.substr(at, comma - at);
        if (item.rfind("or ", 0) == 0)
            item.erase(0, 3);
        items.push_back(item);
        if (comma == std::string::npos)
            return items;
        at = comma + 2;
    }
}

constexpr std::string_view SureStart = "Some mistakes have only one possible meaning: ";
constexpr std::string_view SureEnd = ". The check fixes those";
constexpr std::string_view UnsureStart = "where you might have meant two things (";
constexpr std::string_view UnsureEnd = ")";

// An example in the guide, and the case of tests/fixes/ that shows it.
struct GuideExample {
    std::string_view Words;  // as the guide gives it
    std::string_view Case;
};

// What the guide says the check fixes in a file: each case has its
// NAME.fixed, the file as the fixes leave it.
constexpr GuideExample SureFixes[] = {
    {"`BreakPanel` for `BrakePanel`", "misspelt-keys-crlf"},
    {"`1,000` for `1000`", "grouped-digits-lf-no-final-line-end"},
    {"keys with no `[DATA]` line above them", "no-data-line"},
    {"a file saved as \"UTF-8 with BOM\"", "utf8-mark-before-data"},
};

// What the guide says the check leaves to the author: each case has no
// NAME.fixed, for the check fixes nothing in it.
constexpr GuideExample NoSureFixes[] = {
    {"`1.500`", "decimal-point-may-be-a-fraction"},
    {"a key given twice", "mistakes-without-a-fix"},
};

// What the guide says the check renames, which is no case of tests/fixes/
// (a case there is one file's bytes): shown by a folder holding the
// plug-in and the file, whose check renames the file.
struct RenameExample {
    std::string_view Words;
    std::string_view Plugin;
    std::string_view File;
    std::string_view NewName;
};

constexpr RenameExample SureRenames[] = {
    {"`Veltrand.ini.txt` for `Veltrand.ini`", "Veltrand.dll", "Veltrand.ini.txt", "Veltrand.ini"},
    {"`Veltrand.ini` beside a plug-in renamed `Class12.dll`", "Class12.dll", "Veltrand.ini", "Class12.ini"},
};

// The examples' words, as a set: the guide may list them in any order.
template <typename Examples>
std::set<std::string> WordsOf(const Examples& examples)
{
    std::set<std::string> words;
    for (const auto& example : examples)
        words.emplace(example.Words);
    return words;
}

std::set<std::string> AsSet(const std::vector<std::string>& items) { return {items.begin(), items.end()}; }

TEST(AuthorsGuide, EachExampleOfASureFixHasACaseThatShowsIt)
{
    const std::string guide = ReadFile(VELTRAND_AUTHORS_GUIDE);
    std::set<std::string> examples = WordsOf(SureFixes);
    examples.merge(WordsOf(SureRenames));
    EXPECT_EQ(AsSet(GuideList(guide, SureStart, SureEnd)), examples)
        << "the guide's examples of sure fixes, after \"" << SureStart
        << "\", are not those of SureFixes and SureRenames: name the case that shows each";
    for (const GuideExample& example : SureFixes) {
        const fs::path before = fs::path(VELTRAND_FIX_CASES) / (std::string(example.Case) + ".ini");
        const fs::path after = fs::path(VELTRAND_FIX_CASES) / (std::string(example.Case) + ".fixed");
        EXPECT_TRUE(fs::exists(before) && fs::exists(after) && ReadFile(before) != ReadFile(after))
            << example.Words << ": " << after << " shows no fix of " << before;
    }

    PeParts plugin;
    plugin.Exports.assign(std::begin(EntryPointNames), std::end(EntryPointNames));
    plugin.Version = PeVersion{"Veltrand", 1, 0, 0};
    for (const RenameExample& example : SureRenames) {
        const MadeFolder vehicle{"vehicle",
                                 {{std::string(example.Plugin), MakePe(plugin)},
                                  {std::string(example.File), "[DATA]\r\nPowerPanel=10\r\n"}}};
        const std::vector<Finding> findings = CheckAtOnce(vehicle, nullptr).Findings();
        EXPECT_TRUE(std::any_of(findings.begin(), findings.end(),
                                [&](const Finding& finding) {
                                    return finding.Path == "vehicle/" + std::string(example.File) && finding.Fix &&
                                           std::holds_alternative<RenameFix>(finding.Fix->Does) &&
                                           std::get<RenameFix>(finding.Fix->Does).To == example.NewName;
                                }))
            << example.Words << ": the check does not rename " << example.File << " " << example.NewName;
    }
}

TEST(AuthorsGuide, EachExampleLeftToTheAuthorHasACaseWithoutAFix)
{
    EXPECT_EQ(AsSet(GuideList(ReadFile(VELTRAND_AUTHORS_GUIDE), UnsureStart, UnsureEnd)), WordsOf(NoSureFixes))
        << "the guide's examples of what the check leaves to the author, after \"" << UnsureStart
        << "\", are not those of NoSureFixes: name the case that shows each";
    for (const GuideExample& example : NoSureFixes) {
        const fs::path before = fs::path(VELTRAND_FIX_CASES) / (std::string(example.Case) + ".ini");
        EXPECT_TRUE(fs::exists(before)) << example.Words << ": no " << before;
        EXPECT_FALSE(fs::exists(fs::path(before).replace_extension(".fixed")))
            << example.Words << ": the check fixes " << before;
    }
}

}  // namespace
