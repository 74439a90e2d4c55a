#pragma once

#include <ostream>

#include "chart_model.h"
#include "host_time.h"

// Draws a chart model as an SVG picture over host time: one lane per output
// (power, brake, reverser) with the handle as Elapse returned it (thin) and
// the panel element that shows it (bold) on one scale, each settle window
// shaded from its movement to the frame at which the panel follows, with a
// line at the movement; one lane for any other element the module wrote;
// Initialize marked across all lanes; a break in the time axis wherever the
// host's clock went back; and a legend of what the chart shows, with a note
// where the panel waited for the first frame after time 0, which no window
// shows. With the simulator's time unit named, times read as clock times.
//
// The chart is laid out for the width it is drawn at, in pixels: fewer time
// ticks where it is narrow, the lanes' names above them rather than in a
// margin, every text wrapped to fit. veltrand-drive draws it at the default
// width; the workbench page at the width of the chart's column.
constexpr double DefaultChartWidth = 970;
constexpr double NarrowestChart = 240;  // a narrower width is drawn as this
constexpr double WidestChart = 8000;    // and a wider one as this
void WriteSvgChart(const ChartModel& chart, std::ostream& out, TimeUnit unit = TimeUnit::Unnamed,
                   double width = DefaultChartWidth);
