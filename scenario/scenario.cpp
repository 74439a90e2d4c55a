/*
 * Reads a scenario script: the bytes pass through profile::Utf8Text, are split into lines, lose
 * anything after '#', and are cut into words, and each line is read as either a 'frames FROM TO
 * step STEP' range or an 'at TIME EVENT [N]' event. A bad line records an error and parsing goes
 * on, so one pass reports every problem. Once all lines are read, the script as a whole is
 * checked: it needs a frame range, and every event must fall on a frame some range reaches. Errors
 * come back in line order, with those about the whole file last.
 */
#include "scenario.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <tuple>

#include "names.h"
#include "text_encoding.h"

// An entry whose number text is empty takes no number after its word; ParseEvent relies on that to
// decide how many words an event line may have.
const std::vector<EventWord> EventWords = {
    {"power", ScenarioEvent::Kind::Power, "the power notch the handle moves to",
     "the driver moves the power handle to notch N"},
    {"brake", ScenarioEvent::Kind::Brake, "the brake notch the handle moves to",
     "the driver moves the brake handle to notch N"},
    {"reverser", ScenarioEvent::Kind::Reverser, "the reverser position: -1 back, 0 neutral, 1 forward",
     "the driver moves the reverser to N: -1 back, 0 neutral, 1 forward"},
    {"initialize", ScenarioEvent::Kind::Initialize, "",
     "the simulator starts or restarts the run: every settle wait ends at once"},
    {"time", ScenarioEvent::Kind::Time, "the time the simulator's clock jumps to",
     "the simulator's clock jumps to N and runs on from there"},
    {"key-down", ScenarioEvent::Kind::KeyDown, "the key number", "the driver presses key N (the plug-in ignores it)"},
    {"key-up", ScenarioEvent::Kind::KeyUp, "the key number", "the driver lets go of key N (ignored)"},
    {"horn", ScenarioEvent::Kind::Horn, "the horn number", "horn N sounds (ignored)"},
    {"signal", ScenarioEvent::Kind::Signal, "the signal aspect", "the signal ahead shows aspect N (ignored)"},
    {"beacon", ScenarioEvent::Kind::Beacon, "", "the train passes a beacon (ignored)"},
    {"door-open", ScenarioEvent::Kind::DoorOpen, "", "the doors open (ignored)"},
    {"door-close", ScenarioEvent::Kind::DoorClose, "", "the doors close (ignored)"},
};

const EventWord& EventWordOf(ScenarioEvent::Kind kind)
{
    // A linear search that returns the first entry with the given kind.
    return *std::find_if(EventWords.begin(), EventWords.end(), [&](const EventWord& w) { return w.Kind == kind; });
}

namespace {

constexpr std::string_view FramesForm = "expected 'frames FROM TO step STEP'";
constexpr size_t FramesWords = 5;      // frames FROM TO step STEP
constexpr size_t EventWordsLeast = 3;  // at TIME EVENT

// Runs of spaces and tabs count as one break, and leading or trailing ones give no empty words: "
// at\t5  power 3" gives at, 5, power, 3.
std::vector<std::string> Words(std::string_view line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

std::string Quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

// Reads a whole number, or says what is wrong with it.
std::string ParseNumber(const std::string& word, std::string_view what, int32_t& value)
{
    // The whole word must be the number: "12x" stops early and is reported as not a whole number,
    // and from_chars takes no leading '+'. Out of range is tested first so it gets its own
    // message.
    const char* end = word.data() + word.size();
    const auto [stop, failure] = std::from_chars(word.data(), end, value);
    if (failure == std::errc::result_out_of_range)
        return "number out of range for " + std::string(what) + ": " + word +
               " (a whole number from -2147483648 to 2147483647)";
    if (failure != std::errc{} || stop != end)
        return "expected a whole number for " + std::string(what) + ", found " + Quoted(word);
    return {};
}

// Echoes the words already accepted, then the first one too many: for "at 5 power 3 4" with used 4
// it gives "unexpected text after 'at 5 power 3': '4'". The caller must pass used below
// words.size().
std::string UnexpectedAfter(const std::vector<std::string>& words, size_t used)
{
    std::string after;
    for (size_t i = 0; i < used; ++i)
        after += (i == 0 ? "" : " ") + words[i];
    return "unexpected text after " + Quoted(after) + ": " + Quoted(words[used]);
}

std::string ParseFrames(const std::vector<std::string>& words, Scenario& scenario)
{
    FrameRange range;
    if (words.size() < FramesWords)
        return std::string(FramesForm);
    // The keyword is checked before any number is read, so a misplaced word is named rather than
    // reported as a bad number.
    if (!profile::SameName(words[3], "step"))
        return std::string(FramesForm) + ", found " + Quoted(words[3]) + " where 'step' belongs";
    // FROM, TO and STEP are parsed in that order, and the first bad one ends the line.
    for (auto [word, what, field] : {std::tuple{&words[1], "FROM", &range.From}, std::tuple{&words[2], "TO", &range.To},
                                     std::tuple{&words[4], "STEP", &range.Step}})
        if (std::string problem = ParseNumber(*word, what, *field); !problem.empty())
            return problem;
    if (words.size() > FramesWords)
        return UnexpectedAfter(words, FramesWords);
    // A STEP of 0 or less is refused here, and that is what lets LastFrame divide by it.
    if (range.Step <= 0)
        return "STEP must be above 0, found " + words[4];
    if (range.From > range.To)
        return "FROM must not be above TO: " + words[1] + " is above " + words[2];
    scenario.Frames.push_back(range);
    return {};
}

std::string ParseEvent(const std::vector<std::string>& words, size_t line, Scenario& scenario)
{
    ScenarioEvent event;
    // The line is kept so that WhyNever's errors, found after all lines are read, point back at
    // this event.
    event.Line = line;
    if (words.size() < EventWordsLeast)
        return "expected 'at TIME EVENT'";
    if (std::string problem = ParseNumber(words[1], "TIME", event.At); !problem.empty())
        return problem;
    const auto word = std::find_if(EventWords.begin(), EventWords.end(), [&](const EventWord& candidate) {
        return profile::SameName(words[2], candidate.Word);
    });
    if (word == EventWords.end()) {
        std::vector<std::string_view> known;
        known.reserve(EventWords.size());
        for (const EventWord& candidate : EventWords)
            known.push_back(candidate.Word);
        // A near miss gets a suggestion; otherwise the message lists every event word in table
        // order.
        if (const std::optional<size_t> meant = profile::NearestName(words[2], known))
            return "unknown event " + Quoted(words[2]) + "; did you mean " + Quoted(known[*meant]) + "?";
        std::string list;
        for (const std::string_view candidate : known)
            list += (list.empty() ? "" : ", ") + std::string(candidate);
        return "unknown event " + Quoted(words[2]) + "; the events are " + list;
    }
    event.What = word->Kind;
    // Counts the words consumed: three for 'at TIME EVENT', one more when the event takes a
    // number, and anything past that is unexpected text.
    size_t used = EventWordsLeast;
    if (!word->Number.empty()) {
        if (words.size() <= used)
            return "expected a whole number after " + Quoted(words[2]) + ": " + std::string(word->Number);
        if (std::string problem = ParseNumber(words[used], word->Word, event.Value); !problem.empty())
            return problem;
        ++used;
    }
    if (words.size() > used)
        return UnexpectedAfter(words, used);
    scenario.Events.push_back(event);
    return {};
}

// The time of a range's last frame, which may fall short of its TO.
int64_t LastFrame(const FrameRange& range)
{
    // With From 0, To 100, Step 30: (100 - 0) / 30 = 3 steps, 3 * 30 = 90, so the last frame is at
    // 90. The difference is taken in 64 bits so From -2000000000 and To 2000000000 do not
    // overflow.
    return range.From + (int64_t{range.To} - range.From) / range.Step * range.Step;
}

// An event happens just after the frame at its time, or the last before it;
// after the last frame of a range no frame of that range sees it.
std::string WhyNever(const Scenario& scenario, int32_t time)
{
    // An event inside [From, last frame] of any range is fine. One that only falls in the gap
    // between a range's last frame and its TO gets advice naming that range's last frame; with
    // several such ranges, the last in file order is named.
    const FrameRange* after = nullptr;
    for (const FrameRange& range : scenario.Frames) {
        if (range.From <= time && time <= LastFrame(range))
            return {};
        if (range.From <= time && time <= range.To)
            after = &range;
    }
    if (after)
        return "the event at " + std::to_string(time) + " comes after the last frame of its range, at " +
               std::to_string(LastFrame(*after)) + ", so it would never happen; move it to " +
               std::to_string(LastFrame(*after)) + " or earlier";
    return "the event at " + std::to_string(time) + " lies outside every 'frames' range, so it would never happen";
}

}  // namespace

ParsedScenario ParseScenario(std::string_view bytes)
{
    ParsedScenario parsed;
    const std::string text = profile::Utf8Text(bytes);
    size_t number = 0;
    for (size_t begin = 0; begin < text.size();) {
        size_t end = text.find_first_of("\r\n", begin);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line = std::string_view(text).substr(begin, end - begin);
        // "\r\n" is skipped as one break, and a lone "\r" or "\n" as another, so line numbers
        // match what an editor shows for either kind of line end.
        begin = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        ++number;

        // A '#' starts a comment anywhere on a line; a blank or comment-only line is skipped but
        // still counted.
        const std::vector<std::string> words = Words(line.substr(0, line.find('#')));
        if (words.empty())
            continue;
        std::string problem;
        if (profile::SameName(words[0], "frames"))
            problem = ParseFrames(words, parsed.Script);
        else if (profile::SameName(words[0], "at"))
            problem = ParseEvent(words, number, parsed.Script);
        else
            problem = std::string(FramesForm) + " or 'at TIME EVENT', found " + Quoted(words[0]);
        if (!problem.empty())
            parsed.Errors.push_back({number, problem});
    }
    // Events are checked against ranges only when there is a range, so a file without one gets a
    // single error rather than one more for every event.
    if (parsed.Script.Frames.empty())
        parsed.Errors.push_back({0, "expected at least one 'frames FROM TO step STEP' line"});
    else
        for (const ScenarioEvent& event : parsed.Script.Events)
            if (std::string why = WhyNever(parsed.Script, event.At); !why.empty())
                parsed.Errors.push_back({event.Line, std::move(why)});
    // Line by line, then what concerns the file as a whole.
    std::stable_sort(parsed.Errors.begin(), parsed.Errors.end(), [](const ScenarioError& a, const ScenarioError& b) {
        return (a.Line == 0 ? SIZE_MAX : a.Line) < (b.Line == 0 ? SIZE_MAX : b.Line);
    });
    return parsed;
}

std::string ErrorMessage(std::string_view fileName, const ScenarioError& error)
{
    std::string message(fileName);
    // Gives "name:12: text" for a line's error and "name: text" for one about the whole file.
    if (error.Line != 0)
        message += ":" + std::to_string(error.Line);
    return message + ": " + error.Text;
}
