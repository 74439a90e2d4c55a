/*
 * Works out the value each settings key ends up with, the way module start-up does, by laying each
 * read file's values over the defaults, and records the file and line each value came from. Where
 * a file carries the system's own profile reading, that reading wins, and any key where it differs
 * from the modelled one goes into a single warning for that file, with a fix chosen by its
 * byte-order mark. Once every file is read, it flags outputs that share one panel element and says
 * why nothing will be shown when no output has an element.
 */
#include "settings_check.h"

#include <algorithm>

#include "check_words.h"
#include "file_checker.h"
#include "profile_text.h"
#include "settings_path.h"
#include "text_encoding.h"

namespace {

using namespace check_words;

// Two outputs on one element: only the one written there last is seen.
void CheckSharedElements(const SettingsCheck& check, std::vector<Finding>& findings)
{
    const IndicatorSettings settings = SettingsOf(check);
    // Each unordered pair of outputs is met exactly once. Three outputs on one element therefore
    // give three findings, one per pair.
    for (size_t later = 1; later < OutputCount; ++later)
        for (size_t earlier = 0; earlier < later; ++earlier) {
            const PanelOutput& first = PanelOutputs[earlier];
            const PanelOutput& second = PanelOutputs[later];
            const CheckedValue& a = check.Values[KeyIndex(first.PanelKey)];
            const CheckedValue& b = check.Values[KeyIndex(second.PanelKey)];
            // A value outside the panel range turns an output off, so two outputs that are both
            // off are no clash.
            if (!IsPanelIndex(a.Value) || a.Value != b.Value)
                continue;
            // When OutputShownAt gives no output, the later output of the pair is taken as the one
            // shown.
            const Output shown = OutputShownAt(settings, a.Value).value_or(second.Which);
            findings.push_back({b.Path, b.Line,
                                KeyName(first.PanelKey) + " and " + KeyName(second.PanelKey) + " both use element " +
                                    std::to_string(a.Value) + ": it shows the " + std::string(OutputOf(shown).Name) +
                                    " number, and the " + std::string(first.Name) + " number is never seen"});
        }
}

std::string Reading(const std::optional<int32_t>& value) { return value ? std::to_string(*value) : "not given"; }

// A key the system's profile functions read otherwise than the module's
// model of Windows.
struct Difference {
    size_t Key;
    std::optional<int32_t> System;
    std::optional<int32_t> Windows;  // as the check expects Windows to read it
};

// One warning for all a file's keys that the system reads otherwise, with
// the fix that makes the file read alike everywhere.
std::string SystemDifference(const CheckedFile& file, const std::vector<Difference>& differences)
{
    // Only called when the file has differences. A difference needs a system reading and bytes
    // that were read, so both optionals are set here.
    const std::string& system = file.System->System;
    std::vector<std::string> keys;
    keys.reserve(differences.size());
    for (const Difference& d : differences)
        keys.push_back(KeyName(d.Key) + " is " + Reading(d.System) +
                       (system == "Windows" ? " (this check expected " : " here (on Windows ") + Reading(d.Windows) +
                       ")");
    const profile::ByteOrderMark mark = profile::MarkOf(*file.Bytes);
    const std::string fix =
        mark == profile::ByteOrderMark::Utf8
            ? "Windows takes the UTF-8 byte-order mark at the start of the file for part of the first line; save the "
              "file as ANSI, or as UTF-8 without a byte-order mark, so that it reads alike everywhere"
        : mark == profile::ByteOrderMark::Utf16BigEndian
            ? "Windows reads nothing of a file saved as UTF-16 big-endian; save it as ANSI or as \"Unicode\" "
              "(UTF-16 little-endian), so that it reads alike everywhere"
            : "write each line plainly, as Key=Value under [DATA], so that it reads alike everywhere";
    // On Windows the system reading differs from the model. On any other system it differs from
    // the modelled Windows reading.
    if (system == "Windows")
        return "Windows reads this file otherwise than this check expected: " + Listed(keys) +
               "; the plug-in goes by Windows, as the values above do. " + fix;
    return system + " reads this file otherwise than Windows does: " + Listed(keys) + ". The values above are " +
           system + "'s, which the plug-in runs with here; " + fix;
}

// Why the plug-in will show nothing, and what to do; nothing when it shows
// something.
std::optional<std::string> NothingShown(const SettingsCheck& check, const std::vector<CheckedFile>& files, bool anyFile)
{
    const IndicatorSettings settings = SettingsOf(check);
    // A single output whose panel index is in range shows something, so there is no reason to
    // give.
    if (std::any_of(std::begin(PanelOutputs), std::end(PanelOutputs),
                    [&](const PanelOutput& output) { return IsPanelIndex(PanelIndexOf(settings, output.Which)); }))
        return std::nullopt;
    const std::string fix = "give PowerPanel, BrakePanel or ReverserPanel the number of a panel element, from " +
                            PanelRange() + " (start from examples/Veltrand.ini).";
    // Only files whose bytes were read count. A missing settings file, or a folder at its name,
    // does not.
    const bool workingDirectoryFile = std::any_of(
        files.begin(), files.end(), [](const CheckedFile& f) { return f.Bytes && IsWorkingDirectoryFile(f.Path); });
    const bool ownFile = std::any_of(files.begin(), files.end(),
                                     [](const CheckedFile& f) { return f.Bytes && !IsWorkingDirectoryFile(f.Path); });
    if (!anyFile)
        return "there is no settings file, and without one every output is off. Put a settings file beside the "
               "plug-in and " +
               fix;
    // ATS.ini was read but there is no settings file of the plug-in's own, so the advice points at
    // the missing own file.
    if (workingDirectoryFile && !ownFile)
        return "there is no settings file beside the plug-in, and ATS.ini gives no element. Put a settings file "
               "beside the plug-in and " +
               fix;
    return "every output is off. In the settings file, " + fix;
}

}  // namespace

SettingsCheck CheckSettings(const std::vector<CheckedFile>& files)
{
    SettingsCheck check;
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
            // The value so far is passed as the default, so a key this file lacks keeps the
            // earlier file's value. A Line of 0 tells that this file does not give the key.
            const profile::IntReading reading =
                profile::ReadIntAt(*file.Bytes, SettingsSection, SettingsKeys[key].Text, check.Values[key].Value);
            const std::optional<int32_t> modelled =
                reading.Line != 0 ? std::optional<int32_t>(reading.Value) : std::nullopt;
            // Where the system reading is present it replaces the model's, as the module goes by
            // the system there.
            const std::optional<int32_t> read = file.System ? file.System->Values[key] : modelled;
            if (read)
                check.Values[key] = {*read, file.Path, reading.Line};
            // Agreement means both find nothing or both find the same value. A value that only one
            // side finds counts as a difference.
            if (read != modelled)
                differences.push_back({key, read, modelled});
        }
        CheckFileLines(file, check.Findings, !differences.empty());
        if (!differences.empty())
            check.Findings.push_back({file.Path, 0, SystemDifference(file, differences)});
    }
    // Shared elements and the nothing-shown reason look only at the final values, after every
    // file.
    CheckSharedElements(check, check.Findings);
    check.NothingShown = NothingShown(check, files, anyFile);
    return check;
}
