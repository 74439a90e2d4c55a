// The report of a run in its three formats: only the frames at which
// anything changed, every frame, and comma-separated values; and a new
// header wherever a frame writes other elements than the frames before it.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "frame_report.h"
#include "test_support.h"

namespace {

// Seven frames, each with a time, four handle values and the panel elements it writes with their
// values. The expected reports show the first three handle values under brake, power and reverser,
// in that order. Frames 10, 40 and 60 repeat the frame before them, and frame 50 is the first to
// write element 11.
std::vector<FrameRecord> Frames()
{
    return {
        {0, {0, 0, 0, 0}, {{10, 0}, {12, 1}}},
        {10, {0, 0, 0, 0}, {{10, 0}, {12, 1}}},
        {20, {0, 3, 0, 0}, {{10, 0}, {12, 1}}},
        {30, {0, 3, 0, 0}, {{10, 3}, {12, 1}}},
        {40, {0, 3, 0, 0}, {{10, 3}, {12, 1}}},
        {50, {2, 3, -1, 0}, {{10, 3}, {11, 2}, {12, 0}}},
        {60, {2, 3, -1, 0}, {{10, 3}, {11, 2}, {12, 0}}},
    };
}

struct ReportCase {
    const char* Name;
    FrameReport::Format Format;
    const char* Expected;
};

// ChangedFrames drops 10, 40 and 60 because nothing in them differs from the frame before. All
// three formats start a new header at 50, where element 11 joins 10 and 12. Csv names elements as
// panel10 rather than panel[10].
const ReportCase ReportCases[] = {
    {"ChangedFrames", FrameReport::Format::ChangedFrames,
     "       time  power  brake reverser  panel[10]  panel[12]\n"
     "          0      0      0        0          0          1\n"
     "         20      3      0        0          0          1\n"
     "         30      3      0        0          3          1\n"
     "       time  power  brake reverser  panel[10]  panel[11]  panel[12]\n"
     "         50      3      2       -1          3          2          0\n"},
    {"AllFrames", FrameReport::Format::AllFrames,
     "       time  power  brake reverser  panel[10]  panel[12]\n"
     "          0      0      0        0          0          1\n"
     "         10      0      0        0          0          1\n"
     "         20      3      0        0          0          1\n"
     "         30      3      0        0          3          1\n"
     "         40      3      0        0          3          1\n"
     "       time  power  brake reverser  panel[10]  panel[11]  panel[12]\n"
     "         50      3      2       -1          3          2          0\n"
     "         60      3      2       -1          3          2          0\n"},
    {"Csv", FrameReport::Format::Csv,
     "time,power,brake,reverser,panel10,panel12\n"
     "0,0,0,0,0,1\n"
     "10,0,0,0,0,1\n"
     "20,3,0,0,0,1\n"
     "30,3,0,0,3,1\n"
     "40,3,0,0,3,1\n"
     "time,power,brake,reverser,panel10,panel11,panel12\n"
     "50,3,2,-1,3,2,0\n"
     "60,3,2,-1,3,2,0\n"},
};

// Names a case by its Name alone in failure messages, rather than by its bytes.
void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.Name; }

class FrameReportTest : public testing::TestWithParam<ReportCase> {};

TEST_P(FrameReportTest, WritesTheFramesOfItsFormat)
{
    // One report, fed every frame in time order, must produce the whole expected text, headers
    // included.
    std::ostringstream out;
    FrameReport report(out, GetParam().Format);
    for (const FrameRecord& frame : Frames())
        report.Frame(frame);
    EXPECT_EQ(out.str(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, FrameReportTest, testing::ValuesIn(ReportCases), NamedByCase{});

}  // namespace
