// The machine-readable reports' own parts: any bytes make a valid JSON
// string, a path becomes a URI a SARIF reader resolves to the same file, the
// JSON report keeps the shape README.md documents, and the SARIF log's
// columns are the UTF-16 units it declares. That the reports say what the
// text says, and that the SARIF log is valid, is held over the check cases
// by run_check_formats.cmake.

#include <regex>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "json_writer.h"
#include "report_formats.h"
#include "test_support.h"
#include "vehicle_folder.h"

namespace {

struct JsonTextCase {
    const char* Name;
    std::string Text;
    std::string Json;
};

// U+FFFD in UTF-8, for each byte that is not part of valid UTF-8.
const std::string Bad = "\xEF\xBF\xBD";

const JsonTextCase JsonTextCases[] = {
    {"QuotesAndBackslashes", "say \"C:\\Trains\"", "\"say \\\"C:\\\\Trains\\\"\""},
    {"ControlCharacters", std::string("\x01\t\n\r\x1f\0", 6), "\"\\u0001\\t\\n\\r\\u001f\\u0000\""},
    {"DeleteIsNoControlCharacterToJson", "\x7f", "\"\x7f\""},
    {"UtfEightKeptAsItIs", "Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x9A\x82",
     "\"Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x9A\x82\""},
    {"WindowsLatinByte", "caf\xE9 au lait", "\"caf" + Bad + " au lait\""},
    {"StrayContinuationByte", "a\x80z", "\"a" + Bad + "z\""},
    {"SequenceCutShortAtTheEnd", "a\xE2\x82", "\"a" + Bad + Bad + "\""},
    {"SequenceCutShortByAnotherCharacter", "\xE2\x82z", "\"" + Bad + Bad + "z\""},
    {"OverlongSlash", "\xC0\xAF", "\"" + Bad + Bad + "\""},
    {"OverlongThreeBytes", "\xE0\x80\xAF", "\"" + Bad + Bad + Bad + "\""},
    {"Surrogate", "\xED\xA0\x80", "\"" + Bad + Bad + Bad + "\""},
    {"PastTheLastCharacter", "\xF4\x90\x80\x80", "\"" + Bad + Bad + Bad + Bad + "\""},
    {"LastCharacter", "\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},
};

void PrintTo(const JsonTextCase& c, std::ostream* out) { *out << c.Name; }

class JsonTextTest : public testing::TestWithParam<JsonTextCase> {};

TEST_P(JsonTextTest, IsAValidJsonString) { EXPECT_EQ(JsonText(GetParam().Text), GetParam().Json); }

INSTANTIATE_TEST_SUITE_P(Texts, JsonTextTest, testing::ValuesIn(JsonTextCases), NamedByCase{});

// One value, as the reports write it (indented) and as the page reads it
// (compact): the same JSON, only the blanks between its parts differ.
struct JsonLayoutCase {
    const char* Name;
    JsonValue Value;
    std::string Indented;
    std::string Compact;
};

const JsonLayoutCase JsonLayoutCases[] = {
    {"EmptyListAndObject", JsonValue::Members{{"list", JsonValue::Items{}}, {"object", JsonValue::Members{}}},
     "{\n  \"list\": [],\n  \"object\": {}\n}\n", "{\"list\":[],\"object\":{}}"},
    {"EveryKindNested",
     JsonValue::Items{json::Text("say \"hi\""), json::Number(-1), json::Number(size_t{7}), json::Truth(true),
                      json::Truth(false), json::Null(), JsonValue::Members{{"k", JsonValue::Items{json::Number(1)}}}},
     "[\n  \"say \\\"hi\\\"\",\n  -1,\n  7,\n  true,\n  false,\n  null,\n  {\n    \"k\": [\n      1\n    ]\n  }\n]\n",
     "[\"say \\\"hi\\\"\",-1,7,true,false,null,{\"k\":[1]}]"},
    // The page's check report holds the indented report whole, line ends
    // and all.
    {"WrittenJsonAsItIs",
     JsonValue::Members{{"report", json::Written("{\n  \"a\": 1\n}\n")}, {"places", JsonValue::Items{}}},
     "{\n  \"report\": {\n  \"a\": 1\n}\n,\n  \"places\": []\n}\n", "{\"report\":{\n  \"a\": 1\n}\n,\"places\":[]}"},
};

void PrintTo(const JsonLayoutCase& c, std::ostream* out) { *out << c.Name; }

class JsonLayoutTest : public testing::TestWithParam<JsonLayoutCase> {};

TEST_P(JsonLayoutTest, WritesTheSameValueInBothLayouts)
{
    std::ostringstream indented;
    WriteJson(GetParam().Value, indented);
    EXPECT_EQ(indented.str(), GetParam().Indented);
    EXPECT_EQ(CompactJson(GetParam().Value), GetParam().Compact);
}

INSTANTIATE_TEST_SUITE_P(Values, JsonLayoutTest, testing::ValuesIn(JsonLayoutCases), NamedByCase{});

struct PathUriCase {
    const char* Name;
    const char* Path;
    char Separator;
    const char* Uri;
};

const PathUriCase PathUriCases[] = {
    {"PlainName", "Veltrand.ini", '/', "Veltrand.ini"},
    {"FolderWithABlank", "Class 12/Veltrand.ini", '/', "Class%2012/Veltrand.ini"},
    {"PercentSign", "100%.ini", '/', "100%25.ini"},
    {"HashAndQuestionMark", "a#b?.ini", '/', "a%23b%3F.ini"},
    {"NonAsciiName", "Z\xC3\xBCrich/Veltrand.ini", '/', "Z%C3%BCrich/Veltrand.ini"},
    {"ColonInARelativeName", "a:b/Veltrand.ini", '/', "a%3Ab/Veltrand.ini"},
    {"ParentFolder", "../Class12/Veltrand.ini", '/', "../Class12/Veltrand.ini"},
    {"BackslashInALinuxName", "a\\b.ini", '/', "a%5Cb.ini"},
    {"AbsoluteOnLinux", "/home/author/Class 12/Veltrand.ini", '/', "file:///home/author/Class%2012/Veltrand.ini"},
    {"WindowsRelative", "Class12\\Veltrand.ini", '\\', "Class12/Veltrand.ini"},
    {"WindowsDrive", "C:\\Trains\\Class 12\\Veltrand.ini", '\\', "file:///C:/Trains/Class%2012/Veltrand.ini"},
    {"WindowsShare", "\\\\server\\trains\\Veltrand.ini", '\\', "file://server/trains/Veltrand.ini"},
    {"WindowsDriveWithAForwardSlash", "D:/Veltrand.ini", '\\', "file:///D:/Veltrand.ini"},
};

void PrintTo(const PathUriCase& c, std::ostream* out) { *out << c.Name; }

class PathUriTest : public testing::TestWithParam<PathUriCase> {};

TEST_P(PathUriTest, NamesTheSameFile) { EXPECT_EQ(PathUri(GetParam().Path, GetParam().Separator), GetParam().Uri); }

INSTANTIATE_TEST_SUITE_P(Paths, PathUriTest, testing::ValuesIn(PathUriCases), NamedByCase{});

Finding Found(FindingCode code, const std::string& path, size_t line, const std::string& text)
{
    Finding finding{};
    finding.Code = code;
    finding.Path = path;
    finding.Line = line;
    finding.Text = text;
    return finding;
}

// One section with a finding of each sort the shape has: on a whole file,
// with columns and a sure fix of edits, with a rename among its choices,
// and allowed.
Report ReportOfEverySort()
{
    ReportSection section;
    section.Notes = {"Veltrand.ini: checked alone, over the defaults"};
    section.Values = {{"NotchLag=1000", "Veltrand.ini:3", "a notch shows once"}, {"PowerPanel=-1", "default", ""}};
    Finding edited = Found(FindingCode::GroupedDigits, "Veltrand.ini", 3, "reads as 1");
    edited.At = profile::Columns{9, 14};
    edited.Fix = FindingFix{"write 1000", TextEditFix{{{3, {9, 14}, "1000"}}}};
    edited.Choices = {{"write 1", TextEditFix{{{3, {9, 14}, "1"}}}}};
    Finding renamed = Found(FindingCode::LookAlike, "Veltrand.ini.txt", 0, "looks like it");
    renamed.Choices = {{"rename it Veltrand.ini", RenameFix{"Veltrand.ini"}}};
    Finding allowed = Found(FindingCode::LongNotchLag, "Veltrand.ini", 3, "keeps a notch");
    allowed.Allowed = true;
    section.Findings = {allowed, edited, renamed};
    section.Verdict = "2 problems found.";
    return {{section}, ""};
}

TEST(JsonReport, HasTheDocumentedShape)
{
    std::ostringstream json;
    WriteJsonReport(ReportOfEverySort(), {"veltrand-drive", "1.2.3", 1, true, '/'}, json);
    EXPECT_EQ(json.str(), R"({
  "formatVersion": 1,
  "tool": {
    "name": "veltrand-drive",
    "version": "1.2.3"
  },
  "sections": [
    {
      "notes": [
        "Veltrand.ini: checked alone, over the defaults"
      ],
      "values": [
        {
          "setting": "NotchLag=1000",
          "source": "Veltrand.ini:3",
          "meaning": "a notch shows once"
        },
        {
          "setting": "PowerPanel=-1",
          "source": "default",
          "meaning": ""
        }
      ],
      "findings": [
        {
          "code": "grouped-digits",
          "severity": "problem",
          "allowed": false,
          "path": "Veltrand.ini",
          "line": 3,
          "columns": {
            "start": 9,
            "end": 14
          },
          "message": "reads as 1",
          "fixes": [
            {
              "title": "write 1000",
              "sure": true,
              "edits": [
                {
                  "line": 3,
                  "columns": {
                    "start": 9,
                    "end": 14
                  },
                  "text": "1000"
                }
              ]
            },
            {
              "title": "write 1",
              "sure": false,
              "edits": [
                {
                  "line": 3,
                  "columns": {
                    "start": 9,
                    "end": 14
                  },
                  "text": "1"
                }
              ]
            }
          ]
        },
        {
          "code": "look-alike",
          "severity": "problem",
          "allowed": false,
          "path": "Veltrand.ini.txt",
          "line": null,
          "message": "looks like it",
          "fixes": [
            {
              "title": "rename it Veltrand.ini",
              "sure": false,
              "renameTo": "Veltrand.ini"
            }
          ]
        },
        {
          "code": "long-notch-lag",
          "severity": "note",
          "allowed": true,
          "path": "Veltrand.ini",
          "line": 3,
          "message": "keeps a notch",
          "fixes": []
        }
      ],
      "verdict": "2 problems found."
    }
  ],
  "verdict": null,
  "exitStatus": 1
}
)");
}

// A text as the bytes of a UTF-16LE file, after its byte-order mark.
std::string Utf16File(std::u16string_view text)
{
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// A region of one line as the SARIF log gives it.
struct SarifRegion {
    size_t Line;
    size_t Start;
    size_t End;
    bool operator==(const SarifRegion&) const = default;
};

void PrintTo(const SarifRegion& region, std::ostream* out)
{
    *out << region.Line << ":" << region.Start << "-" << region.End;
}

struct SarifColumnsCase {
    const char* Name;
    std::string File;
    // Every region with columns in the log's order: each finding's, then
    // its sure fix's deleted region, where it has one.
    std::vector<SarifRegion> Regions;
};

const SarifColumnsCase SarifColumnsCases[] = {
    // NotchLag's value is 9 bytes of full-width digits, 3 UTF-16 units.
    {"FullWidthDigits", "[DATA]\r\nNotchLag=\xEF\xBC\x91\xEF\xBC\x95\xEF\xBC\x90\r\n", {{2, 10, 13}, {2, 10, 13}}},
    // The check counts a UTF-16LE file's columns in units already.
    {"FullWidthDigitsInUtf16", Utf16File(u"[DATA]\r\nNotchLag=\uFF11\uFF15\uFF10\r\n"), {{2, 10, 13}}},
    // Two mathematical bold digits: 4 bytes each, 2 UTF-16 units each.
    {"DigitsBeyondTheBasicPlane", "[DATA]\nPowerPanel=\xF0\x9D\x9F\x8F\xF0\x9D\x9F\x8E\n", {{2, 12, 16}}},
    // A UTF-8 byte-order mark is one character, U+FEFF, whose removal is the fix.
    {"ByteOrderMark", "\xEF\xBB\xBF[DATA]\r\nNotchLag=100\r\n", {{1, 1, 2}, {1, 1, 2}}},
    // Only the line's own characters count: those of the lines before do not.
    {"AfterALineOfAccents", "; \xC3\xA9\xC3\xA9\xC3\xA9\n[DATA]\nNotchLag=1 500\n", {{3, 10, 15}, {3, 10, 15}}},
};

void PrintTo(const SarifColumnsCase& c, std::ostream* out) { *out << c.Name; }

class SarifColumnsTest : public testing::TestWithParam<SarifColumnsCase> {};

TEST_P(SarifColumnsTest, AreUtf16UnitsOfTheLine)
{
    const FolderCheck check = CheckSettingsFileAlone({"Veltrand.ini", GetParam().File, std::nullopt}, "");
    std::ostringstream sarif;
    WriteSarifReport(ReportOf(check, TimeUnit::Unnamed), {"veltrand-drive", "1.2.3", 1, true, '/'}, sarif);
    const std::string log = sarif.str();
    const std::regex region(R"re("startLine": (\d+),\s*"startColumn": (\d+),\s*"endColumn": (\d+))re");
    std::vector<SarifRegion> regions;
    for (auto match = std::sregex_iterator(log.begin(), log.end(), region); match != std::sregex_iterator(); ++match)
        regions.push_back({std::stoul((*match)[1]), std::stoul((*match)[2]), std::stoul((*match)[3])});
    EXPECT_EQ(regions, GetParam().Regions) << log;
}

INSTANTIATE_TEST_SUITE_P(Lines, SarifColumnsTest, testing::ValuesIn(SarifColumnsCases), NamedByCase{});

}  // namespace
