/*
 * Turns host time values into text for the tools. An unnamed unit leaves values as raw counts; a
 * named one converts them to milliseconds through MillisecondsOf and shows them as seconds or as
 * an h:mm:ss clock. Both forms go through Seconds, which expects a non-negative count, so each
 * caller strips the sign first and prints it itself.
 */
#include "host_time.h"

#include <cstdio>

namespace {

int64_t MillisecondsOf(int64_t time, TimeUnit unit) { return time * MillisecondsPerUnit(unit); }

// Milliseconds as seconds with no more decimals than they need: "0.1", "2".
std::string Seconds(int64_t milliseconds)
{
    const int64_t whole = milliseconds / MillisecondsPerSecond;
    int64_t fraction = milliseconds % MillisecondsPerSecond;
    std::string text = std::to_string(whole);
    if (fraction != 0) {
        char digits[8];
        // Padding to three digits keeps leading zeros that trimming must not lose: 1050 gives
        // "050", trimmed to "05", so "1.05"; 1500 gives "500", trimmed to "5", so "1.5".
        std::snprintf(digits, sizeof digits, "%03lld", static_cast<long long>(fraction));
        std::string decimals = digits;
        decimals.erase(decimals.find_last_not_of('0') + 1);
        text += "." + decimals;
    }
    return text;
}

}  // namespace

int64_t MillisecondsPerUnit(TimeUnit unit) { return unit == TimeUnit::Seconds ? MillisecondsPerSecond : 1; }

std::optional<TimeUnit> TimeUnitNamed(std::string_view name)
{
    if (name == "ms")
        return TimeUnit::Milliseconds;
    if (name == "s")
        return TimeUnit::Seconds;
    return std::nullopt;
}

std::string DurationText(int64_t span, TimeUnit unit)
{
    if (unit == TimeUnit::Unnamed)
        return std::to_string(span) + (span == 1 || span == -1 ? " time unit" : " time units");
    const int64_t milliseconds = MillisecondsOf(span, unit);
    // -1500 milliseconds becomes "-" before Seconds(1500), giving "-1.5 s".
    return (milliseconds < 0 ? "-" + Seconds(-milliseconds) : Seconds(milliseconds)) + " s";
}

std::string ClockText(int64_t time, TimeUnit unit)
{
    if (unit == TimeUnit::Unnamed)
        return std::to_string(time);
    // Hours, minutes and seconds are cut from the magnitude, so no remainder turns negative.
    const int64_t milliseconds = MillisecondsOf(time < 0 ? -time : time, unit);
    char text[48];
    std::snprintf(text, sizeof text, "%s%lld:%02lld:", time < 0 ? "-" : "",
                  static_cast<long long>(milliseconds / MillisecondsPerHour),
                  static_cast<long long>(milliseconds % MillisecondsPerHour / MillisecondsPerMinute));
    const int64_t withinMinute = milliseconds % MillisecondsPerMinute;
    std::string clock = text;
    // Seconds gives no leading zero, so one is added below ten. For 3725500 milliseconds, the
    // prefix is "1:02:" and 5500 remains; that gives "1:02:05.5".
    if (withinMinute < 10 * MillisecondsPerSecond)
        clock += "0";
    return clock + Seconds(withinMinute);
}
