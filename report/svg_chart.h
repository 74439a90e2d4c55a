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
// host's clock went back; and a legend of what the chart shows.
// With the simulator's time unit named, times read as clock times.
void WriteSvgChart(const ChartModel& chart, std::ostream& out, TimeUnit unit = TimeUnit::Unnamed);
