// Scenario files: every way a line can be wrong, and how a good script is
// played against the entry points, on a stand-in plug-in that records every
// call with the host time of the frame it follows.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scenario.h"
#include "scenario_player.h"
#include "scenario_writer.h"
#include "test_support.h"

namespace {

// One script that must fail to parse, with every error it should produce.
struct ErrorCase {
    const char* Name;
    const char* Script;
    std::vector<std::string> Errors;  // "line: text", in file order
};

const ErrorCase ErrorCases[] = {
    {"NoFramesLine", "at 0 power 1\n", {"0: expected at least one 'frames FROM TO step STEP' line"}},
    {"UnknownFirstWord",
     "frames 0 10 step 1\nthrottle 3\n",
     {"2: expected 'frames FROM TO step STEP' or 'at TIME EVENT', found 'throttle'"}},
    {"FramesTooShort",
     "frames 0 10\n",
     {"1: expected 'frames FROM TO step STEP'", "0: expected at least one 'frames FROM TO step STEP' line"}},
    {"FramesWithoutStep",
     "frames 0 10 by 2\n",
     {"1: expected 'frames FROM TO step STEP', found 'by' where 'step' belongs",
      "0: expected at least one 'frames FROM TO step STEP' line"}},
    {"FramesNotANumber",
     "frames 0 ten step 1\nframes 0 1 step 1\n",
     {"1: expected a whole number for TO, found 'ten'"}},
    {"FramesOutOfRange",
     "frames 0 3000000000 step 1\nframes 0 1 step 1\n",
     {"1: number out of range for TO: 3000000000 (a whole number from -2147483648 to 2147483647)"}},
    {"FramesTextAfter",
     "frames 0 10 step 1 now\n",
     {"1: unexpected text after 'frames 0 10 step 1': 'now'",
      "0: expected at least one 'frames FROM TO step STEP' line"}},
    {"StepZero", "frames 0 10 step 0\nframes 0 1 step 1\n", {"1: STEP must be above 0, found 0"}},
    {"FromAboveTo", "frames 10 0 step 1\nframes 0 1 step 1\n", {"1: FROM must not be above TO: 10 is above 0"}},
    {"EventTooShort", "frames 0 10 step 1\nat 5\n", {"2: expected 'at TIME EVENT'"}},
    {"EventTimeNotANumber",
     "frames 0 10 step 1\nat five power 1\n",
     {"2: expected a whole number for TIME, found 'five'"}},
    {"UnknownEvent",
     "frames 0 10 step 1\nat 5 throttle 1\n",
     {"2: unknown event 'throttle'; the events are power, brake, reverser, initialize, time, key-down, key-up, horn, "
      "signal, beacon, door-open, door-close"}},
    {"EventWithoutItsNumber",
     "frames 0 10 step 1\nat 5 brake\n",
     {"2: expected a whole number after 'brake': the brake notch the handle moves to"}},
    {"EventNumberNotANumber",
     "frames 0 10 step 1\nat 5 power 1.5\n",
     {"2: expected a whole number for power, found '1.5'"}},
    {"EventTextAfter", "frames 0 10 step 1\nat 5 initialize 3\n", {"2: unexpected text after 'at 5 initialize': '3'"}},
    {"EventOutsideEveryRange",
     "frames 0 10 step 1\nframes 20 30 step 1\nat 15 power 1\n",
     {"3: the event at 15 lies outside every 'frames' range, so it would never happen"}},
    {"EventAfterTheLastFrameOfItsRange",
     "frames 0 1000 step 33\nat 999 power 1\n",
     {"2: the event at 999 comes after the last frame of its range, at 990, so it would never happen; move it to 990 "
      "or "
      "earlier"}},
    {"EventAtTheEndOfARangeWhoseLastFrameFallsShort",
     "frames 0 1000 step 33\nat 1000 power 1\n",
     {"2: the event at 1000 comes after the last frame of its range, at 990, so it would never happen; move it to 990 "
      "or earlier"}},
    {"MisspeltEvent", "frames 0 10 step 1\nat 5 powr 1\n", {"2: unknown event 'powr'; did you mean 'power'?"}},
    {"EveryErrorInFileOrder",
     "frames 0 10 step 1\nat 50 power 1\nat 5 throttle\nbogus\n",
     {"2: the event at 50 lies outside every 'frames' range, so it would never happen",
      "3: unknown event 'throttle'; the events are power, brake, reverser, initialize, time, key-down, key-up, horn, "
      "signal, beacon, door-open, door-close",
      "4: expected 'frames FROM TO step STEP' or 'at TIME EVENT', found 'bogus'"}},
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.Name; }

class ScenarioErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(ScenarioErrorTest, SaysWhatIsWrongOnWhichLine)
{
    // Formats each error like the table entries, line number first, so a mismatch prints both
    // lists side by side.
    std::vector<std::string> errors;
    for (const ScenarioError& error : ParseScenario(GetParam().Script).Errors)
        errors.push_back(std::to_string(error.Line) + ": " + error.Text);
    EXPECT_EQ(errors, GetParam().Errors);
}

INSTANTIATE_TEST_SUITE_P(Lines, ScenarioErrorTest, testing::ValuesIn(ErrorCases), NamedByCase{});

TEST(ScenarioErrorMessage, NamesTheFileAndTheLine)
{
    // A line number sits between the file name and the text, joined by colons.
    EXPECT_EQ(ErrorMessage("a.scn", {3, "wrong"}), "a.scn:3: wrong");
    EXPECT_EQ(ErrorMessage("a.scn", {0, "empty"}), "a.scn: empty");
}

// The stand-in plug-in: every call, as "time:call", where time is that of the
// latest frame. Its Elapse writes the power notch at element 10.
std::vector<std::string> calls;
// INT32_MIN means no frame has run yet; Log then prefixes the call with '-' instead of a time.
int32_t lastTime = INT32_MIN;
int32_t power = 0;

void Log(const std::string& call)
{
    calls.push_back((lastTime == INT32_MIN ? std::string("-") : std::to_string(lastTime)) + ":" + call);
}

// The lambdas capture nothing, so everything they record goes through the globals above, which
// each play must reset first.
PluginApi RecordingApi()
{
    PluginApi api;
    api.GetPluginVersion = []() VELTRAND_CALL -> int32_t { return 1; };
    api.Load = []() VELTRAND_CALL { Log("Load"); };
    api.Dispose = []() VELTRAND_CALL { Log("Dispose"); };
    api.SetVehicleSpec = [](VehicleSpec) VELTRAND_CALL { Log("SetVehicleSpec"); };
    api.Initialize = [](int32_t) VELTRAND_CALL { Log("Initialize"); };
    // A frame logs itself without a time prefix and moves lastTime, so every call after it carries
    // this frame's time.
    api.Elapse = [](VehicleState state, PanelArray panel, SoundArray) VELTRAND_CALL -> HandleSet {
        lastTime = state.Time;
        calls.push_back("frame " + std::to_string(state.Time));
        panel[10] = power;
        return {0, power, 0, 0};
    };
    api.SetPower = [](int32_t notch) VELTRAND_CALL {
        // Stored before logging, so the next frame reports this notch.
        power = notch;
        Log("SetPower " + std::to_string(notch));
    };
    api.SetBrake = [](int32_t notch) VELTRAND_CALL { Log("SetBrake " + std::to_string(notch)); };
    api.SetReverser = [](int32_t position) VELTRAND_CALL { Log("SetReverser " + std::to_string(position)); };
    api.KeyDown = [](int32_t key) VELTRAND_CALL { Log("KeyDown " + std::to_string(key)); };
    api.KeyUp = [](int32_t key) VELTRAND_CALL { Log("KeyUp " + std::to_string(key)); };
    api.HornBlow = [](int32_t horn) VELTRAND_CALL { Log("HornBlow " + std::to_string(horn)); };
    api.SetSignal = [](int32_t signal) VELTRAND_CALL { Log("SetSignal " + std::to_string(signal)); };
    api.SetBeaconData = [](BeaconData) VELTRAND_CALL { Log("SetBeaconData"); };
    api.DoorOpen = []() VELTRAND_CALL { Log("DoorOpen"); };
    api.DoorClose = []() VELTRAND_CALL { Log("DoorClose"); };
    return api;
}

struct PlayCase {
    const char* Name;
    const char* Script;
    std::vector<std::string> Calls;
};

// Each event follows the latest frame at or before its time, so 'at 5' lands after frame 0, and
// events sharing a time keep file order. Ranges merge into one timeline that plays 30 only once. A
// 'time' event moves the host clock while later frames keep the timeline step: with step 10, 'at
// 20 time -100' makes the next frame -90, and 'at 30 time 5' makes it 15. The range 2147483640 to
// 2147483647 step 5 plays only two frames, since a third would pass TO.
const PlayCase PlayCases[] = {
    {"SetUpThenFramesThenDispose",
     "frames 0 20 step 10\n",
     {"-:Load", "-:SetVehicleSpec", "-:Initialize", "frame 0", "frame 10", "frame 20", "20:Dispose"}},
    {"EventsFollowTheFrameAtTheirTimeInFileOrder",
     "frames 0 20 step 10\nat 10 brake 2\nat 10 power 1\nat 5 reverser 1\n",
     {"-:Load", "-:SetVehicleSpec", "-:Initialize", "frame 0", "0:SetReverser 1", "frame 10", "10:SetBrake 2",
      "10:SetPower 1", "frame 20", "20:Dispose"}},
    {"AnEventAtTheLastFrameHappensAfterIt",
     "frames 0 10 step 10\nat 10 initialize\n",
     {"-:Load", "-:SetVehicleSpec", "-:Initialize", "frame 0", "frame 10", "10:Initialize", "10:Dispose"}},
    {"RangesInAnyOrderMergeWithEachTimeOnce",
     "frames 30 40 step 10\nframes 0 30 step 15\n",
     {"-:Load", "-:SetVehicleSpec", "-:Initialize", "frame 0", "frame 15", "frame 30", "frame 40", "40:Dispose"}},
    {"ARangeOfASingleFrame",
     "frames 7 7 step 100\n",
     {"-:Load", "-:SetVehicleSpec", "-:Initialize", "frame 7", "7:Dispose"}},
    {"TheClockRestartsAtTheEventTime",
     "frames 0 40 step 10\nat 20 time -100\nat 30 time 5\n",
     {"-:Load", "-:SetVehicleSpec", "-:Initialize", "frame 0", "frame 10", "frame 20", "frame -90", "frame 15",
      "15:Dispose"}},
    {"EveryInertEvent",
     "frames 0 0 step 1\nat 0 key-down 1\nat 0 key-up 2\nat 0 horn 3\nat 0 signal 4\nat 0 beacon\n"
     "at 0 door-open\nat 0 door-close\n",
     {"-:Load", "-:SetVehicleSpec", "-:Initialize", "frame 0", "0:KeyDown 1", "0:KeyUp 2", "0:HornBlow 3",
      "0:SetSignal 4", "0:SetBeaconData", "0:DoorOpen", "0:DoorClose", "0:Dispose"}},
    {"WordsInAnyLetterCase",
     "Frames 0 10 STEP 10\nAT 0 Power 2\nat 10 INITIALIZE\n",
     {"-:Load", "-:SetVehicleSpec", "-:Initialize", "frame 0", "0:SetPower 2", "frame 10", "10:Initialize",
      "10:Dispose"}},
    {"TimesNearTheEndsOfTheRange",
     "frames 2147483640 2147483647 step 5\n",
     {"-:Load", "-:SetVehicleSpec", "-:Initialize", "frame 2147483640", "frame 2147483645", "2147483645:Dispose"}},
};

void PrintTo(const PlayCase& c, std::ostream* out) { *out << c.Name; }

class ScenarioPlayTest : public testing::TestWithParam<PlayCase> {
protected:
    // The recorded calls and state are globals, so they must be reset before each case or they
    // carry over.
    void SetUp() override
    {
        calls.clear();
        lastTime = INT32_MIN;
        power = 0;
    }
};

TEST_P(ScenarioPlayTest, CallsTheEntryPointsInTimeOrder)
{
    const ParsedScenario parsed = ParseScenario(GetParam().Script);
    // The streamed message is evaluated only on failure, so front() is read only when an error
    // exists.
    ASSERT_TRUE(parsed.Errors.empty()) << parsed.Errors.front().Text;
    std::vector<std::string> observed;
    RunObserver observer;
    observer.Frame = [&](const FrameRecord& frame) { observed.push_back("frame " + std::to_string(frame.Time)); };
    const RunSummary run = PlayScenario(parsed.Script, RecordingApi(), observer);
    EXPECT_EQ(calls, GetParam().Calls);
    // Picks the frames out of the recorded calls, to compare against both the observer and the
    // summary's frame count.
    std::vector<std::string> frames;
    for (const std::string& call : calls)
        if (call.starts_with("frame "))
            frames.push_back(call);
    EXPECT_EQ(observed, frames) << "the observer sees every frame";
    EXPECT_EQ(run.Frames, frames.size());
    EXPECT_FALSE(run.SoundTouched);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScenarioPlayTest, testing::ValuesIn(PlayCases), NamedByCase{});

TEST(ScenarioPlay, TellsTheObserverEachEventWithItsHostTime)
{
    // The 'time' event at timeline 10 sets the clock to 100 and is reported with that new time;
    // the power event at timeline 20 comes one step later on the new clock, at 110.
    const ParsedScenario parsed = ParseScenario("frames 0 30 step 10\nat 10 time 100\nat 20 power 3\n");
    ASSERT_TRUE(parsed.Errors.empty());
    std::vector<std::pair<ScenarioEvent::Kind, int32_t>> events;
    RunObserver observer;
    observer.Event = [&](const ScenarioEvent& event, int32_t hostTime) { events.emplace_back(event.What, hostTime); };
    PlayScenario(parsed.Script, RecordingApi(), observer);
    EXPECT_EQ(events, (std::vector<std::pair<ScenarioEvent::Kind, int32_t>>{{ScenarioEvent::Kind::Time, 100},
                                                                            {ScenarioEvent::Kind::Power, 110}}));
}

TEST(ScenarioPlay, TellsHowMuchOfTheTimelineIsPlayedWhateverTheClockSays)
{
    // With E for ProgressFrames, the timeline runs from 0 to 3E-1 in steps of 1, which is 3E
    // frames in all.
    constexpr uint64_t Every = ProgressFrames;
    const std::string last = std::to_string(3 * Every - 1);
    const ParsedScenario parsed = ParseScenario("frames 0 " + last + " step 1\nat 1000 time -5000\n");
    ASSERT_TRUE(parsed.Errors.empty());
    std::vector<double> told;
    RunObserver observer;
    observer.Progress = [&](double share) { told.push_back(share); };
    PlayScenario(parsed.Script, RecordingApi(), observer);
    // Shares are timeline positions over the timeline's length, so progress is told at E-1, at
    // 2E-1 and at the end, and setting the clock back to -5000 at 1000 does not change them.
    const double length = 3.0 * Every - 1;
    EXPECT_EQ(told, (std::vector<double>{(Every - 1) / length, (2 * Every - 1) / length, 1.0}));
}

TEST(ScenarioFile, ReadsEveryEncodingAndLineEnd)
{
    const std::string plain = "frames 0 10 step 10\r\nat 0 power 1\rat 10 brake 2\n";
    // UTF-16 little-endian: the byte order mark, then each ASCII byte followed by a zero byte.
    std::string utf16 = "\xFF\xFE";
    for (const char c : plain)
        utf16 += std::string{c, '\0'};
    // The same script, plain, after a UTF-8 byte order mark, and in UTF-16, must parse alike.
    for (const std::string& bytes : {plain, "\xEF\xBB\xBF" + plain, utf16}) {
        const ParsedScenario parsed = ParseScenario(bytes);
        EXPECT_TRUE(parsed.Errors.empty());
        ASSERT_EQ(parsed.Script.Events.size(), 2u);
        EXPECT_EQ(parsed.Script.Events[1].Line, 3u);
        EXPECT_EQ(parsed.Script.Events[1].Value, 2);
    }
}

// The calls a scenario makes on the stand-in plug-in.
std::vector<std::string> CallsOf(const Scenario& scenario)
{
    // No fixture runs here, so the shared globals are reset by hand; the empty observer watches
    // nothing.
    calls.clear();
    lastTime = INT32_MIN;
    power = 0;
    PlayScenario(scenario, RecordingApi(), {});
    return calls;
}

TEST(ScenarioWriter, APlayedScenarioWrittenOutPlaysTheSame)
{
    for (const auto& entry : std::filesystem::directory_iterator(VELTRAND_SCENARIO_DIR)) {
        if (entry.path().extension() != ".scn")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        const ParsedScenario read = ParseScenario(ReadFile(entry.path()));
        ASSERT_TRUE(read.Errors.empty());
        const ParsedScenario written = ParseScenario(WriteScenario(read.Script, "written out"));
        ASSERT_TRUE(written.Errors.empty()) << written.Errors.front().Text;
        EXPECT_EQ(CallsOf(written.Script), CallsOf(read.Script));
    }
}

// What a host does in a session: a frame at a host time, or a call after it.
struct SessionStep {
    // True for a frame at Value, false for a call of kind What.
    bool Frame;
    int32_t Value;  // the frame's time, or the call's number
    ScenarioEvent::Kind What = ScenarioEvent::Kind::Power;
};

TEST(ScenarioWriter, ARecordedSessionReplaysAsTheHostPlayedIt)
{
    using Kind = ScenarioEvent::Kind;
    // Steady frames, a step that changes, a clock set back twice (once to the
    // very next time the timeline would give), and calls of every kind between.
    const std::vector<SessionStep> session = {
        {true, 100},
        {false, 3, Kind::Power},
        {true, 110},
        {true, 120},
        {false, 2, Kind::Brake},
        {true, 135},
        {true, 150},
        {false, -1, Kind::Reverser},
        {true, 40},
        {false, 0, Kind::Initialize},
        {true, 50},
        {false, 7, Kind::KeyDown},
        {false, 0, Kind::DoorOpen},
        {true, 60},
        {true, 70},
        {true, 80},
        {true, 5},
        {false, 1, Kind::Power},
        {true, 6},
    };
    // The recorder sees the session as a host would. played keeps the frame times it was given,
    // including the setbacks from 150 to 40 and from 80 to 5, and the step growing from 10 to 15
    // after 120.
    ScenarioRecorder recorder;
    std::vector<std::string> played;
    for (const SessionStep& step : session) {
        if (step.Frame) {
            recorder.Frame(step.Value);
            played.push_back("frame " + std::to_string(step.Value));
        } else {
            recorder.Event(step.What, step.Value);
        }
    }
    // A note must not turn into a call when the text is played.
    recorder.Note("a note that is no call");
    const std::string text = recorder.Text("A recorded session.");
    const ParsedScenario parsed = ParseScenario(text);
    // On failure the whole text is printed, so a parse error can be seen in context.
    ASSERT_TRUE(parsed.Errors.empty()) << parsed.Errors.front().Text << "\n" << text;

    std::vector<std::string> replayed;
    for (const std::string& call : CallsOf(parsed.Script))
        if (call.starts_with("frame "))
            replayed.push_back(call);
    // Replaying the text must reach the same host times in the same order.
    EXPECT_EQ(replayed, played) << text;

    // Each call right after the frame it followed, with its number.
    std::vector<std::string> expected;
    // Time of the latest frame in the session, which every call after it is expected to carry.
    int32_t time = 0;
    // Indexed by the kind's integer value, so the names must stay in the order of the enumerators.
    // It mirrors the event words listed in the UnknownEvent message, where 'time', which the
    // session never uses, has the empty slot.
    const std::vector<std::string> names = {"SetPower",  "SetBrake",      "SetReverser", "Initialize",
                                            "",          "KeyDown",       "KeyUp",       "HornBlow",
                                            "SetSignal", "SetBeaconData", "DoorOpen",    "DoorClose"};
    for (const SessionStep& step : session) {
        if (step.Frame) {
            time = step.Value;
            continue;
        }
        const std::string& name = names[static_cast<size_t>(step.What)];
        // Only kinds whose event word takes a number get it appended: Initialize and DoorOpen
        // appear bare although their steps hold 0.
        const bool numbered = !EventWordOf(step.What).Number.empty();
        expected.push_back(std::to_string(time) + ":" + name + (numbered ? " " + std::to_string(step.Value) : ""));
    }
    std::vector<std::string> made;
    // Keeps only the calls the session made, dropping the frames, the '-:' set-up calls before the
    // first frame and the closing Dispose.
    for (const std::string& call : CallsOf(parsed.Script))
        if (!call.starts_with("frame ") && !call.starts_with("-:") && !call.ends_with(":Dispose"))
            made.push_back(call);
    EXPECT_EQ(made, expected) << text;
}

}  // namespace
