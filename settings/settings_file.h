#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "indicator_settings.h"

// The section of the settings file that holds the five keys.
constexpr const char* SettingsSection = "DATA";

// The five keys, in the order they are read and written.
enum class SettingKey : size_t { PowerPanel, BrakePanel, ReverserPanel, HoldingSpeedNotchCount, NotchLag };

// One key of the settings file and the field it fills. The key texts carry
// the trailing blanks the module has always written; the profile functions
// ignore blanks around names, so a hand-typed "PowerPanel=12" matches too.
struct SettingsKey {
    SettingKey Id;
    std::string_view Name;  // as an author types it
    const char* Text;       // as the module hands it to the profile functions
    int32_t IndicatorSettings::*Field;
};

constexpr SettingsKey SettingsKeys[] = {
    {SettingKey::PowerPanel, "PowerPanel", "PowerPanel       ", &IndicatorSettings::PowerPanel},
    {SettingKey::BrakePanel, "BrakePanel", "BrakePanel       ", &IndicatorSettings::BrakePanel},
    {SettingKey::ReverserPanel, "ReverserPanel", "ReverserPanel    ", &IndicatorSettings::ReverserPanel},
    {SettingKey::HoldingSpeedNotchCount, "HoldingSpeedNotchCount", "HoldingSpeedNotchCount",
     &IndicatorSettings::HoldingSpeedNotchCount},
    {SettingKey::NotchLag, "NotchLag", "NotchLag         ", &IndicatorSettings::NotchLag},
};

constexpr size_t SettingsKeyCount = std::size(SettingsKeys);

// The table row of a key.
constexpr const SettingsKey& KeyOf(SettingKey key) { return SettingsKeys[static_cast<size_t>(key)]; }

// Each row stands at the place its id names, and its text is its name
// padded with blanks.
constexpr bool KeyTableIsConsistent()
{
    for (size_t i = 0; i < SettingsKeyCount; ++i) {
        const std::string_view text = SettingsKeys[i].Text;
        if (static_cast<size_t>(SettingsKeys[i].Id) != i || !text.starts_with(SettingsKeys[i].Name) ||
            text.find_first_not_of(' ', SettingsKeys[i].Name.size()) != std::string_view::npos)
            return false;
    }
    return true;
}
static_assert(KeyTableIsConsistent());

// The values a module loaded from modulePath runs with, as the files stand
// now: the defaults, then every file of SettingsReadOrder that exists.
IndicatorSettings SettingsInEffect(std::string_view modulePath);
