#include "settings_file.h"

#include <charconv>

#include "profile.h"
#include "settings_path.h"

namespace {

// Which way a transfer between the settings record and its file goes.
enum class Direction { Write = 0, Read = 1 };

// Sets the field to the key's integer value, the field's current value
// standing in for an absent key. Always true.
bool ReadIntKey(const std::string& path, const char* section, const char* key, int32_t& field)
{
    StoreSetting(field, platform::ReadProfileInteger(section, key, ReadSetting(field), path.c_str()));
    return true;
}

// Writes the value as decimal text, as "%d" renders it. False when the file
// could not be written.
bool WriteIntKey(const std::string& path, const char* section, const char* key, int32_t value)
{
    char text[16];
    const auto rendered = std::to_chars(text, text + sizeof text - 1, value);
    *rendered.ptr = '\0';
    return platform::WriteProfileText(section, key, text, path.c_str());
}

// Reads or writes one key: ReadIntKey or WriteIntKey with the field.
bool TransferKey(Direction direction, const std::string& path, const char* section, const char* key, int32_t& field)
{
    if (direction == Direction::Read)
        return ReadIntKey(path, section, key, field);
    return WriteIntKey(path, section, key, ReadSetting(field));
}

// Reads or writes all five keys, in their fixed order, so that the reader and
// the writer cannot drift apart. Reading always succeeds; writing returns
// false when any write failed, every key being attempted.
bool Transfer(IndicatorSettings& settings, const std::string& path, Direction direction)
{
    bool ok = true;
    for (const SettingsKey& key : SettingsKeys)
        ok = TransferKey(direction, path, SettingsSection, key.Text, settings.*key.Field) && ok;
    return ok;
}

}  // namespace

IndicatorSettings::IndicatorSettings(const std::string& path) { LoadFrom(path); }

bool IndicatorSettings::LoadFrom(const std::string& path)
{
    CurrentPath = path.empty() ? DefaultPath : path;
    if (!platform::EntryExists(CurrentPath.c_str()))
        return false;
    Transfer(*this, CurrentPath, Direction::Read);
    return true;
}

bool IndicatorSettings::SaveTo(const std::string& path)
{
    return Transfer(*this, path.empty() ? CurrentPath : path, Direction::Write);
}

IndicatorSettings SettingsInEffect(std::string_view modulePath)
{
    IndicatorSettings settings;
    for (const std::string& file : SettingsReadOrder(modulePath))
        settings.LoadFrom(file);
    return settings;
}
