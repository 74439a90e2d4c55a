/*
 * Works out where a chart's axes put things: tick steps, rounding down to a step, the plot width
 * shared among the clock's segments, and a lane's value range widened to whole steps. None of
 * these functions keeps state.
 */
#include "chart_axes.h"

#include <algorithm>

// Example: span 730 and count 4 give rough 182.5; power stops at 100, and factor 2 gives 200.
int64_t NiceStep(double span, int count)
{
    // A count below 1 counts as 1, and a rough step below 1 as 1, so the step is never below 1,
    // even for an empty or negative span.
    const double rough = std::max(span / std::max(count, 1), 1.0);
    int64_t power = 1;
    while (static_cast<double>(power * 10) <= rough)
        power *= 10;
    for (const int64_t factor : {1, 2, 5, 10})
        if (static_cast<double>(power * factor) >= rough)
            return power * factor;
    return power * 10;
}

// Only table steps that are a whole number of units count. For seconds, span 600 and count 4 need
// 150000 ms, so the step is 5 minutes, returned as 300. Past a day, NiceStep picks a whole number
// of days.
int64_t NiceClockStep(double span, int count, TimeUnit unit)
{
    // The steps below are in milliseconds.
    constexpr int64_t Second = MillisecondsPerSecond;
    constexpr int64_t Minute = MillisecondsPerMinute;
    constexpr int64_t Hour = MillisecondsPerHour;
    constexpr int64_t Day = MillisecondsPerDay;
    constexpr int64_t Steps[] = {1,           2,        5,          10,         20,          50,          100,
                                 200,         500,      Second,     2 * Second, 5 * Second,  10 * Second, 15 * Second,
                                 30 * Second, Minute,   2 * Minute, 5 * Minute, 10 * Minute, 15 * Minute, 30 * Minute,
                                 Hour,        2 * Hour, 3 * Hour,   6 * Hour,   12 * Hour,   Day};
    const int64_t perUnit = MillisecondsPerUnit(unit);
    const double rough = std::max(span / std::max(count, 1), 1.0) * static_cast<double>(perUnit);
    for (const int64_t step : Steps)
        if (step % perUnit == 0 && static_cast<double>(step) >= rough)
            return step / perUnit;
    return Day / perUnit * NiceStep(rough / static_cast<double>(Day), 1);
}

// Step must be above zero; negative values round away from zero: -7 by 5 gives -10, while 7 gives
// 5.
int64_t FloorTo(int64_t value, int64_t step)
{
    return value >= 0 ? value / step * step : -((-value + step - 1) / step) * step;
}

// Empty input lays out as one zero-length segment, and zero total time makes least 1 so every
// segment weighs alike. For 0..1000 and 0..10 at share 0.04, least is 40.4, and the width left
// after the gaps splits 1000 to 40.4.
std::vector<AxisSegment> LayOutAxis(const std::vector<ChartSegment>& segments, const AxisRoom& room)
{
    const std::vector<ChartSegment> laid = segments.empty() ? std::vector<ChartSegment>{{0, 0}} : segments;
    double total = 0;
    for (const ChartSegment& s : laid)
        total += static_cast<double>(s.Last) - s.First;
    const double least = total > 0 ? total * room.LeastShare : 1.0;
    double weights = 0;
    for (const ChartSegment& s : laid)
        weights += std::max(static_cast<double>(s.Last) - s.First, least);
    const double usable = room.Width - room.Gap * static_cast<double>(laid.size() - 1);
    std::vector<AxisSegment> axis;
    double left = room.Left;
    for (const ChartSegment& s : laid) {
        const double width = usable * std::max(static_cast<double>(s.Last) - s.First, least) / weights;
        axis.push_back({left, width, s.First, s.Last});
        left += width + room.Gap;
    }
    return axis;
}

Scale LaneScale(const std::vector<const std::vector<ChartChange>*>& series, double top, double height, int ticks)
{
    // Starting at 0 and 1 keeps High above Low, which Scale::Y divides by. Example: values -3 to 7
    // with 5 ticks give step 5, Low -5 and High 10.
    int64_t low = 0;
    int64_t high = 1;
    for (const auto* changes : series)
        for (const ChartChange& change : *changes)
            if (change.Value) {
                low = std::min<int64_t>(low, *change.Value);
                high = std::max<int64_t>(high, *change.Value);
            }
    const int64_t step = NiceStep(static_cast<double>(high - low), ticks - 1);
    return {FloorTo(low, step), -FloorTo(-high, step), top, height, ticks};
}
