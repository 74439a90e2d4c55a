#include "fixing.h"

#include "settings_check.h"

namespace {

// A fix can bring lines to light only once per section header that had no
// closing ']'; this bounds a file gone wrong.
constexpr int MostFixRounds = 8;

}  // namespace

FixedText FixSettingsText(const std::string& path, const std::string& bytes)
{
    FixedText fixed{bytes, {}};
    for (int round = 0; round < MostFixRounds; ++round) {
        const SettingsCheck check = CheckSettings({{path, fixed.Bytes, std::nullopt}});
        const std::vector<profile::Edit> edits = EditsFor(check.Findings, path);
        if (edits.empty())
            break;
        const std::string next = profile::Edited(fixed.Bytes, edits);
        if (next == fixed.Bytes)
            break;
        fixed.Bytes = next;
        for (const Finding& finding : check.Findings)
            if (finding.Fix && !finding.Fix->Edits.empty() && finding.Path == path)
                fixed.Fixed.push_back(finding);
    }
    return fixed;
}
