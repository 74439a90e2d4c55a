#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host_records.h"
#include "names.h"
#include "panel_outputs.h"
#include "settings_check.h"
#include "settings_file.h"
#include "settings_path.h"

// The words and lookups the check's parts share: the key table's names, a
// list in words, the panel outputs by key, and the settings a check found.
namespace check_words {

inline std::string KeyName(size_t key) { return std::string(SettingsKeys[key].Name); }
inline std::string KeyName(SettingKey key) { return std::string(KeyOf(key).Name); }

inline size_t KeyIndex(SettingKey key) { return static_cast<size_t>(key); }

// The output a panel key places, if it is one.
inline std::optional<Output> OutputPlacedBy(SettingKey key)
{
    for (const PanelOutput& output : PanelOutputs)
        if (output.PanelKey == key)
            return output.Which;
    return std::nullopt;
}

inline std::string PanelRange() { return std::to_string(FirstPanelIndex) + " to " + std::to_string(LastPanelIndex); }

// The settings as the check found them, for the indicator's own rules.
inline IndicatorSettings SettingsOf(const SettingsCheck& check)
{
    IndicatorSettings settings;
    for (size_t key = 0; key < SettingsKeyCount; ++key)
        settings.*SettingsKeys[key].Field = check.Values[key].Value;
    return settings;
}

// The name at the end of a path, after its last / or \.
inline std::string_view NameOf(std::string_view path)
{
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// Whether a path names the settings file of the simulator's working
// directory, "ATS.ini", in any letter case.
inline bool IsWorkingDirectoryFile(std::string_view path)
{
    return profile::SameName(NameOf(path), WorkingDirectorySettingsName);
}

}  // namespace check_words
