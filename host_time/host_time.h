#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The host's clock counts in a unit of its own, which the plug-in never
// needs to know. An author may name it, so that the tools speak in seconds
// and clock times; unnamed, they speak in "time units".
enum class TimeUnit { Unnamed, Milliseconds, Seconds };

// The clock's divisions, in milliseconds.
constexpr int64_t MillisecondsPerSecond = 1000;
constexpr int64_t MillisecondsPerMinute = 60 * MillisecondsPerSecond;
constexpr int64_t MillisecondsPerHour = 60 * MillisecondsPerMinute;
constexpr int64_t MillisecondsPerDay = 24 * MillisecondsPerHour;

// The unit an author names: "ms" or "s". Nothing for any other name.
std::optional<TimeUnit> TimeUnitNamed(std::string_view name);

// How many milliseconds one unit of host time is: 1000 for seconds, else 1.
int64_t MillisecondsPerUnit(TimeUnit unit);

// A span of host time: "100 time units", or "0.1 s".
std::string DurationText(int64_t span, TimeUnit unit);

// A moment of host time: "1500", or the clock time "0:00:01.5".
std::string ClockText(int64_t time, TimeUnit unit);
