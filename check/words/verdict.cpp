/*
 * Puts a SettingsCheck into an author's words. Counted makes counts, ValueMeaning explains a
 * single setting's value, and Verdict makes the check's last line. A check with no problems ends
 * with PanelShows's account of each panel output. ValueMeaning and PanelShows both ask
 * OutputShownAt which output wins an element, so an output that loses its element is described the
 * same way in both.
 */
#include "verdict.h"

#include <algorithm>
#include <vector>

#include "check_words.h"
#include "finding_words.h"

using namespace check_words;

// Every count but 1 takes a plural s: "0 problems", "1 problem", "2 notes".
std::string Counted(size_t count, std::string_view what)
{
    return std::to_string(count) + " " + std::string(what) + (count == 1 ? "" : "s");
}

std::string ValueMeaning(const SettingsCheck& check, size_t key, TimeUnit unit)
{
    const int32_t value = check.Values[key].Value;
    // The holding-speed count has a fixed meaning whatever its value.
    if (key == KeyIndex(SettingKey::HoldingSpeedNotchCount))
        return "holding-speed notches, added to the power notch on the panel";
    if (key == KeyIndex(SettingKey::NotchLag)) {
        // Any negative lag means no delay; 0 is a delay of zero in the given unit.
        if (value < 0)
            return "no settle delay";
        std::string meaning = "a notch shows once its handle has rested longer than " + DurationText(value, unit);
        // Where the unit is not named, the value is also read as milliseconds, so the author sees
        // both readings.
        if (unit == TimeUnit::Unnamed)
            meaning += " (" + DurationText(value, TimeUnit::Milliseconds) + " if your simulator counts milliseconds)";
        return meaning;
    }
    const std::optional<Output> placed = OutputPlacedBy(SettingsKeys[key].Id);
    // A key that places no output on the panel has nothing to say, so its meaning is empty.
    if (!placed)
        return {};
    if (!IsPanelIndex(value))
        return "output off";
    // Where OutputShownAt names no winner at that element, the output counts as shown; where it
    // names another output, that output's number is the one seen.
    const Output shown = OutputShownAt(SettingsOf(check), value).value_or(*placed);
    if (shown != *placed)
        return "element " + std::to_string(value) + ", where the " + std::string(OutputOf(shown).Name) + " number wins";
    return "element " + std::to_string(value) + " shows the " + std::string(OutputOf(*placed).Shows);
}

namespace {

// What the panel shows, in words: "the power notch at element 10; the
// reverser output is off".
std::string PanelShows(const IndicatorSettings& settings)
{
    std::vector<std::string> shown;
    std::vector<std::string> off;
    std::vector<std::string> hidden;  // written to an element where another output wins
    for (const PanelOutput& output : PanelOutputs) {
        const int32_t element = PanelIndexOf(settings, output.Which);
        // Each output goes into exactly one list: off where its element is no panel index, hidden
        // where another output wins its element, and shown otherwise.
        if (!IsPanelIndex(element)) {
            off.emplace_back(output.Name);
            continue;
        }
        if (OutputShownAt(settings, element).value_or(output.Which) != output.Which) {
            hidden.emplace_back(output.Name);
            continue;
        }
        // The reverser is named bare, and every other output is called a notch.
        std::string what = "the " + std::string(output.Name) + (output.Which == Output::Reverser ? "" : " notch");
        if (output.Which == Output::Power && settings.HoldingSpeedNotchCount != 0)
            what += " (plus " + std::to_string(settings.HoldingSpeedNotchCount) + " holding-speed " +
                    (settings.HoldingSpeedNotchCount == 1 ? "notch)" : "notches)");
        shown.push_back(what + " at element " + std::to_string(element));
    }
    std::string shows = finding_words::Listed(shown);
    if (!hidden.empty())
        shows += "; the " + finding_words::Listed(hidden) + (hidden.size() == 1 ? " number is" : " numbers are") +
                 " never seen";
    if (!off.empty())
        shows += "; the " + finding_words::Listed(off) + (off.size() == 1 ? " output is" : " outputs are") + " off";
    return shows;
}

}  // namespace

std::string Verdict(const SettingsCheck& check)
{
    const size_t count = ProblemsFound(check);
    const size_t notes = NoteCount(check);
    // With 2 problems and 1 note this gives "2 problems, 1 note". With no notes the note part is
    // empty, so zero notes are never mentioned.
    const std::string noted = notes > 0 ? ", " + Counted(notes, "note") : std::string();
    const std::string problems = Counted(count, "problem") + noted;
    // A panel that shows nothing outranks every other verdict; the counts lead the line only when
    // there are any.
    if (check.NothingShown)
        return (count > 0   ? problems + " found, and the"
                : notes > 0 ? Counted(notes, "note") + ", and the"
                            : "The") +
               " plug-in will show nothing: " + *check.NothingShown;
    // A problem whose way out is no correction of a file's text (a DLL of
    // the other width) is said by that way out instead.
    std::vector<std::string> ways;
    for (const Finding& finding : check.Findings)
        if (finding.IsProblem() && !finding.WayOut.empty())
            ways.push_back(finding.WayOut);
    // Problems whose way out is a file correction. With 3 problems, one of them with a WayOut,
    // inFiles is 2 and the line reads "3 problems found: correct the file as the warnings say;
    // <way out>, and check again."
    const size_t inFiles = count - ways.size();
    if (count > 0) {
        if (inFiles > 0)
            ways.insert(ways.begin(),
                        "correct the file as the " + std::string(inFiles == 1 ? "warning says" : "warnings say"));
        std::string todo;
        for (const std::string& way : ways)
            todo += (todo.empty() ? "" : "; ") + way;
        return problems + " found: " + todo + ", and check again.";
    }
    return "No problems found" + (notes > 0 ? "; " + Counted(notes, "note") + " to read" : std::string()) +
           ". The panel shows " + PanelShows(SettingsOf(check)) + ".";
}
