/*
 * Turns a checked settings file into the report's words: ValueMeaning explains one resolved value
 * for the value column, and Verdict writes the last line of a plug-in's report. Both read the same
 * SettingsCheck: its findings, its NothingShown reason and the value resolved for each key. A
 * check counts as having problems when it holds any finding or when NothingShown is set, so a file
 * with no finding can still fail.
 */
#include "verdict.h"

#include "check_words.h"

using namespace check_words;

bool HasProblems(const SettingsCheck& check) { return !check.Findings.empty() || check.NothingShown; }

std::string ValueMeaning(const SettingsCheck& check, size_t key, TimeUnit unit)
{
    // Values is indexed by key, so key must be below SettingsKeyCount; the caller walks every key
    // in order.
    const int32_t value = check.Values[key].Value;
    if (key == KeyIndex(SettingKey::HoldingSpeedNotchCount))
        return "holding-speed notches, added to the power notch on the panel";
    if (key == KeyIndex(SettingKey::NotchLag)) {
        // A negative lag means the plug-in shows a notch at once.
        if (value < 0)
            return "no settle delay";
        std::string meaning = "a notch shows once its handle has rested longer than " + DurationText(value, unit);
        // An unnamed unit gives the same number read once more as milliseconds, since the
        // simulator's unit is not known here.
        if (unit == TimeUnit::Unnamed)
            meaning += " (" + DurationText(value, TimeUnit::Milliseconds) + " if your simulator counts milliseconds)";
        return meaning;
    }
    const std::optional<Output> placed = OutputPlacedBy(SettingsKeys[key].Id);
    // Keys that place no output get an empty meaning, which the text report then leaves out.
    if (!placed)
        return {};
    if (!IsPanelIndex(value))
        return "output off";
    // Where another output is shown at the same element, that one's number is what appears; with
    // none named there, the key's own output is taken.
    const Output shown = OutputShownAt(SettingsOf(check), value).value_or(*placed);
    if (shown != *placed)
        return "element " + std::to_string(value) + ", where the " + std::string(OutputOf(shown).Name) + " number wins";
    return "element " + std::to_string(value) + " shows the " + std::string(OutputOf(*placed).Shows);
}

std::string Verdict(const SettingsCheck& check)
{
    const size_t count = check.Findings.size();
    // One finding reads "1 problem", three read "3 problems".
    const std::string problems = std::to_string(count) + (count == 1 ? " problem" : " problems");
    // NothingShown wins over the findings: with it, the line explains why the panel stays blank
    // and counts findings only when there are some.
    if (check.NothingShown)
        return (count > 0 ? problems + " found, and the" : "The") +
               " plug-in will show nothing: " + *check.NothingShown;
    if (count > 0)
        return problems + " found: correct the file as the " + (count == 1 ? "warning says" : "warnings say") +
               ", and check again.";
    // The outputs are listed only when nothing is wrong: each one placed on an element is named
    // with it, the others are gathered as off.
    const IndicatorSettings settings = SettingsOf(check);
    std::vector<std::string> shown;
    std::vector<std::string> off;
    for (const PanelOutput& output : PanelOutputs) {
        const int32_t element = PanelIndexOf(settings, output.Which);
        if (!IsPanelIndex(element)) {
            off.emplace_back(output.Name);
            continue;
        }
        // The reverser is named bare; every other output gets " notch".
        std::string what = "the " + std::string(output.Name) + (output.Which == Output::Reverser ? "" : " notch");
        // With HoldingSpeedNotchCount 2, the power entry reads "(plus 2 holding-speed notches)"; 1
        // gives the singular.
        if (output.Which == Output::Power && settings.HoldingSpeedNotchCount != 0)
            what += " (plus " + std::to_string(settings.HoldingSpeedNotchCount) + " holding-speed " +
                    (settings.HoldingSpeedNotchCount == 1 ? "notch)" : "notches)");
        shown.push_back(what + " at element " + std::to_string(element));
    }
    std::string verdict = "No problems found. The panel shows " + Listed(shown);
    if (!off.empty())
        verdict += "; the " + Listed(off) + (off.size() == 1 ? " output is" : " outputs are") + " off";
    return verdict + ".";
}
