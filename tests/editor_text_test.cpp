// The page's editor saving a file it opened: the lines the edits left keep
// their bytes and line breaks, new lines take the break most lines have,
// and the file keeps its encoding, whatever mix of edits, fixes and undos
// led to the text.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor_text.h"
#include "test_support.h"

namespace {

struct EditedCase {
    std::string Name;
    std::string Original;
    std::string Text;  // as the editor holds it: UTF-8, lines broken by "\n"
    std::string Saved;
};

// "NotchLag" in UTF-16LE after its byte-order mark, and a line break there.
std::string Utf16(const std::string& ascii)
{
    std::string bytes;
    for (const char c : ascii)
        bytes += {c, '\0'};
    return bytes;
}

const std::string Mark16 = "\xFF\xFE";

const std::vector<EditedCase> EditedCases = {
    {"unchanged CRLF file", "[DATA]\r\nPowerPanel=10\r\n", "[DATA]\nPowerPanel=10\n", "[DATA]\r\nPowerPanel=10\r\n"},
    {"a line added at the top of a CRLF file", "[DATA]\r\nPowerPanel=10\r\n",
     "; veltrand: allow x\n[DATA]\nPowerPanel=10\n", "; veltrand: allow x\r\n[DATA]\r\nPowerPanel=10\r\n"},
    {"a line changed between lines of mixed breaks", "[DATA]\nPowerPanel=10\r\nBreakPanel=11\r\nNotchLag=5\n",
     "[DATA]\nPowerPanel=10\nBrakePanel=11\nNotchLag=5\n", "[DATA]\nPowerPanel=10\r\nBrakePanel=11\r\nNotchLag=5\n"},
    {"the last line removed where the file has no final break", "[DATA]\r\nPowerPanel=10\r\nNotchLag=5",
     "[DATA]\nPowerPanel=10", "[DATA]\r\nPowerPanel=10"},
    {"a line added at the end", "[DATA]\r\n", "[DATA]\nNotchLag=5\n", "[DATA]\r\nNotchLag=5\r\n"},
    {"a byte that is no UTF-8 kept on a line the edit left", "; caf\xE9\r\n[DATA]\r\nBreakPanel=1\r\n",
     "; caf\xEF\xBF\xBD\n[DATA]\nBrakePanel=1\n", "; caf\xE9\r\n[DATA]\r\nBrakePanel=1\r\n"},
    {"LF file", "[DATA]\nA=1\nB=2\n", "[DATA]\nA=1\nC=3\nB=2\n", "[DATA]\nA=1\nC=3\nB=2\n"},
    {"UTF-16 file", Mark16 + Utf16("[DATA]\r\nA=1\r\n"), "[DATA]\nA=2\n", Mark16 + Utf16("[DATA]\r\nA=2\r\n")},
    {"everything removed", "[DATA]\r\n", "", ""},
    {"a line added after a last line without its break", "[DATA]\r\nBrakePanel=11", "[DATA]\nBrakePanel=11\nNotchLag=5",
     "[DATA]\r\nBrakePanel=11\r\nNotchLag=5"},
    {"a line between two edits kept byte for byte", "[DATA]\nBreakPanel=1\r\n; caf\xE9\rPowrPanel=2\n",
     "[DATA]\nBrakePanel=1\n; caf\xEF\xBF\xBD\nPowerPanel=2\n", "[DATA]\nBrakePanel=1\n; caf\xE9\rPowerPanel=2\n"},
};

class EditedTest : public testing::TestWithParam<EditedCase> {};

TEST_P(EditedTest, KeepsWhatTheEditsLeftAndTheFilesLineBreaks)
{
    EXPECT_EQ(EditorText(GetParam().Original).Edited(GetParam().Text), GetParam().Saved);
}

INSTANTIATE_TEST_SUITE_P(Editor, EditedTest, testing::ValuesIn(EditedCases), NamedByCase{});

}  // namespace
