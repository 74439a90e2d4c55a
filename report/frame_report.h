#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "scenario_player.h"

// Writes a run's frames as they arrive, one row per frame, with the three
// handles Elapse returned and one column per panel element the module
// wrote. The columns are those of the first frame; should a later frame
// write other elements, a new header line names the new columns.
class FrameReport {
public:
    enum class Format {
        ChangedFrames,  // a table of the frames at which anything but the time changed
        AllFrames,      // a table of every frame
        Csv,            // comma-separated values, every frame
    };

    FrameReport(std::ostream& out, Format format);

    void Frame(const FrameRecord& frame);

private:
    void WriteHeader();
    void WriteRow(const FrameRecord& frame);

    std::ostream& out_;
    Format format_;
    bool started_ = false;
    std::vector<int32_t> columns_;
    FrameRecord previous_;
};
