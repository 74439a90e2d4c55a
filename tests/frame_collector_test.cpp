// The frame collector finds every panel element a frame wrote, wherever it
// stands in the array, and leaves the array ready for the next frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "frame_collector.h"
#include "test_support.h"

namespace {

using Written = std::vector<std::pair<int32_t, int32_t>>;

Written EveryElement()
{
    Written all;
    for (int32_t i = 0; i < PanelElementCount; ++i)
        all.emplace_back(i, i * 3);
    return all;
}

struct CollectorCase {
    const char* Name;
    Written Writes;    // what the frame writes
    Written Expected;  // what the collector reports
};

const CollectorCase CollectorCases[] = {
    {"Nothing", {}, {}},
    {"TheFirstElement", {{0, 7}}, {{0, 7}}},
    {"TheLastOfTheFirstBlock", {{15, -1}}, {{15, -1}}},
    {"TheFirstOfTheSecondBlock", {{16, 0}}, {{16, 0}}},
    {"TheLastElement", {{255, INT32_MAX}}, {{255, INT32_MAX}}},
    {"ElementsInManyBlocksInIndexOrder",
     {{255, 3}, {0, 1}, {16, 2}, {15, 4}, {100, INT32_MIN}},
     {{0, 1}, {15, 4}, {16, 2}, {100, INT32_MIN}, {255, 3}}},
    {"EveryElement", EveryElement(), EveryElement()},
    // A write of the sentinel itself cannot be told from no write: it is
    // not reported, and the element is left as the next frame needs it.
    {"TheSentinelValueItself", {{5, UntouchedElement}, {6, 9}}, {{6, 9}}},
};

void PrintTo(const CollectorCase& c, std::ostream* out) { *out << c.Name; }

class FrameCollectorTest : public testing::TestWithParam<CollectorCase> {};

TEST_P(FrameCollectorTest, ReportsEveryWriteAndResetsTheArray)
{
    const Written& writes = GetParam().Writes;
    const Written& expected = GetParam().Expected;
    int32_t panel[PanelElementCount];
    std::fill(std::begin(panel), std::end(panel), UntouchedElement);
    Written collected{{99, 99}};  // what a previous frame left
    for (int frame = 0; frame < 2; ++frame) {
        for (const auto& [index, value] : writes)
            panel[index] = value;
        CollectWritten(panel, collected);
        EXPECT_EQ(collected, expected) << "frame " << frame;
        EXPECT_TRUE(std::all_of(std::begin(panel), std::end(panel), [](int32_t v) { return v == UntouchedElement; }))
            << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameCollectorTest, testing::ValuesIn(CollectorCases), NamedByCase{});

}  // namespace
