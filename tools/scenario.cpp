/*
 * Reads a scenario of frame ranges and timed events, then plays it against a loaded module.
 * ParseScenario decodes the bytes and splits them into lines. It hands 'frames' lines to
 * ParseFrames and 'at' lines to ParseEvent, which fill the Scenario, and then checks that every
 * event falls in some range. PlayScenario sorts the events and walks the merged frame times from
 * FrameTimes. Before each frame it applies the events due through the PluginApi, then calls Elapse
 * and gathers the written panel elements with CollectWritten.
 */
#include "scenario.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <optional>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Each word a scenario line may name after 'at TIME'. The third field is both the text shown when
// the number is missing and the sign that one is needed: an entry with an empty one takes no
// number.
const std::vector<EventWord> EventWords = {
    {"power", ScenarioEvent::Kind::Power, "the power notch the handle moves to"},
    {"brake", ScenarioEvent::Kind::Brake, "the brake notch the handle moves to"},
    {"reverser", ScenarioEvent::Kind::Reverser, "the reverser position: -1 back, 0 neutral, 1 forward"},
    {"initialize", ScenarioEvent::Kind::Initialize, ""},
    {"time", ScenarioEvent::Kind::Time, "the host time the clock restarts from"},
    {"key-down", ScenarioEvent::Kind::KeyDown, "the key number"},
    {"key-up", ScenarioEvent::Kind::KeyUp, "the key number"},
    {"horn", ScenarioEvent::Kind::Horn, "the horn number"},
    {"signal", ScenarioEvent::Kind::Signal, "the signal aspect"},
    {"beacon", ScenarioEvent::Kind::Beacon, ""},
    {"door-open", ScenarioEvent::Kind::DoorOpen, ""},
    {"door-close", ScenarioEvent::Kind::DoorClose, ""},
};

namespace {

// The element value the driver keeps in the arrays between frames, to see
// which elements the module wrote.
constexpr int32_t Untouched = INT32_MIN + 0x5EED;

// The leading marks DecodedText looks for; the UTF-16 one is little-endian, low byte first.
constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16Mark = "\xFF\xFE";

// Encodes one code point as one to four UTF-8 bytes chosen by its range, e.g. 0xE9 (below 0x800)
// gives the two bytes 0xC3 0xA9.
void AppendUtf8(std::string& text, char32_t c)
{
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | c >> 6);
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | c >> 12);
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | c >> 18);
        text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The file's text as 8-bit characters: a UTF-8 mark dropped, UTF-16LE
// turned into UTF-8.
std::string DecodedText(std::string_view bytes)
{
    if (bytes.starts_with(Utf8Mark))
        return std::string(bytes.substr(Utf8Mark.size()));
    if (!bytes.starts_with(Utf16Mark))
        return std::string(bytes);
    std::string text;
    // Reads two bytes per unit, low byte first; a last odd byte has no pair and is not read.
    for (size_t i = Utf16Mark.size(); i + 1 < bytes.size(); i += 2) {
        char32_t unit = static_cast<unsigned char>(bytes[i]) | static_cast<char32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        // A high surrogate followed by a low one joins into one code point above 0xFFFF, and the
        // extra pair is skipped; e.g. D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = static_cast<unsigned char>(bytes[i + 2]) |
                                 static_cast<char32_t>(static_cast<unsigned char>(bytes[i + 3])) << 8;
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(text, unit);
    }
    return text;
}

// Splits at runs of spaces and tabs only, so no word is ever empty, and a line of blanks gives
// none.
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

std::string Quoted(const std::string& word) { return "'" + word + "'"; }

// Reads a whole number, or says what is wrong with it.
std::string ParseNumber(const std::string& word, const char* what, int32_t& value)
{
    const char* end = word.data() + word.size();
    // from_chars takes a leading minus but no plus or blanks, so '+5' is refused, and so is '12x',
    // which stops short of the end.
    const auto [stop, failure] = std::from_chars(word.data(), end, value);
    if (failure == std::errc::result_out_of_range)
        return std::string("number out of range for ") + what + ": " + word + " (a whole number from -2147483648 to 2147483647)";
    if (failure != std::errc{} || stop != end)
        return std::string("expected a whole number for ") + what + ", found " + Quoted(word);
    // An empty result means the value was read.
    return {};
}

std::string UnexpectedAfter(const std::vector<std::string>& words, size_t used)
{
    std::string after;
    for (size_t i = 0; i < used; ++i)
        after += (i == 0 ? "" : " ") + words[i];
    // Repeats the words taken so far, e.g. for 'at 5 door-open x' with three used: unexpected text
    // after 'at 5 door-open': 'x'.
    return "unexpected text after " + Quoted(after) + ": " + Quoted(words[used]);
}

std::string ParseFrames(const std::vector<std::string>& words, Scenario& scenario)
{
    const char* form = "expected 'frames FROM TO step STEP'";
    FrameRange range{};
    // The count is checked first so that words[3] and words[4] exist before they are read.
    if (words.size() < 5)
        return form;
    if (words[3] != "step")
        return std::string(form) + ", found " + Quoted(words[3]) + " where 'step' belongs";
    // Reads FROM, TO and STEP in that order and reports the first that fails.
    for (auto [word, what, field] : {std::tuple{&words[1], "FROM", &range.From}, std::tuple{&words[2], "TO", &range.To},
                                     std::tuple{&words[4], "STEP", &range.Step}})
        if (std::string problem = ParseNumber(*word, what, *field); !problem.empty())
            return problem;
    if (words.size() > 5)
        return UnexpectedAfter(words, 5);
    // With a STEP of 0 or below, FrameTimes would never move past FROM.
    if (range.Step <= 0)
        return "STEP must be above 0, found " + words[4];
    if (range.From > range.To)
        return "FROM must not be above TO: " + words[1] + " is above " + words[2];
    scenario.Frames.push_back(range);
    return {};
}

std::string ParseEvent(const std::vector<std::string>& words, Scenario& scenario)
{
    // Value-initialised, so events that take no number carry a Value of 0.
    ScenarioEvent event{};
    if (words.size() < 3)
        return "expected 'at TIME EVENT'";
    if (std::string problem = ParseNumber(words[1], "TIME", event.At); !problem.empty())
        return problem;
    const auto word = std::find_if(EventWords.begin(), EventWords.end(),
                                   [&](const EventWord& candidate) { return words[2] == candidate.Word; });
    // Lists every known word in table order, to help the author correct the line.
    if (word == EventWords.end()) {
        std::string known;
        for (const EventWord& candidate : EventWords)
            known += (known.empty() ? "" : ", ") + std::string(candidate.Word);
        return "unknown event " + Quoted(words[2]) + "; the events are " + known;
    }
    event.What = word->Kind;
    size_t used = 3;
    // When a number is needed, it is read under the event's own word, e.g. 'expected a whole
    // number for power'.
    if (*word->Number != '\0') {
        if (words.size() < 4)
            return "expected a whole number after " + Quoted(words[2]) + ": " + word->Number;
        if (std::string problem = ParseNumber(words[3], word->Word, event.Value); !problem.empty())
            return problem;
        used = 4;
    }
    if (words.size() > used)
        return UnexpectedAfter(words, used);
    scenario.Events.push_back(event);
    return {};
}

// Ranges count both ends, so an event at a range's TO is inside it.
bool WithinFrames(const Scenario& scenario, int32_t time)
{
    return std::any_of(scenario.Frames.begin(), scenario.Frames.end(),
                       [&](const FrameRange& range) { return range.From <= time && time <= range.To; });
}

// A Time event calls nothing on the module. It moves the clock so that later frame times read as
// Value at the event's own time, e.g. 'at 100 time 5000' makes the offset 4900.
void Apply(const ScenarioEvent& event, const PluginApi& api, int64_t& clockOffset)
{
    switch (event.What) {
    case ScenarioEvent::Kind::Power: api.SetPower(event.Value); break;
    case ScenarioEvent::Kind::Brake: api.SetBrake(event.Value); break;
    case ScenarioEvent::Kind::Reverser: api.SetReverser(event.Value); break;
    case ScenarioEvent::Kind::Initialize: api.Initialize(0); break;
    case ScenarioEvent::Kind::Time: clockOffset = int64_t{event.Value} - event.At; break;
    case ScenarioEvent::Kind::KeyDown: api.KeyDown(event.Value); break;
    case ScenarioEvent::Kind::KeyUp: api.KeyUp(event.Value); break;
    case ScenarioEvent::Kind::Horn: api.HornBlow(event.Value); break;
    case ScenarioEvent::Kind::Signal: api.SetSignal(event.Value); break;
    case ScenarioEvent::Kind::Beacon: api.SetBeaconData(BeaconData{{1, 2, 3, 4}}); break;
    case ScenarioEvent::Kind::DoorOpen: api.DoorOpen(); break;
    case ScenarioEvent::Kind::DoorClose: api.DoorClose(); break;
    }
}

// The frame times of all ranges merged in ascending order, each time once,
// without holding them all.
class FrameTimes {
public:
    // Each range's next time starts at its FROM and is kept as 64-bit, so adding STEP past a TO
    // near the top of the int32 range does not overflow.
    explicit FrameTimes(const std::vector<FrameRange>& ranges) : ranges_(ranges)
    {
        for (const FrameRange& range : ranges)
            next_.push_back(range.From);
    }

    // Returns the smallest next time among the ranges not yet past their TO, then steps every
    // range standing at it, so a time shared by ranges comes once; e.g. 0..10 step 5 with 0..6
    // step 3 gives 0, 3, 5, 6, 10.
    std::optional<int32_t> Next()
    {
        int64_t earliest = INT64_MAX;
        for (size_t i = 0; i < ranges_.size(); ++i)
            if (next_[i] <= ranges_[i].To)
                earliest = std::min(earliest, next_[i]);
        // No range has a time left, so the frames are over.
        if (earliest == INT64_MAX)
            return std::nullopt;
        for (size_t i = 0; i < ranges_.size(); ++i)
            if (next_[i] == earliest)
                next_[i] += ranges_[i].Step;
        return static_cast<int32_t>(earliest);
    }

private:
    // Held by reference, so the ranges must outlive this object; PlayScenario passes the
    // scenario's own vector.
    const std::vector<FrameRange>& ranges_;
    std::vector<int64_t> next_;
};

// Panel elements the module wrote this frame, each set back to Untouched.
// This runs over the whole array at every frame, and almost all of it is
// untouched, so it compares four elements at a time where the processor
// can: sixteen at once to pass over an untouched block, then four to find
// the elements written.
void CollectWritten(int32_t (&panel)[PanelElementCount], std::vector<std::pair<int32_t, int32_t>>& written)
{
    // Four 32-bit lanes fill one 128-bit register, and a block is four registers;
    // PanelElementCount must be a multiple of a block so that no read runs past the array.
    constexpr int32_t Lanes = 4;
    constexpr int32_t Block = 4 * Lanes;
    static_assert(PanelElementCount % Block == 0);
    written.clear();
    // Records each element that differs from Untouched with its index, in ascending order, and
    // resets it for the next frame.
    auto take = [&](int32_t first, int32_t count) {
        for (int32_t i = first; i < first + count; ++i)
            if (panel[i] != Untouched) {
                written.emplace_back(i, panel[i]);
                panel[i] = Untouched;
            }
    };
#if defined(__SSE2__)
    const __m128i untouched = _mm_set1_epi32(Untouched);
    auto same = [&](int32_t first) {
        return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(panel + first)), untouched);
    };
    for (int32_t block = 0; block < PanelElementCount; block += Block) {
        const __m128i all = _mm_and_si128(_mm_and_si128(same(block), same(block + Lanes)),
                                          _mm_and_si128(same(block + 2 * Lanes), same(block + 3 * Lanes)));
        // A mask of 0xFFFF means every byte of the combined comparison matched, so all sixteen
        // elements of the block equal Untouched and the block is skipped.
        if (_mm_movemask_epi8(all) == 0xFFFF)
            continue;
        // Only the groups of four that hold a written element are scanned one by one.
        for (int32_t first = block; first < block + Block; first += Lanes)
            if (_mm_movemask_epi8(same(first)) != 0xFFFF)
                take(first, Lanes);
    }
#else
    // Without SSE2 every element is checked in turn, with the same result.
    take(0, PanelElementCount);
#endif
}

}  // namespace

// The frame's time is not compared: two frames match when their handles and their written
// elements, with indices and order, are equal.
bool SameOutput(const FrameRecord& a, const FrameRecord& b)
{
    return a.Handles.Brake == b.Handles.Brake && a.Handles.Power == b.Handles.Power &&
           a.Handles.Reverser == b.Handles.Reverser && a.Handles.Auxiliary == b.Handles.Auxiliary &&
           a.Written == b.Written;
}

bool ParseScenario(std::string_view bytes, const std::string& fileName, Scenario& scenario, std::string& error)
{
    const std::string text = DecodedText(bytes);
    std::vector<int> eventLines;
    int number = 0;
    // Lines end at \r\n, at a lone \r or at a lone \n; a \r\n pair counts as one line, and
    // numbering starts at 1.
    for (size_t begin = 0; begin < text.size();) {
        size_t end = text.find_first_of("\r\n", begin);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line = std::string_view(text).substr(begin, end - begin);
        // At the last line, end equals the size, the compare is nonzero, and begin goes one past
        // the end, which ends the loop.
        begin = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        ++number;

        // Text from '#' on is a remark; a line with no words is skipped but still counts for the
        // line numbers.
        const std::vector<std::string> words = Words(line.substr(0, line.find('#')));
        if (words.empty())
            continue;
        std::string problem;
        if (words[0] == "frames") {
            problem = ParseFrames(words, scenario);
        } else if (words[0] == "at") {
            problem = ParseEvent(words, scenario);
            // Pushed for every 'at' line; a failing one returns at once, so eventLines[i] stays
            // the line of Events[i].
            eventLines.push_back(number);
        } else {
            problem = "expected 'frames FROM TO step STEP' or 'at TIME EVENT', found " + Quoted(words[0]);
        }
        if (!problem.empty()) {
            // Errors read FILE:LINE: problem, and the first one stops the parse; the Scenario may
            // then hold what was read before it.
            error = fileName + ":" + std::to_string(number) + ": " + problem;
            return false;
        }
    }
    if (scenario.Frames.empty()) {
        error = fileName + ": expected at least one 'frames FROM TO step STEP' line";
        return false;
    }
    // Checked after all lines are read, since a 'frames' line may follow the events it covers.
    for (size_t i = 0; i < scenario.Events.size(); ++i)
        if (!WithinFrames(scenario, scenario.Events[i].At)) {
            error = fileName + ":" + std::to_string(eventLines[i]) + ": the event at " +
                    std::to_string(scenario.Events[i].At) + " lies outside every 'frames' range, so it would never happen";
            return false;
        }
    return true;
}

RunSummary PlayScenario(const Scenario& scenario, const PluginApi& api, const RunObserver& observer)
{
    // A stable sort keeps events that share a time in the order the file gives them.
    std::vector<ScenarioEvent> events = scenario.Events;
    std::stable_sort(events.begin(), events.end(),
                     [](const ScenarioEvent& a, const ScenarioEvent& b) { return a.At < b.At; });

    RunSummary summary;
    // The module is loaded, given its vehicle spec and initialised before any event or frame.
    api.Load();
    api.SetVehicleSpec(VehicleSpec{{5, 1, 5, 0, 6}});
    api.Initialize(0);

    int64_t clockOffset = 0;
    auto nextEvent = events.begin();
    // Applies events strictly before the given time, so an event at a frame's own time takes
    // effect at the next frame. The observer gets the event's time moved by the clock offset as it
    // stands after the event is applied.
    auto applyEventsBefore = [&](int64_t time) {
        for (; nextEvent != events.end() && nextEvent->At < time; ++nextEvent) {
            Apply(*nextEvent, api, clockOffset);
            if (observer.Event)
                observer.Event(*nextEvent, WrappingAdd(nextEvent->At, static_cast<int32_t>(clockOffset)));
        }
    };

    // Both arrays start as Untouched. CollectWritten resets the panel after each frame but the
    // sound array is never reset, so it shows whether any frame wrote to it.
    int32_t panel[PanelElementCount];
    int32_t sound[PanelElementCount];
    std::fill(std::begin(panel), std::end(panel), Untouched);
    std::fill(std::begin(sound), std::end(sound), Untouched);
    // One record is reused for every frame; CollectWritten clears its Written list each time.
    FrameRecord frame;
    FrameTimes times(scenario.Frames);
    for (std::optional<int32_t> t = times.Next(); t; t = times.Next()) {
        applyEventsBefore(*t);
        VehicleState state{};
        state.Time = WrappingAdd(*t, static_cast<int32_t>(clockOffset));
        frame.Time = state.Time;
        frame.Handles = api.Elapse(state, panel, sound);
        CollectWritten(panel, frame.Written);
        ++summary.Frames;
        if (observer.Frame)
            observer.Frame(frame);
    }
    // Events at or after the last frame time are applied here, after all frames and before
    // Dispose, so none is dropped.
    applyEventsBefore(INT64_MAX);
    api.Dispose();
    summary.SoundTouched = std::any_of(std::begin(sound), std::end(sound), [](int32_t v) { return v != Untouched; });
    return summary;
}
