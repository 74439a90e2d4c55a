#include "settings_check.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "host_records.h"
#include "panel_outputs.h"
#include "profile_text.h"
#include "text_encoding.h"

namespace {

std::string KeyName(size_t key) { return std::string(SettingsKeys[key].Name); }
std::string KeyName(SettingKey key) { return std::string(KeyOf(key).Name); }

// "PowerPanel, BrakePanel, ..., HoldingSpeedNotchCount and NotchLag"
std::string KeyList()
{
    std::string list;
    for (size_t key = 0; key < SettingsKeyCount; ++key)
        list += (key == 0 ? "" : key + 1 == SettingsKeyCount ? " and " : ", ") + KeyName(key);
    return list;
}

size_t KeyIndex(SettingKey key) { return static_cast<size_t>(key); }

// The output a panel key places, if it is one.
std::optional<Output> OutputPlacedBy(size_t key)
{
    for (const PanelOutput& output : PanelOutputs)
        if (KeyIndex(output.PanelKey) == key)
            return output.Which;
    return std::nullopt;
}

const std::string PanelRange = std::to_string(FirstPanelIndex) + " to " + std::to_string(LastPanelIndex);

// A NotchLag above this makes the due time wrap within the first half of
// the host's clock range, soon enough to meet in a long run.
constexpr int32_t LargestSafeNotchLag = INT32_MAX / 2;

char FoldedLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Folded(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        c = FoldedLetter(c);
    return folded;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Edit distance, letter case ignored.
size_t Distance(std::string_view a, std::string_view b)
{
    const std::string x = Folded(a);
    const std::string y = Folded(b);
    std::vector<size_t> row(y.size() + 1);
    for (size_t j = 0; j <= y.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= x.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= y.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0u : 1u)});
            diagonal = above;
        }
    }
    return row[y.size()];
}

// Edits that still make a typed name one the author probably meant.
size_t NearnessLimit(std::string_view name) { return std::max<size_t>(2, name.size() / 4); }

// A name far longer or shorter than the other is never near it: the edit
// distance, which grows with both lengths, is not worked out at all.
bool IsNear(std::string_view typed, std::string_view name)
{
    const size_t longer = std::max(typed.size(), name.size());
    const size_t shorter = std::min(typed.size(), name.size());
    return longer - shorter <= NearnessLimit(name) && Distance(typed, name) <= NearnessLimit(name);
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldedLetter(x) == FoldedLetter(y); });
}

std::optional<size_t> KnownKey(std::string_view name)
{
    for (size_t key = 0; key < SettingsKeyCount; ++key)
        if (SameName(name, SettingsKeys[key].Name))
            return key;
    return std::nullopt;
}

std::optional<size_t> NearestKey(std::string_view name)
{
    std::optional<size_t> nearest;
    size_t nearestDistance = SIZE_MAX;
    for (size_t key = 0; key < SettingsKeyCount; ++key)
        if (IsNear(name, SettingsKeys[key].Name)) {
            if (const size_t distance = Distance(name, SettingsKeys[key].Name); distance < nearestDistance) {
                nearest = key;
                nearestDistance = distance;
            }
        }
    return nearest;
}

bool IsDataSection(std::string_view name) { return SameName(name, SettingsSection); }

// Checks one file line by line, as the reader walks it.
class FileChecker {
public:
    FileChecker(const CheckedFile& file, std::vector<Finding>& findings) : file_(file), findings_(findings) {}

    void Run()
    {
        const std::string& bytes = *file_.Bytes;
        if (profile::MarkOf(bytes) == profile::ByteOrderMark::Utf16BigEndian) {
            Warn(0, "the file is saved as UTF-16 big-endian, which Windows does not read: none of it is read; save it "
                    "as ANSI or as \"Unicode\" (UTF-16 little-endian)");
            return;
        }
        profile::ForEachLine(bytes, [&](const profile::LineInfo& line) { Line(line); });
    }

private:
    enum class Place { BeforeAnySection, LostHeader, Data, RepeatedData, OtherSection };

    void Warn(size_t line, std::string text) { findings_.push_back({file_.Path, line, std::move(text)}); }

    void Line(const profile::LineInfo& line)
    {
        // Windows takes a UTF-8 byte-order mark for part of the first line.
        if (line.Number == 1 && line.Kind == profile::LineKind::Key && line.Name.starts_with(profile::Utf8Mark)) {
            const std::string rest = line.Name.substr(profile::Utf8Mark.size());
            if (rest.empty() || rest[0] == ';')
                return;  // a blank line or a comment: no harm done
            if (rest[0] == '[' && rest.find(']') != std::string::npos) {
                Warn(1, "a UTF-8 byte-order mark stands before the section header " + rest +
                            ": Windows takes the mark for part of the line, so it sees no section header and reads "
                            "none of the keys under it; save the file as ANSI, or as UTF-8 without a byte-order mark");
                place_ = Place::LostHeader;
                return;
            }
        }
        if (line.Kind == profile::LineKind::Section)
            Section(line);
        else if (line.Kind == profile::LineKind::Key)
            KeyLine(line);
    }

    void Section(const profile::LineInfo& line)
    {
        section_ = line.Name;
        if (!IsDataSection(line.Name)) {
            place_ = Place::OtherSection;
            if (IsNear(line.Name, SettingsSection))
                Warn(line.Number,
                     "section [" + line.Name + "] is not [DATA], so none of its keys is read; did you mean [DATA]?");
            return;
        }
        if (dataLine_ != 0) {
            place_ = Place::RepeatedData;
            Warn(line.Number, "a second [DATA] section: only the first, on line " + std::to_string(dataLine_) +
                                  ", is read, so none of the keys below is");
            return;
        }
        place_ = Place::Data;
        dataLine_ = line.Number;
    }

    void KeyLine(const profile::LineInfo& line)
    {
        if (!line.HasEquals && !KnownKey(line.Name)) {
            if (place_ == Place::Data)
                NoEquals(line);
            return;
        }
        const std::optional<size_t> known = KnownKey(line.Name);
        const std::optional<size_t> near = known ? known : NearestKey(line.Name);
        const std::string suggestion = near && !known ? "; did you mean " + Quoted(KeyName(*near)) + "?" : "";
        switch (place_) {
        case Place::LostHeader:
        case Place::RepeatedData: return;
        case Place::BeforeAnySection:
            Warn(line.Number, Quoted(line.Name) +
                                  " stands before any section: only keys under [DATA] are read; put a "
                                  "[DATA] line above it" +
                                  suggestion);
            return;
        case Place::OtherSection:
            if (near && !IsNear(section_, SettingsSection))
                Warn(line.Number, Quoted(line.Name) + " stands in section [" + section_ +
                                      "]: only keys under [DATA] are read" + suggestion);
            return;
        case Place::Data: break;
        }
        if (!known) {
            Warn(line.Number, "unknown key " + Quoted(line.Name) + ": it is not read" +
                                  (near ? suggestion : "; the keys are " + KeyList()));
            return;
        }
        if (seen_[*known] != 0) {
            Warn(line.Number, Quoted(KeyName(*known)) + " again: only the first, on line " +
                                  std::to_string(seen_[*known]) + ", is read");
            return;
        }
        seen_[*known] = line.Number;
        if (!line.HasEquals) {
            Warn(line.Number, "the line " + Quoted(line.Name) + " has no '=': " + KeyName(*known) +
                                  " keeps its earlier value, and no later " + KeyName(*known) + " line is read either");
            return;
        }
        if (line.IntegerText.empty()) {
            Warn(line.Number, KeyName(*known) + " has no value: it keeps its earlier value");
            return;
        }
        Value(line, *known);
    }

    // A line with no '=' names no key the reader knows: say what was meant.
    void NoEquals(const profile::LineInfo& line)
    {
        const size_t blank = line.Name.find_first_of(" \t");
        const std::string first = line.Name.substr(0, blank);
        std::string text = "the line " + Quoted(line.Name) + " has no '=', so it is not read";
        if (const std::optional<size_t> key = KnownKey(first); key && blank != std::string::npos)
            text += "; did you mean " +
                    Quoted(KeyName(*key) + "=" + line.Name.substr(line.Name.find_first_not_of(" \t", blank))) + "?";
        Warn(line.Number, text);
    }

    void Value(const profile::LineInfo& line, size_t key)
    {
        const profile::IntegerReading reading = profile::ReadInteger(line.IntegerText);
        const bool panel = OutputPlacedBy(key).has_value();
        if (!reading.HasDigits) {
            Warn(line.Number, "the value " + Quoted(line.Value) + " has no digits: it reads as 0" +
                                  (panel ? ", which turns the output on at element 0" : ""));
            return;
        }
        if (!reading.InRange)
            Warn(line.Number, "the value " + Quoted(line.Value) + " lies outside the 32-bit range and wraps to " +
                                  std::to_string(reading.Value));
        if (panel && !IsPanelIndex(reading.Value) && reading.Value != IndicatorSettings::OutputOff)
            Warn(line.Number, KeyName(key) + " " + std::to_string(reading.Value) + " lies outside " + PanelRange +
                                  ", so the output is off; -1 is the usual way to say so");
        if (key == KeyIndex(SettingKey::NotchLag) && reading.Value < 0)
            Warn(line.Number, "NotchLag " + std::to_string(reading.Value) +
                                  " is negative: a notch shows at the very next frame, with no settle delay");
        if (key == KeyIndex(SettingKey::NotchLag) && reading.Value > LargestSafeNotchLag)
            Warn(line.Number, "NotchLag " + std::to_string(reading.Value) +
                                  " is so large that the due time wraps once the host time passes " +
                                  std::to_string(INT32_MAX - reading.Value) + ": from then on a notch shows at once");
    }

    const CheckedFile& file_;
    std::vector<Finding>& findings_;
    Place place_ = Place::BeforeAnySection;
    std::string section_;
    size_t dataLine_ = 0;
    std::array<size_t, SettingsKeyCount> seen_{};
};

// The settings as the check found them, for the indicator's own rules.
IndicatorSettings SettingsOf(const SettingsCheck& check)
{
    IndicatorSettings settings;
    for (size_t key = 0; key < SettingsKeyCount; ++key)
        settings.*SettingsKeys[key].Field = check.Values[key].Value;
    return settings;
}

// Two outputs on one element: only the one written there last is seen.
void CheckSharedElements(const SettingsCheck& check, std::vector<Finding>& findings)
{
    const IndicatorSettings settings = SettingsOf(check);
    for (size_t later = 1; later < OutputCount; ++later)
        for (size_t earlier = 0; earlier < later; ++earlier) {
            const PanelOutput& first = PanelOutputs[earlier];
            const PanelOutput& second = PanelOutputs[later];
            const CheckedValue& a = check.Values[KeyIndex(first.PanelKey)];
            const CheckedValue& b = check.Values[KeyIndex(second.PanelKey)];
            if (!IsPanelIndex(a.Value) || a.Value != b.Value)
                continue;
            const Output shown = OutputShownAt(settings, a.Value).value_or(second.Which);
            findings.push_back({b.Path, b.Line,
                                KeyName(first.PanelKey) + " and " + KeyName(second.PanelKey) + " both use element " +
                                    std::to_string(a.Value) + ": it shows the " + std::string(OutputOf(shown).Name) +
                                    " number, and the " + std::string(first.Name) + " number is never seen"});
        }
}

}  // namespace

SettingsCheck CheckSettings(const std::vector<CheckedFile>& files)
{
    SettingsCheck check;
    const IndicatorSettings defaults;
    for (size_t key = 0; key < SettingsKeyCount; ++key)
        check.Values[key] = {defaults.*SettingsKeys[key].Field, {}, 0};
    for (const CheckedFile& file : files) {
        if (!file.Bytes)
            continue;
        for (size_t key = 0; key < SettingsKeyCount; ++key) {
            const profile::IntReading reading =
                profile::ReadIntAt(*file.Bytes, SettingsSection, SettingsKeys[key].Text, check.Values[key].Value);
            if (reading.Line != 0)
                check.Values[key] = {reading.Value, file.Path, reading.Line};
        }
        FileChecker(file, check.Findings).Run();
    }
    CheckSharedElements(check, check.Findings);
    return check;
}

std::string ValueMeaning(const SettingsCheck& check, size_t key)
{
    const int32_t value = check.Values[key].Value;
    if (key == KeyIndex(SettingKey::HoldingSpeedNotchCount))
        return "added to the power notch before it is shown";
    if (key == KeyIndex(SettingKey::NotchLag))
        return value < 0 ? "no settle delay"
                         : "a notch shows once its handle has rested longer than " + std::to_string(value);
    const std::optional<Output> placed = OutputPlacedBy(key);
    if (!placed)
        return {};
    if (!IsPanelIndex(value))
        return "output off";
    const Output shown = OutputShownAt(SettingsOf(check), value).value_or(*placed);
    if (shown != *placed)
        return "element " + std::to_string(value) + ", where the " + std::string(OutputOf(shown).Name) + " number wins";
    return "element " + std::to_string(value) + " shows the " + std::string(OutputOf(*placed).Shows);
}
