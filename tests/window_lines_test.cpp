// The program's own window breaks its lines between words at the window's
// width: every case is written through a WindowLines, as the program writes,
// and held against the window's lines as they must stand.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "window_lines.h"

namespace {

// Fields in the order a case reads, not packed.
struct WrapCase {  // NOLINT(clang-analyzer-optin.performance.Padding)
    const char* Name;
    size_t Width;
    std::vector<std::string> Writes;  // each written, then flushed, as a prompt is
    std::string Shown;
};

const WrapCase WrapCases[] = {
    {"ShortLineAsItIs", 20, {"a short line\n"}, "a short line\n"},
    {"BrokenBetweenWords",
     20,
     {"the check is sure how to fix 1 problem\n"},
     "the check is sure\nhow to fix 1\nproblem\n"},
    // A console moves to the next line by itself on filling the last column.
    {"LastColumnLeftFree", 11, {"0123456789 x\n"}, "0123456789\nx\n"},
    {"WordLongerThanALine", 10, {"see C:/a/very/long/path here\n"}, "see\nC:/a/very/long/path\nhere\n"},
    {"IndentKept", 16, {"  1) install Veltrand here\n"}, "  1) install\n  Veltrand here\n"},
    {"BlanksAtBreakDropped", 10, {"one   two three\n"}, "one   two\nthree\n"},
    // The report's values in columns: the meaning goes on under itself.
    {"TableColumnKept",
     30,
     {"Lag=1      a notch shows once its handle rests\n"},
     "Lag=1      a notch shows once\n           its handle rests\n"},
    {"AccentsCountAsOne", 12, {"é é é é é é é\n"}, "é é é é é é\né\n"},
    {"PromptKeepsItsBlank", 40, {"Fix now? ", "y\n"}, "Fix now? y\n"},
    // A message written in pieces, each flushed, as the error output is.
    {"GluedAcrossWrites", 11, {"cannot ", "fix", ": x\n"}, "cannot fix:\nx\n"},
    {"EmptyLinesKept", 20, {"a\n\n\nb\n"}, "a\n\n\nb\n"},
};

class WindowLinesTest : public testing::TestWithParam<WrapCase> {};

TEST_P(WindowLinesTest, BreaksBetweenWords)
{
    std::ostringstream window;
    WindowLines lines(window.rdbuf(), GetParam().Width, std::make_shared<WindowLines::Cursor>());
    std::ostream out(&lines);
    for (const std::string& written : GetParam().Writes)
        out << written << std::flush;
    EXPECT_EQ(window.str(), GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(Window, WindowLinesTest, testing::ValuesIn(WrapCases), NamedByCase{});

// The output and the error share the window's line: what one wrote counts
// for the other, and an answer typed starts the line again.
TEST(WindowLines, OutputAndErrorShareTheLine)
{
    std::ostringstream window;
    const auto cursor = std::make_shared<WindowLines::Cursor>();
    WindowLines output(window.rdbuf(), 12, cursor);
    WindowLines errors(window.rdbuf(), 12, cursor);
    std::ostream out(&output);
    std::ostream err(&errors);
    out << "said on" << std::flush;
    err << " the error\n" << std::flush;
    out << "Which? " << std::flush;
    output.LineEndedByInput();
    out << "then a line\n" << std::flush;
    EXPECT_EQ(window.str(), "said on the\nerror\nWhich? then a line\n");
}

}  // namespace
