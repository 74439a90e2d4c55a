#pragma once

#include <cstdint>
#include <vector>

#include "chart_model.h"
#include "host_time.h"

// The arithmetic of a chart's axes: round steps for ticks, the time axis laid
// out segment by segment across the clock's restarts, and a lane's value
// scale. Distances are in the picture's pixels.

// A round step (1, 2 or 5 times a power of ten) that cuts span into at most
// about count pieces.
int64_t NiceStep(double span, int count);

// A step of host time that reads round as a clock time (1, 2, 5, 10, 15 or
// 30 seconds or minutes, 1, 2, 3, 6 or 12 hours, or whole days) and cuts
// span into at most about count pieces.
int64_t NiceClockStep(double span, int count, TimeUnit unit);

// The greatest multiple of step not above value.
int64_t FloorTo(int64_t value, int64_t step);

// Where a segment of the time axis lies on the page.
struct AxisSegment {
    double Left;
    double Width;
    int32_t First;
    int32_t Last;

    double X(int32_t time) const
    {
        const double span = static_cast<double>(Last) - First;
        return Left + (span > 0 ? Width * (static_cast<double>(time) - First) / span : 0.0);
    }
    double End() const { return Left + Width; }
};

// Where the time axis goes: from Left, Width wide, with a Gap at each clock
// restart; no segment narrower than LeastShare of the whole time.
struct AxisRoom {
    double Left;
    double Width;
    double Gap;
    double LeastShare;
};

// The segments side by side, each as wide as its share of the time, but
// never narrower than the least share.
std::vector<AxisSegment> LayOutAxis(const std::vector<ChartSegment>& segments, const AxisRoom& room);

// Where a place on the time axis lies on the page.
inline double X(const std::vector<AxisSegment>& axis, const ChartPlace& place)
{
    return axis[place.Segment].X(place.Time);
}

// A lane's value scale: round numbers from Low to High over its Height, with
// at most Ticks ticks.
struct Scale {
    int64_t Low;
    int64_t High;
    double Top;
    double Height;
    int Ticks;

    double Y(int64_t value) const
    {
        return Top + Height - Height * static_cast<double>(value - Low) / static_cast<double>(High - Low);
    }
    int64_t Step() const { return NiceStep(static_cast<double>(High - Low), Ticks - 1); }
};

// The scale of a lane at top that holds every value of the series, and 0 and 1.
Scale LaneScale(const std::vector<const std::vector<ChartChange>*>& series, double top, double height, int ticks);
