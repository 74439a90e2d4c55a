// Fuzzes the settings check with arbitrary file bytes: beyond not crashing,
// it must report for the file the very values the module's reader returns,
// every finding must name a line of the file, and fixing what the check is
// sure of must settle at once.
//
// Input: the file content.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "fixing.h"
#include "profile_text.h"
#include "settings_check.h"
#include "settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file(reinterpret_cast<const char*>(data), size);
    const SettingsCheck check = CheckSettings({{"fuzz.ini", file, std::nullopt}});
    const IndicatorSettings defaults;
    for (size_t i = 0; i < SettingsKeyCount; ++i)
        if (check.Values[i].Value !=
            profile::ReadInt(file, SettingsSection, SettingsKeys[i].Text, defaults.*SettingsKeys[i].Field))
            std::abort();
    // Every line break ends a line, whether CR, LF or both.
    const size_t lines =
        static_cast<size_t>(std::count(file.begin(), file.end(), '\n') + std::count(file.begin(), file.end(), '\r')) +
        1;
    for (const Finding& finding : check.Findings)
        if (finding.Line > lines)
            std::abort();
    // The sure fixes leave no sure fix behind, and fixing again changes
    // nothing.
    const FixedText fixed = FixSettingsText("fuzz.ini", file);
    if (FixSettingsText("fuzz.ini", fixed.Bytes).Bytes != fixed.Bytes)
        std::abort();
    return 0;
}
