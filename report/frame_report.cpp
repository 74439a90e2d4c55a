/*
 * Writes a run as it plays. Event only queues notes, and Frame writes a header whenever the
 * written elements differ from the current columns, then the frame's row. In ChangedFrames a row
 * is left out when the frame's output matches the previous frame's and no note waits. Notes are
 * dropped after every frame, so each reaches only the next row, and CSV rows never carry them.
 */
#include "frame_report.h"

#include <iomanip>
#include <string>

namespace {

constexpr int TimeWidth = 11;
constexpr int HandleWidth = 7;
constexpr int ReverserWidth = 9;
constexpr int ElementWidth = 11;

// Indices are compared in order, so the same elements written in another order also bring a new
// header.
bool SameColumns(const std::vector<int32_t>& columns, const FrameRecord& frame)
{
    if (columns.size() != frame.Written.size())
        return false;
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i] != frame.Written[i].first)
            return false;
    return true;
}

}  // namespace

FrameReport::FrameReport(std::ostream& out, Format format, TimeUnit unit) : out_(out), format_(format), unit_(unit) {}

void FrameReport::Event(const ScenarioEvent& event, int32_t hostTime)
{
    if (!started_)
        return;  // before the first frame: nothing to tell apart yet
    // Power, brake and other events leave no note.
    if (event.What == ScenarioEvent::Kind::Initialize)
        notes_.emplace_back("after the run restarted");
    else if (event.What == ScenarioEvent::Kind::Time)
        notes_.push_back("clock set to " + ClockText(hostTime, unit_));
}

void FrameReport::Frame(const FrameRecord& frame)
{
    if (!started_ || !SameColumns(columns_, frame)) {
        columns_.clear();
        for (const auto& element : frame.Written)
            columns_.push_back(element.first);
        WriteHeader();
        started_ = true;
        WriteRow(frame);
    } else if (format_ != Format::ChangedFrames || !SameOutput(frame, previous_) || !notes_.empty()) {
        WriteRow(frame);
    }
    notes_.clear();
    // Only the handles and written values are kept, for the next frame's comparison.
    previous_.Handles = frame.Handles;
    previous_.Written = frame.Written;
}

void FrameReport::WriteHeader()
{
    if (format_ == Format::Csv) {
        out_ << "time,power,brake,reverser";
        for (int32_t index : columns_)
            out_ << ",panel" << index;
    } else {
        out_ << std::setw(TimeWidth) << "time" << std::setw(HandleWidth) << "power" << std::setw(HandleWidth) << "brake"
             << std::setw(ReverserWidth) << "reverser";
        for (int32_t index : columns_)
            out_ << std::setw(ElementWidth) << "panel[" + std::to_string(index) + "]";
    }
    out_ << '\n';
}

// CSV gives the raw host time. The tables give ClockText, with the notes after the last column,
// separated by commas.
void FrameReport::WriteRow(const FrameRecord& frame)
{
    if (format_ == Format::Csv) {
        out_ << frame.Time << ',' << frame.Handles.Power << ',' << frame.Handles.Brake << ',' << frame.Handles.Reverser;
        for (const auto& element : frame.Written)
            out_ << ',' << element.second;
    } else {
        out_ << std::setw(TimeWidth) << ClockText(frame.Time, unit_) << std::setw(HandleWidth) << frame.Handles.Power
             << std::setw(HandleWidth) << frame.Handles.Brake << std::setw(ReverserWidth) << frame.Handles.Reverser;
        for (const auto& element : frame.Written)
            out_ << std::setw(ElementWidth) << element.second;
        for (size_t i = 0; i < notes_.size(); ++i)
            out_ << (i == 0 ? "  " : ", ") << notes_[i];
    }
    out_ << '\n';
}
