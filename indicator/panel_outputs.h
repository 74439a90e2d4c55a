#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "host_records.h"
#include "indicator_settings.h"
#include "settings_file.h"

// The indicator's three outputs, each written at the panel element its
// settings key names, in this order on every frame: where two outputs share
// an element, the later one's number is what the element shows.
enum class Output : size_t { Power, Brake, Reverser };

struct PanelOutput {
    Output Which;
    std::string_view Name;   // as the tools name it to authors
    std::string_view Shows;  // what its element shows
    SettingKey PanelKey;     // the settings key that names its element
};

constexpr PanelOutput PanelOutputs[] = {
    {Output::Power, "power", "power notch plus HoldingSpeedNotchCount", SettingKey::PowerPanel},
    {Output::Brake, "brake", "brake notch", SettingKey::BrakePanel},
    {Output::Reverser, "reverser", "reverser position plus one", SettingKey::ReverserPanel},
};

constexpr size_t OutputCount = std::size(PanelOutputs);

constexpr const PanelOutput& OutputOf(Output output) { return PanelOutputs[static_cast<size_t>(output)]; }

// The element an output is written at, as the settings name it; an index
// that is no panel element (IsPanelIndex) switches the output off.
inline int32_t PanelIndexOf(const IndicatorSettings& settings, Output output)
{
    return ReadSetting(settings.*KeyOf(OutputOf(output).PanelKey).Field);
}

// What an output's panel number adds to its handle: HoldingSpeedNotchCount
// for the power notch, one for the reverser, so that back, neutral and
// forward show as 0, 1 and 2.
constexpr int32_t ReverserPanelOffset = 1;

inline int32_t PanelOffsetOf(const IndicatorSettings& settings, Output output)
{
    switch (output) {
    case Output::Power: return ReadSetting(settings.HoldingSpeedNotchCount);
    case Output::Brake: return 0;
    case Output::Reverser: return ReverserPanelOffset;
    }
    return 0;
}

// The output whose number a panel element shows: the last one written there.
// Nothing when no output is written at that element.
inline std::optional<Output> OutputShownAt(const IndicatorSettings& settings, int32_t element)
{
    std::optional<Output> shown;
    if (IsPanelIndex(element))
        for (const PanelOutput& output : PanelOutputs)
            if (PanelIndexOf(settings, output.Which) == element)
                shown = output.Which;
    return shown;
}

static_assert(static_cast<size_t>(PanelOutputs[0].Which) == 0 && static_cast<size_t>(PanelOutputs[1].Which) == 1 &&
              static_cast<size_t>(PanelOutputs[2].Which) == 2);
