#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A scenario is a plain-text script of what a host does with a plug-in:
//
//   # comment
//   frames 0 2000 step 20   an Elapse at every 20 time units from 0 to 2000
//   at 500 power 3          the driver moves the power handle to notch 3
//   at 700 brake 2
//   at 900 reverser 1
//   at 1200 initialize      the host calls Initialize
//   at 1300 time 0          the host restarts its clock: from here on it
//                           reports 0 plus the time elapsed since 1300
//   at 1400 key-down 3      key-down, key-up, horn and signal take a number;
//   at 1400 door-open       door-open, door-close and beacon take none
//
// Events at the time of a frame happen just after that frame, in file order.
// Every event must fall within some "frames" range, no later than its last
// frame. Words may be written in any letter case. The file may
// be ANSI or UTF-8 text, with or without a byte-order mark, or UTF-16LE, with
// LF, CRLF or CR line ends.
struct ScenarioEvent {
    enum class Kind {
        Power,
        Brake,
        Reverser,
        Initialize,
        Time,
        KeyDown,
        KeyUp,
        Horn,
        Signal,
        Beacon,
        DoorOpen,
        DoorClose
    };
    int32_t At = 0;
    Kind What = Kind::Power;
    int32_t Value = 0;
    size_t Line = 0;  // where the file says it, from 1
};

struct FrameRange {
    int32_t From = 0;
    int32_t To = 0;
    int32_t Step = 1;
};

struct Scenario {
    std::vector<FrameRange> Frames;
    std::vector<ScenarioEvent> Events;  // in file order
};

// The event words, each with what its number means (empty: it takes none)
// and what the event is, in a vehicle author's words.
struct EventWord {
    std::string_view Word;
    ScenarioEvent::Kind Kind;
    std::string_view Number;
    std::string_view Meaning;
};
extern const std::vector<EventWord> EventWords;

// The word of an event of this kind.
const EventWord& EventWordOf(ScenarioEvent::Kind kind);

// What is wrong with a line of a scenario file (line 0: the file as a whole).
struct ScenarioError {
    size_t Line;
    std::string Text;
};

struct ParsedScenario {
    Scenario Script;
    std::vector<ScenarioError> Errors;  // every line that does not parse, in file order; none: the script is good
};

// Parses a scenario from the bytes of its file.
ParsedScenario ParseScenario(std::string_view bytes);

// An error as "file:line: text" (or "file: text" for the file as a whole).
std::string ErrorMessage(std::string_view fileName, const ScenarioError& error);
