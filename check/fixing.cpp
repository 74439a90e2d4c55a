/*
 * Applies the checker's own fixes to a settings file round after round, and makes and undoes the
 * names of backup files.
 */
#include "fixing.h"

#include "names.h"
#include "settings_check.h"

namespace {

// A fix can bring lines to light only once per section header that had no
// closing ']'; this bounds a file gone wrong.
constexpr int MostFixRounds = 8;

}  // namespace

FixedText FixSettingsText(const std::string& path, const std::string& bytes)
{
    FixedText fixed{bytes, {}};
    // The text is checked again after each round, because an edit can bring to light lines that
    // the next check fixes. The rounds stop when no edits remain, when the edits leave the text as
    // it was, or after MostFixRounds rounds.
    for (int round = 0; round < MostFixRounds; ++round) {
        const SettingsCheck check = CheckSettings({{path, fixed.Bytes, std::nullopt}});
        const std::vector<profile::Edit> edits = EditsFor(check.Findings, path);
        if (edits.empty())
            break;
        const std::string next = profile::Edited(fixed.Bytes, edits);
        if (next == fixed.Bytes)
            break;
        fixed.Bytes = next;
        // Only the findings whose edits were applied this round are recorded, so Fixed builds up
        // across the rounds.
        for (const Finding& finding : check.Findings)
            if (finding.Fix && !finding.Fix->Edits.empty() && finding.Path == path)
                fixed.Fixed.push_back(finding);
    }
    return fixed;
}

namespace {

constexpr std::string_view BackupExtension = ".bak";

bool IsNumber(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string BackupName(std::string_view name, const std::function<bool(std::string_view)>& taken)
{
    std::string backup = std::string(name) + std::string(BackupExtension);
    // For example, "Veltrand.ini" gives "Veltrand.ini.bak", then "Veltrand.ini.2.bak",
    // "Veltrand.ini.3.bak" and so on, until taken returns false.
    for (int number = 2; taken(backup); ++number)
        backup = std::string(name) + "." + std::to_string(number) + std::string(BackupExtension);
    return backup;
}

// Undoes BackupName: "Veltrand.ini.2.bak" and "Veltrand.ini.bak" both give "Veltrand.ini". A bare
// ".bak" gives nothing, because no name is left once the extension is removed.
std::optional<std::string> BackedUpName(std::string_view name)
{
    if (!profile::NameEndsWith(name, BackupExtension))
        return std::nullopt;
    std::string_view rest = name.substr(0, name.size() - BackupExtension.size());
    const size_t dot = rest.find_last_of('.');
    if (dot != std::string_view::npos && IsNumber(rest.substr(dot + 1)))
        rest = rest.substr(0, dot);
    return rest.empty() ? std::nullopt : std::optional(std::string(rest));
}
