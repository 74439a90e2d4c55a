#include "fixing.h"

#include <algorithm>
#include <variant>

#include "names.h"
#include "settings_check.h"

namespace {

// A fix can bring lines to light only once per section header that had no
// closing ']', and a fix left for a later round by one it overlaps waits one
// round; this bounds a file gone wrong.
constexpr int MostFixRounds = 8;

bool Overlap(const profile::Edit& a, const profile::Edit& b)
{
    if (a.Line != b.Line)
        return false;
    if (a.At.First == a.At.Last || b.At.First == b.At.Last)
        return a.At.First <= b.At.Last && b.At.First <= a.At.Last;  // an insertion touching a change
    return a.At.First < b.At.Last && b.At.First < a.At.Last;
}

bool SameEdits(const std::vector<profile::Edit>& a, const std::vector<profile::Edit>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const profile::Edit& x, const profile::Edit& y) {
        return x.Line == y.Line && x.At.First == y.At.First && x.At.Last == y.At.Last && x.Text == y.Text;
    });
}

// The edits of a finding's sure fix, where it is one that edits the file at
// path (FixesOf leaves none of a finding the author allowed); else nothing.
const std::vector<profile::Edit>* SureEditsIn(const Finding& finding, const std::string& path)
{
    const FindingFix* fix = SureFix(finding);
    const TextEditFix* edits = fix != nullptr ? std::get_if<TextEditFix>(&fix->Does) : nullptr;
    return edits != nullptr && EditedPath(finding, *edits) == path ? &edits->Edits : nullptr;
}

}  // namespace

FixedText FixSettingsText(const std::string& path, const std::string& bytes)
{
    FixedText fixed{bytes, {}, true};
    for (int round = 0; round < MostFixRounds; ++round) {
        const SettingsCheck check = CheckSettings({{path, fixed.Bytes, std::nullopt}});
        // Each fix whole or not at all: one that overlaps a fix taken this
        // round waits for the next, when the check finds it anew; one that
        // makes the very edits of a fix taken is that fix, found again.
        std::vector<const Finding*> taken;
        std::vector<profile::Edit> edits;
        for (const Finding& finding : check.Findings) {
            // What the author allowed is left as it is.
            const std::vector<profile::Edit>* mine = SureEditsIn(finding, path);
            if (mine == nullptr || mine->empty())
                continue;
            if (std::any_of(taken.begin(), taken.end(),
                            [&](const Finding* other) { return SameEdits(*SureEditsIn(*other, path), *mine); }))
                continue;
            const bool overlaps = std::any_of(mine->begin(), mine->end(), [&](const profile::Edit& edit) {
                return std::any_of(edits.begin(), edits.end(),
                                   [&](const profile::Edit& other) { return Overlap(edit, other); });
            });
            if (overlaps)
                continue;
            taken.push_back(&finding);
            edits.insert(edits.end(), mine->begin(), mine->end());
        }
        if (edits.empty())
            return fixed;
        const std::string next = profile::Edited(fixed.Bytes, edits);
        if (next == fixed.Bytes)
            return fixed;
        fixed.Bytes = next;
        for (const Finding* finding : taken)
            fixed.Fixed.push_back(*finding);
    }
    // Fixes still found after the last round: the file does not settle.
    const SettingsCheck last = CheckSettings({{path, fixed.Bytes, std::nullopt}});
    std::vector<profile::Edit> left;
    for (const Finding& finding : last.Findings)
        if (const std::vector<profile::Edit>* edits = SureEditsIn(finding, path); edits != nullptr)
            left.insert(left.end(), edits->begin(), edits->end());
    fixed.Settled = profile::Edited(fixed.Bytes, left) == fixed.Bytes;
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
    for (int number = 2; taken(backup); ++number)
        backup = std::string(name) + "." + std::to_string(number) + std::string(BackupExtension);
    return backup;
}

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

WholeFix FixWhole(const std::string& path, const std::string& bytes)
{
    FixedText fixed = FixSettingsText(path, bytes);
    if (!fixed.Settled)
        return {std::nullopt, "its fixes do not settle: fix it by hand, as the check says"};
    if (fixed.Bytes.size() > MostSettingsFileSize)
        return {std::nullopt, "its fixes would make it larger than a settings file may be"};
    return {std::move(fixed), {}};
}
