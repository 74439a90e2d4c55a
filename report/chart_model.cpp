#include "chart_model.h"

#include <algorithm>
#include <array>
#include <utility>

ChartModel::ChartModel(IndicatorSettings settings) : settings_(std::move(settings))
{
    for (const PanelOutput& output : PanelOutputs)
        if (const int32_t index = PanelIndexOf(settings_, output.Which); IsPanelIndex(index) && !Element(index))
            elements_.push_back({index, {}});
}

const ChartElement* ChartModel::Element(int32_t index) const
{
    const auto found =
        std::find_if(elements_.begin(), elements_.end(), [&](const ChartElement& e) { return e.Index == index; });
    return found == elements_.end() ? nullptr : &*found;
}

std::vector<SettleWindow> ChartModel::Windows(Output output) const
{
    if (output == Output::Reverser)
        return {};
    const Notch& notch = notches_[static_cast<size_t>(output)];
    std::vector<SettleWindow> windows = notch.Windows;
    if (notch.Waiting) {
        windows.push_back(*notch.Waiting);
        windows.back().To = Last();
        windows.back().Open = true;
    }
    return windows;
}

void ChartModel::Record(std::vector<ChartChange>& series, const std::optional<int32_t>& value)
{
    if (series.empty() || series.back().Value != value)
        series.push_back({Last(), value});
}

void ChartModel::Frame(const FrameRecord& frame)
{
    if (segments_.empty() || frame.Time < segments_.back().Last)
        segments_.push_back({frame.Time, frame.Time});
    segments_.back().Last = frame.Time;

    // The module's rule, on the module's own code: a window ends at the first
    // frame at which the shown number follows its handle.
    const std::array<bool, 2> follows{indicator_.PowerFollowsAt(frame.Time), indicator_.BrakeFollowsAt(frame.Time)};
    for (size_t notch = 0; notch < notches_.size(); ++notch)
        if (notches_[notch].Waiting && follows[notch]) {
            notches_[notch].Waiting->To = Last();
            notches_[notch].Windows.push_back(*notches_[notch].Waiting);
            notches_[notch].Waiting.reset();
        }
    VehicleState state{};
    state.Time = frame.Time;
    indicator_.Elapse(state, scratchPanel_.data(), nullptr, settings_);

    // Most frames change nothing.
    if (framed_ && SameOutput(frame, last_))
        return;
    framed_ = true;
    last_.Handles = frame.Handles;
    last_.Written = frame.Written;

    Record(handles_[static_cast<size_t>(Output::Power)], frame.Handles.Power);
    Record(handles_[static_cast<size_t>(Output::Brake)], frame.Handles.Brake);
    Record(handles_[static_cast<size_t>(Output::Reverser)], frame.Handles.Reverser);
    for (const auto& written : frame.Written)
        if (!Element(written.first))
            elements_.push_back({written.first, {}});
    for (ChartElement& element : elements_) {
        std::optional<int32_t> value;
        for (const auto& written : frame.Written)
            if (written.first == element.Index)
                value = written.second;
        Record(element.Changes, value);
    }
}

void ChartModel::Event(const ScenarioEvent& event, int32_t hostTime)
{
    if (segments_.empty())
        return;  // before the first frame: nothing on the axis yet
    const ChartPlace here{segments_.size() - 1, std::max(hostTime, segments_.back().Last)};
    switch (event.What) {
    case ScenarioEvent::Kind::Power:
    case ScenarioEvent::Kind::Brake: {
        if (event.What == ScenarioEvent::Kind::Power)
            indicator_.SetPower(event.Value, settings_);
        else
            indicator_.SetBrake(event.Value, settings_);
        Notch& notch = notches_[NotchOf(event.What)];
        if (notch.Waiting)
            notch.Waiting->Restarts.push_back(here);
        else
            notch.Waiting = SettleWindow{here, {}, here, false};
        break;
    }
    case ScenarioEvent::Kind::Reverser: indicator_.SetReverser(event.Value); break;
    case ScenarioEvent::Kind::Initialize:
        indicator_.Initialize(0);
        initializes_.push_back(here);
        break;
    case ScenarioEvent::Kind::Time:
        if (hostTime < segments_.back().Last)
            segments_.push_back({hostTime, hostTime});
        break;
    default: break;
    }
}
