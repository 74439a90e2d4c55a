/*
 * Checks one settings file line by line and adds a Finding wherever the host's reader would take
 * the file otherwise than its author likely meant. CheckFileLines makes a fresh FileChecker for
 * each file. Run turns away a UTF-16 big-endian file whole, and otherwise passes each line from
 * profile::ForEachLine to Line, which sends headers to Section and key lines to KeyLine. Across
 * lines the checker keeps where the walk stands against [DATA] (place_), the last header's name,
 * the line of the first [DATA] and the first line of each known key, so lines must come in file
 * order. Value and NumberCutShort then check the number given to a known key.
 */
#include "file_checker.h"

#include <climits>
#include <cstdint>

#include "check_words.h"
#include "names.h"
#include "profile_text.h"
#include "settings_path.h"
#include "text_encoding.h"

namespace {

using namespace check_words;

// "PowerPanel, BrakePanel, ..., HoldingSpeedNotchCount and NotchLag"
std::string KeyList()
{
    std::vector<std::string> names;
    names.reserve(SettingsKeyCount);
    for (size_t key = 0; key < SettingsKeyCount; ++key)
        names.push_back(KeyName(key));
    return Listed(names);
}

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
    // Each group must be a ',' or '.' and then exactly three digits with no fourth digit after
    // them, so ",0000" gives no group at all.
    while (i + GroupSize <= rest.size() && (rest[i] == ',' || rest[i] == '.') && IsDigit(rest[i + 1]) &&
           IsDigit(rest[i + 2]) && IsDigit(rest[i + 3]) &&
           (i + GroupSize == rest.size() || !IsDigit(rest[i + GroupSize]))) {
        digits += rest.substr(i + 1, 3);
        i += GroupSize;
    }
    // The groups must run to the end, to a blank or to a ';' comment. For example, "1" with ",000"
    // gives "1000", "1" with ",00" gives empty, and "1" with ",000x" also gives empty.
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

// Index of the first settings key whose name profile::SameName matches; nothing when none does.
std::optional<size_t> KnownKey(std::string_view name)
{
    for (size_t key = 0; key < SettingsKeyCount; ++key)
        if (profile::SameName(name, SettingsKeys[key].Name))
            return key;
    return std::nullopt;
}

// The key used for a "did you mean" hint; nothing when profile::NearestName finds none close
// enough.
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
    // LostHeader follows a [DATA] header that Windows cannot see (behind a byte-order mark, or
    // with no closing ']'). RepeatedData follows a second [DATA]. The header's own warning already
    // covers the keys in both places, so KeyLine says nothing more about them.
    enum class Place { BeforeAnySection, LostHeader, Data, RepeatedData, OtherSection };

    // A line that opens a section header but never closes it is read as a
    // key line, so it starts no section.
    bool UnclosedHeader(const profile::LineInfo& line)
    {
        if (!line.Name.starts_with('['))
            return false;
        // The leading '[' is dropped before the name is trimmed and compared with the settings
        // section.
        const std::string name(profile::TrimmedName(std::string_view(line.Name).substr(1)));
        const std::string meant =
            profile::IsNear(name, SettingsSection) ? "[" + std::string(SettingsSection) + "]" : "[" + name + "]";
        Warn(line.Number, Quoted(line.Name) +
                              " has no closing ']', so it is no section header and the keys below it "
                              "are not read where you meant; write " +
                              meant);
        // Only a name near [DATA] silences the keys below it. Another unclosed name leaves place_
        // as it was.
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
            // Any bracketed header behind the mark, whatever its name, moves to LostHeader and
            // never reaches Section. So dataLine_ stays 0, and a later [DATA] is taken as the
            // first.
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
        // Blank lines and comment lines pass without a check.
        if (line.Kind == profile::LineKind::Section)
            Section(line);
        else if (line.Kind == profile::LineKind::Key)
            KeyLine(line);
    }

    void Section(const profile::LineInfo& line)
    {
        // Recorded for every header, [DATA] included, so the OtherSection branch of KeyLine can
        // name the section.
        section_ = line.Name;
        if (!IsDataSection(line.Name)) {
            place_ = Place::OtherSection;
            if (profile::IsNear(line.Name, SettingsSection))
                Warn(line.Number,
                     "section [" + line.Name + "] is not [DATA], so none of its keys is read; did you mean [DATA]?");
            return;
        }
        // Line numbers start at 1, so 0 means no [DATA] has been met yet.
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
        // This runs first, so a line such as "[DATA" is reported as a broken header rather than as
        // an unknown key.
        if (UnclosedHeader(line))
            return;
        // A line with no '=' that names no known key is reported only inside [DATA]. A bare known
        // key name goes on and meets the missing-'=' check further down.
        if (!line.HasEquals && !KnownKey(line.Name)) {
            if (place_ == Place::Data)
                NoEquals(line);
            return;
        }
        const std::optional<size_t> known = KnownKey(line.Name);
        const std::optional<size_t> near = known ? known : NearestKey(line.Name);
        // A hint is added only when there is no exact match but a near one exists.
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
            // Keys in other sections are reported only when they match or come near a settings
            // key, and only when the section itself is not a near miss of [DATA], which Section
            // has already reported.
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
        // seen_ holds the line of the key's first appearance, with 0 meaning unseen; a repeat
        // points back to that line.
        if (seen_[*known] != 0) {
            Warn(line.Number, Quoted(KeyName(*known)) + " again: only the first, on line " +
                                  std::to_string(seen_[*known]) + ", is read");
            return;
        }
        // This is recorded before the missing-'=' and empty-value checks, so a faulty first line
        // still shuts out any later line for that key, as the warning text at 266 says.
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
        // For example, "NotchLag 300" splits at the blank into the known key "NotchLag", and the
        // hint becomes 'NotchLag=300'.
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
        // Keys that place an output on a panel element get wording about the output being on or
        // off.
        const bool panel = OutputPlacedBy(key).has_value();
        if (!reading.HasDigits) {
            Warn(line.Number, "the value " + Quoted(line.Value) + " has no digits: it reads as 0" +
                                  (panel ? ", which turns the output on at element 0" : ""));
            return;
        }
        // An out-of-range value is reported, and checking goes on with the value it actually reads
        // as.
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
        // For example, NotchLag 2000000000 is above INT32_MAX / 2, and the warning names 147483647
        // as the clock value after which the delay is lost.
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
        // reading.End is where the reader stopped. The separator test looks at that character
        // before the loop below moves next past any blanks.
        size_t next = reading.End;
        const bool separator =
            next + 1 < text.size() && (text[next] == ',' || text[next] == '.') && IsDigit(text[next + 1]);
        while (next < text.size() && (text[next] == ' ' || text[next] == '\t'))
            ++next;
        // True for "12 34", where the reader stops at 2 and a digit follows the blank.
        const bool blankThenDigit = next > reading.End && next < text.size() && IsDigit(text[next]);
        if (!separator && !blankThenDigit)
            return;
        const std::string meant = MeantNumber(text.substr(0, reading.End), text.substr(reading.End));
        // The order of choice is: a blank followed by a digit first, then a grouped number (",000"
        // after "1" gives "write 1000"), and anything else such as "1.5" gives "write a whole
        // number".
        const std::string fix = blankThenDigit   ? "write one number"
                                : !meant.empty() ? "write " + meant
                                                 : "write a whole number";
        Warn(line.Number, KeyName(key) + " reads as " + std::to_string(reading.Value) + ", not " +
                              std::string(profile::TrimmedName(line.Value)) + ": " + fix);
    }

    // Held by reference, so the checker must not outlive the file or the findings list.
    const CheckedFile& file_;
    std::vector<Finding>& findings_;
    bool systemDiffers_;
    Place place_ = Place::BeforeAnySection;
    std::string section_;
    size_t dataLine_ = 0;
    std::array<size_t, SettingsKeyCount> seen_{};
};

}  // namespace

void CheckFileLines(const CheckedFile& file, std::vector<Finding>& findings, bool systemDiffers)
{
    // A new checker for each call, so no place, header or seen key carries over from one file to
    // the next.
    FileChecker(file, findings, systemDiffers).Run();
}
