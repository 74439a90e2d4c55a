/*
 * Derives where the settings live: the module's path with its extension replaced, and the files to
 * read, the working-directory one first so that the one beside the module, loaded later, overrides
 * it.
 */
#include "settings_path.h"

std::optional<std::string> SettingsPathFor(std::string_view modulePath)
{
    if (modulePath.empty())
        return std::nullopt;
    const size_t separator = modulePath.find_last_of("\\/");
    const size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
    const size_t dot = modulePath.find_last_of('.');
    // A dot before the last separator belongs to a folder, so "a.b/ats" keeps its whole name.
    const size_t stemEnd = dot != std::string_view::npos && dot >= nameStart ? dot : modulePath.size();
    return std::string(modulePath.substr(0, stemEnd)) + std::string(SettingsExtension);
}

std::vector<std::string> SettingsReadOrder(std::string_view modulePath)
{
    std::vector<std::string> files{std::string(WorkingDirectorySettings)};
    if (std::optional<std::string> besideTheModule = SettingsPathFor(modulePath))
        files.push_back(std::move(*besideTheModule));
    return files;
}
