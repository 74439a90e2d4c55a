#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host_time.h"
#include "scenario.h"
#include "scenario_player.h"

// Writes a run's frames as they arrive, one row per frame, with the three
// handles as the plug-in handed them back and one column per panel element
// the module wrote. The columns are those of the first frame; should a later
// frame write other elements, a new header line names the new columns. In
// the tables, the first frame after an Initialize or a clock restart is a
// row of its own, with a note that says so.
class FrameReport {
public:
    enum class Format {
        ChangedFrames,  // a table of the frames at which anything but the time changed
        AllFrames,      // a table of every frame
        Csv,            // comma-separated values, every frame
    };

    // unit: the host's time unit, if the author named it; the tables then
    // give times as clock times.
    FrameReport(std::ostream& out, Format format, TimeUnit unit = TimeUnit::Unnamed);

    void Frame(const FrameRecord& frame);
    void Event(const ScenarioEvent& event, int32_t hostTime);

private:
    void WriteHeader();
    void WriteRow(const FrameRecord& frame);

    std::ostream& out_;
    Format format_;
    TimeUnit unit_;
    bool started_ = false;
    std::vector<int32_t> columns_;
    FrameRecord previous_;
    std::vector<std::string> notes_;  // what happened since the last frame
};
