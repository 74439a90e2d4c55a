#include "fixing.h"

#include <algorithm>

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
            if (SureFix(finding) == nullptr || finding.Fix->Edits.empty() || finding.Path != path)
                continue;
            const std::vector<profile::Edit>& mine = finding.Fix->Edits;
            if (std::any_of(taken.begin(), taken.end(),
                            [&](const Finding* other) { return SameEdits(other->Fix->Edits, mine); }))
                continue;
            const bool overlaps = std::any_of(mine.begin(), mine.end(), [&](const profile::Edit& edit) {
                return std::any_of(edits.begin(), edits.end(),
                                   [&](const profile::Edit& other) { return Overlap(edit, other); });
            });
            if (overlaps)
                continue;
            taken.push_back(&finding);
            edits.insert(edits.end(), mine.begin(), mine.end());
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
    fixed.Settled = profile::Edited(fixed.Bytes, EditsFor(last.Findings, path)) == fixed.Bytes;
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
