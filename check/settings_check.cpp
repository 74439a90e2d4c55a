#include "settings_check.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "host_records.h"
#include "names.h"
#include "panel_outputs.h"
#include "profile_text.h"
#include "settings_path.h"
#include "text_encoding.h"

namespace {

std::string KeyName(size_t key) { return std::string(SettingsKeys[key].Name); }
std::string KeyName(SettingKey key) { return std::string(KeyOf(key).Name); }

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& items)
{
    std::string list;
    for (size_t i = 0; i < items.size(); ++i)
        list += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return list;
}

// "PowerPanel, BrakePanel, ..., HoldingSpeedNotchCount and NotchLag"
std::string KeyList()
{
    std::vector<std::string> names;
    names.reserve(SettingsKeyCount);
    for (size_t key = 0; key < SettingsKeyCount; ++key)
        names.push_back(KeyName(key));
    return Listed(names);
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

std::string PanelRange() { return std::to_string(FirstPanelIndex) + " to " + std::to_string(LastPanelIndex); }

// A NotchLag above this makes the due time wrap within the first half of
// the host's clock range, soon enough to meet in a long run.
constexpr int32_t LargestSafeNotchLag = INT32_MAX / 2;

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number written with thousands separators ("1,000", "1.000.000") as the
// plain digits they stand for; empty when what follows the number is no run
// of three-digit groups.
std::string MeantNumber(const std::string& number, const std::string& rest)
{
    constexpr size_t GroupSize = 4;  // a separator and three digits
    std::string digits = number;
    size_t i = 0;
    while (i + GroupSize <= rest.size() && (rest[i] == ',' || rest[i] == '.') && IsDigit(rest[i + 1]) &&
           IsDigit(rest[i + 2]) && IsDigit(rest[i + 3]) &&
           (i + GroupSize == rest.size() || !IsDigit(rest[i + GroupSize]))) {
        digits += rest.substr(i + 1, 3);
        i += GroupSize;
    }
    const bool grouped = i > 0 && (i == rest.size() || rest[i] == ' ' || rest[i] == '\t' || rest[i] == ';');
    return grouped ? digits : std::string();
}

std::vector<std::string_view> KeyNames()
{
    std::vector<std::string_view> names;
    for (const SettingsKey& key : SettingsKeys)
        names.push_back(key.Name);
    return names;
}

std::optional<size_t> KnownKey(std::string_view name)
{
    for (size_t key = 0; key < SettingsKeyCount; ++key)
        if (profile::SameName(name, SettingsKeys[key].Name))
            return key;
    return std::nullopt;
}

std::optional<size_t> NearestKey(std::string_view name) { return profile::NearestName(name, KeyNames()); }

bool IsDataSection(std::string_view name) { return profile::SameName(name, SettingsSection); }

// Checks one file line by line, as the reader walks it.
class FileChecker {
public:
    // systemDiffers: the system reads the file otherwise than Windows, and one
    // warning of its own says so.
    FileChecker(const CheckedFile& file, std::vector<Finding>& findings, bool systemDiffers)
        : file_(file), findings_(findings), systemDiffers_(systemDiffers)
    {
    }

    void Run()
    {
        const std::string& bytes = *file_.Bytes;
        if (profile::MarkOf(bytes) == profile::ByteOrderMark::Utf16BigEndian) {
            if (!systemDiffers_)
                Warn(0,
                     "the file is saved as UTF-16 big-endian, which Windows does not read: none of it is read; save it "
                     "as ANSI or as \"Unicode\" (UTF-16 little-endian)");
            return;
        }
        profile::ForEachLine(bytes, [&](const profile::LineInfo& line) { Line(line); });
    }

private:
    enum class Place { BeforeAnySection, LostHeader, Data, RepeatedData, OtherSection };

    // A line that opens a section header but never closes it is read as a
    // key line, so it starts no section.
    bool UnclosedHeader(const profile::LineInfo& line)
    {
        if (!line.Name.starts_with('['))
            return false;
        const std::string name(profile::TrimmedName(std::string_view(line.Name).substr(1)));
        const std::string meant =
            profile::IsNear(name, SettingsSection) ? "[" + std::string(SettingsSection) + "]" : "[" + name + "]";
        Warn(line.Number, Quoted(line.Name) +
                              " has no closing ']', so it is no section header and the keys below it "
                              "are not read where you meant; write " +
                              meant);
        if (profile::IsNear(name, SettingsSection))
            place_ = Place::LostHeader;
        return true;
    }

    void Warn(size_t line, std::string text) { findings_.push_back({file_.Path, line, std::move(text)}); }

    void Line(const profile::LineInfo& line)
    {
        // Windows takes a UTF-8 byte-order mark for part of the first line.
        if (line.Number == 1 && line.Kind == profile::LineKind::Key && line.Name.starts_with(profile::Utf8Mark)) {
            const std::string rest = line.Name.substr(profile::Utf8Mark.size());
            if (rest.empty() || rest[0] == ';')
                return;  // a blank line or a comment: no harm done
            if (rest[0] == '[' && rest.find(']') != std::string::npos) {
                if (!systemDiffers_)
                    Warn(1,
                         "a UTF-8 byte-order mark stands before the section header " + rest +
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
            if (profile::IsNear(line.Name, SettingsSection))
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
        if (UnclosedHeader(line))
            return;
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
            if (near && !profile::IsNear(section_, SettingsSection))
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
            Warn(line.Number, "the value " + Quoted(line.Value) + " is too large for the plug-in: it reads as " +
                                  std::to_string(reading.Value) + "; write a number from " + std::to_string(INT32_MIN) +
                                  " to " + std::to_string(INT32_MAX));
        NumberCutShort(line, key, reading);
        if (panel && !IsPanelIndex(reading.Value) && reading.Value != IndicatorSettings::OutputOff)
            Warn(line.Number, KeyName(key) + " " + std::to_string(reading.Value) + " lies outside " + PanelRange() +
                                  ", so the output is off; -1 is the usual way to say so");
        if (key == KeyIndex(SettingKey::NotchLag) && reading.Value < 0)
            Warn(line.Number, "NotchLag " + std::to_string(reading.Value) +
                                  " is negative: a notch shows at once, with no delay; write 0 for no delay");
        if (key == KeyIndex(SettingKey::NotchLag) && reading.Value > LargestSafeNotchLag)
            Warn(line.Number, "NotchLag " + std::to_string(reading.Value) +
                                  " is so large that once the simulator's clock passes " +
                                  std::to_string(INT32_MAX - reading.Value) +
                                  ", every notch shows at once, with no delay; use a delay from 0 to a few thousand");
    }

    // The reader stops at the first character that is no digit; where more of
    // the number seems to follow, the author meant another one.
    void NumberCutShort(const profile::LineInfo& line, size_t key, const profile::IntegerReading& reading)
    {
        const std::string& text = line.IntegerText;
        size_t next = reading.End;
        const bool separator =
            next + 1 < text.size() && (text[next] == ',' || text[next] == '.') && IsDigit(text[next + 1]);
        while (next < text.size() && (text[next] == ' ' || text[next] == '\t'))
            ++next;
        const bool blankThenDigit = next > reading.End && next < text.size() && IsDigit(text[next]);
        if (!separator && !blankThenDigit)
            return;
        const std::string meant = MeantNumber(text.substr(0, reading.End), text.substr(reading.End));
        const std::string fix = blankThenDigit   ? "write one number"
                                : !meant.empty() ? "write " + meant
                                                 : "write a whole number";
        Warn(line.Number, KeyName(key) + " reads as " + std::to_string(reading.Value) + ", not " +
                              std::string(profile::TrimmedName(line.Value)) + ": " + fix);
    }

    const CheckedFile& file_;
    std::vector<Finding>& findings_;
    bool systemDiffers_;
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
    if (std::any_of(std::begin(PanelOutputs), std::end(PanelOutputs),
                    [&](const PanelOutput& output) { return IsPanelIndex(PanelIndexOf(settings, output.Which)); }))
        return std::nullopt;
    const std::string fix = "give PowerPanel, BrakePanel or ReverserPanel the number of a panel element, from " +
                            PanelRange() + " (start from examples/Veltrand.ini).";
    const bool workingDirectoryFile = std::any_of(
        files.begin(), files.end(), [](const CheckedFile& f) { return f.Bytes && f.Path == WorkingDirectorySettings; });
    const bool ownFile = std::any_of(
        files.begin(), files.end(), [](const CheckedFile& f) { return f.Bytes && f.Path != WorkingDirectorySettings; });
    if (!anyFile)
        return "there is no settings file, and without one every output is off. Put a settings file beside the "
               "plug-in and " +
               fix;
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
            const profile::IntReading reading =
                profile::ReadIntAt(*file.Bytes, SettingsSection, SettingsKeys[key].Text, check.Values[key].Value);
            const std::optional<int32_t> modelled =
                reading.Line != 0 ? std::optional<int32_t>(reading.Value) : std::nullopt;
            const std::optional<int32_t> read = file.System ? file.System->Values[key] : modelled;
            if (read)
                check.Values[key] = {*read, file.Path, reading.Line};
            if (read != modelled)
                differences.push_back({key, read, modelled});
        }
        FileChecker(file, check.Findings, !differences.empty()).Run();
        if (!differences.empty())
            check.Findings.push_back({file.Path, 0, SystemDifference(file, differences)});
    }
    CheckSharedElements(check, check.Findings);
    check.NothingShown = NothingShown(check, files, anyFile);
    return check;
}

bool HasProblems(const SettingsCheck& check) { return !check.Findings.empty() || check.NothingShown; }

std::string ValueMeaning(const SettingsCheck& check, size_t key, TimeUnit unit)
{
    const int32_t value = check.Values[key].Value;
    if (key == KeyIndex(SettingKey::HoldingSpeedNotchCount))
        return "holding-speed notches, added to the power notch on the panel";
    if (key == KeyIndex(SettingKey::NotchLag)) {
        if (value < 0)
            return "no settle delay";
        std::string meaning = "a notch shows once its handle has rested longer than " + DurationText(value, unit);
        if (unit == TimeUnit::Unnamed)
            meaning += " (" + DurationText(value, TimeUnit::Milliseconds) + " if your simulator counts milliseconds)";
        return meaning;
    }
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

std::string Verdict(const SettingsCheck& check)
{
    const size_t count = check.Findings.size();
    const std::string problems = std::to_string(count) + (count == 1 ? " problem" : " problems");
    if (check.NothingShown)
        return (count > 0 ? problems + " found (see above), and the" : "The") +
               " plug-in will show nothing: " + *check.NothingShown;
    if (count > 0)
        return problems + " found: read the " + (count == 1 ? "warning" : "warnings") +
               " above, correct the file and check again.";
    const IndicatorSettings settings = SettingsOf(check);
    std::vector<std::string> shown;
    std::vector<std::string> off;
    for (const PanelOutput& output : PanelOutputs) {
        const int32_t element = PanelIndexOf(settings, output.Which);
        if (!IsPanelIndex(element)) {
            off.emplace_back(output.Name);
            continue;
        }
        std::string what = "the " + std::string(output.Name) + (output.Which == Output::Reverser ? "" : " notch");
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
