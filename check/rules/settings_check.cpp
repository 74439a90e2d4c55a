/*
 * Runs the whole check over files given in reading order and builds one SettingsCheck. Each key's
 * value comes from the last present file that gives it, and the check records that file's path and
 * line. Where a file carries the system's own reading, it is compared with the modelled Windows
 * reading. Line checks come from CheckFileLines. After all files come the cross-file checks, then
 * allow comments, then the nothing-shown verdict, so that verdict sees the findings as the allow
 * comments leave them.
 */
#include "settings_check.h"

#include <algorithm>

#include "allow_comments.h"
#include "check_words.h"
#include "file_checker.h"
#include "finding_words.h"
#include "profile_text.h"
#include "settings_path.h"
#include "text_encoding.h"

namespace {

using namespace check_words;

// Two outputs on one element: only the one written there last is seen.
void CheckSharedElements(const SettingsCheck& check, std::vector<Finding>& findings)
{
    const IndicatorSettings settings = SettingsOf(check);
    // Each pair of outputs is taken once, with earlier below later, and the finding goes on the
    // later key's line; three outputs all on element 5 give three findings.
    for (size_t later = 1; later < OutputCount; ++later)
        for (size_t earlier = 0; earlier < later; ++earlier) {
            const PanelOutput& first = PanelOutputs[earlier];
            const PanelOutput& second = PanelOutputs[later];
            const CheckedValue& a = check.Values[KeyIndex(first.PanelKey)];
            const CheckedValue& b = check.Values[KeyIndex(second.PanelKey)];
            // A value that is no panel index never clashes, even when both keys hold it.
            if (!IsPanelIndex(a.Value) || a.Value != b.Value)
                continue;
            // The element's shown output comes from the settings, falling back to the later output
            // of the pair when OutputShownAt gives none.
            const Output shown = OutputShownAt(settings, a.Value).value_or(second.Which);
            findings.push_back({FindingCode::SharedElement, b.Path, b.Line, std::nullopt,
                                finding_words::SharedElement(KeyName(first.PanelKey), KeyName(second.PanelKey), a.Value,
                                                             OutputOf(shown).Name, first.Name),
                                std::nullopt});
        }
}

// A value the plug-in takes from the simulator's ATS.ini, where a vehicle's
// own settings file is read after it and does not give that key: every
// vehicle of the simulator shares the value, which is easily missed.
void CheckSimulatorValues(const SettingsCheck& check, const std::vector<CheckedFile>& files,
                          std::vector<Finding>& findings)
{
    // Only the first working-directory file counts, and only a vehicle file read after it can
    // leave its values standing.
    const auto shared = std::find_if(files.begin(), files.end(),
                                     [](const CheckedFile& file) { return IsWorkingDirectoryFile(file.Path); });
    if (shared == files.end())
        return;
    const auto own = std::find_if(shared + 1, files.end(),
                                  [](const CheckedFile& file) { return !IsWorkingDirectoryFile(file.Path); });
    if (own == files.end())
        return;
    for (size_t key = 0; key < SettingsKeyCount; ++key) {
        const CheckedValue& value = check.Values[key];
        if (value.Path != shared->Path || value.Line == 0)
            continue;
        const std::string setting = KeyName(key) + "=" + std::to_string(value.Value);
        findings.push_back(
            {FindingCode::SimulatorValue, value.Path, value.Line, std::nullopt,
             finding_words::SimulatorValue(setting, KeyName(key), NameOf(own->Path), own->Bytes.has_value()),
             std::nullopt});
    }
}

// A key the system's profile functions read otherwise than the module's
// model of Windows.
struct Difference {
    size_t Key;
    // nullopt means that reading finds no value for the key.
    std::optional<int32_t> System;
    std::optional<int32_t> Windows;  // as the check expects Windows to read it
};

// One warning for all a file's keys that the system reads otherwise, with
// the fix that makes the file read alike everywhere.
std::string SystemDifference(const CheckedFile& file, const std::vector<Difference>& differences)
{
    std::vector<finding_words::ReadOtherwise> keys;
    keys.reserve(differences.size());
    for (const Difference& d : differences)
        keys.push_back({SettingsKeys[d.Key].Name, d.System, d.Windows});
    // Differences arise only where file.System is set, since without it read equals modelled, and
    // files without bytes are skipped, so both dereferences hold a value.
    return finding_words::SystemDiffers(file.System->System, keys, profile::MarkOf(*file.Bytes));
}

// A UTF-8 byte-order mark removed: the file then reads alike everywhere.
std::optional<FindingFix> MarkRemoved(const std::string& bytes)
{
    if (profile::MarkOf(bytes) != profile::ByteOrderMark::Utf8)
        return std::nullopt;
    return FindingFix{finding_words::RemoveByteOrderMark(), TextEditFix{{{1, {0, profile::Utf8Mark.size()}, ""}}}};
}

// Why the plug-in will show nothing, and what to do; nothing when it shows
// something.
std::optional<std::string> NothingShown(const SettingsCheck& check, const std::vector<CheckedFile>& files, bool anyFile)
{
    const IndicatorSettings settings = SettingsOf(check);
    // Any output with a valid panel element means something is shown.
    if (std::any_of(std::begin(PanelOutputs), std::end(PanelOutputs),
                    [&](const PanelOutput& output) { return IsPanelIndex(PanelIndexOf(settings, output.Which)); }))
        return std::nullopt;
    const bool workingDirectoryFile = std::any_of(
        files.begin(), files.end(), [](const CheckedFile& f) { return f.Bytes && IsWorkingDirectoryFile(f.Path); });
    const bool ownFile = std::any_of(files.begin(), files.end(),
                                     [](const CheckedFile& f) { return f.Bytes && !IsWorkingDirectoryFile(f.Path); });
    const bool noDataLine = std::any_of(check.Findings.begin(), check.Findings.end(), [](const Finding& finding) {
        return finding.Code == FindingCode::NoSection && SureFix(finding) != nullptr;
    });
    using Why = finding_words::NothingShownWhy;
    const Why why = noDataLine                         ? Why::NoDataLine
                    : !anyFile                         ? Why::NoSettingsFile
                    : workingDirectoryFile && !ownFile ? Why::AtsGivesNone
                                                       : Why::EveryOutputOff;
    return finding_words::NothingShown(why, PanelRange());
}

}  // namespace

SettingsCheck CheckSettings(const std::vector<CheckedFile>& files, std::vector<Finding> folderFindings)
{
    SettingsCheck check;
    check.Findings = std::move(folderFindings);
    const IndicatorSettings defaults;
    for (size_t key = 0; key < SettingsKeyCount; ++key)
        check.Values[key] = {defaults.*SettingsKeys[key].Field, {}, 0};
    bool anyFile = false;
    for (const CheckedFile& file : files) {
        if (!file.Bytes)
            continue;
        anyFile = true;
        std::vector<Difference> differences;
        for (size_t key = 0; key < SettingsKeyCount; ++key) {
            // The value so far is passed as the default, but it only counts as modelled where
            // reading.Line is nonzero, that is, where the file has the key.
            const profile::IntReading reading =
                profile::ReadIntAt(*file.Bytes, SettingsSection, SettingsKeys[key].Text, check.Values[key].Value);
            const std::optional<int32_t> modelled =
                reading.Line != 0 ? std::optional<int32_t>(reading.Value) : std::nullopt;
            // The system's reading, where the file has one, is what the check keeps; a nullopt
            // leaves the earlier file's value.
            const std::optional<int32_t> read = file.System ? file.System->Values[key] : modelled;
            if (read)
                check.Values[key] = {*read, file.Path, reading.Line};
            // E.g. system 3 and model nullopt is a difference, as is system nullopt and model 3.
            if (read != modelled)
                differences.push_back({key, read, modelled});
        }
        CheckFileLines(file, check.Findings, !differences.empty());
        if (!differences.empty())
            check.Findings.push_back({FindingCode::SystemDiffers, file.Path, 0, std::nullopt,
                                      SystemDifference(file, differences), MarkRemoved(*file.Bytes)});
    }
    CheckSharedElements(check, check.Findings);
    CheckSimulatorValues(check, files, check.Findings);
    // Run after every finding exists so that allow comments reach the cross-file findings too.
    ApplyAllowComments(files, check.Findings);
    check.NothingShown = NothingShown(check, files, anyFile);
    check.Files = files;
    return check;
}

size_t ProblemCount(const SettingsCheck& check)
{
    // A nothing-shown verdict counts as one more problem beside the findings.
    return static_cast<size_t>(std::count_if(check.Findings.begin(), check.Findings.end(),
                                             [](const Finding& finding) { return finding.IsProblem(); })) +
           (check.NothingShown ? 1 : 0);
}

size_t NoteCount(const SettingsCheck& check)
{
    return static_cast<size_t>(std::count_if(check.Findings.begin(), check.Findings.end(),
                                             [](const Finding& finding) { return finding.IsNote(); }));
}

// The findings alone, without the nothing-shown verdict; HasProblems is still true where that
// verdict is the only problem.
size_t ProblemsFound(const SettingsCheck& check) { return ProblemCount(check) - (check.NothingShown ? 1 : 0); }

bool HasProblems(const SettingsCheck& check) { return ProblemCount(check) > 0; }
