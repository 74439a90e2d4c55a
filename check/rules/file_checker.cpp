#include "file_checker.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <span>

#include "check_words.h"
#include "finding_words.h"
#include "host_time.h"
#include "names.h"
#include "profile_text.h"
#include "settings_path.h"
#include "text_encoding.h"

namespace {

using namespace check_words;
namespace words = finding_words;

// "PowerPanel, BrakePanel, ..., HoldingSpeedNotchCount and NotchLag"
std::string KeyList()
{
    std::vector<std::string> names;
    names.reserve(SettingsKeyCount);
    for (const SettingsKey& key : SettingsKeys)
        names.emplace_back(key.Name);
    return finding_words::Listed(names);
}

// A NotchLag above this makes the due time wrap within the first half of
// the host's clock range, soon enough to meet in a long run.
constexpr int32_t LargestSafeNotchLag = INT32_MAX / 2;

// A NotchLag from this on keeps a notch from showing for 10 s or more where
// the simulator counts milliseconds, as most do: likely a unit mistaken.
constexpr int32_t LongNotchLagFrom = 10000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What may stand between a key's name and its value on a line that has no
// '=': blanks, or a colon as other formats write it.
constexpr const char* KeyValueGap = " \t:";

// What follows the number a value reads as, up to what reads as a comment
// after a blank (" ; a second"), where the author may have meant more of
// the number.
std::string_view Tail(std::string_view rest)
{
    for (size_t i = 1; i < rest.size(); ++i)
        if (rest[i] == ';' && (rest[i - 1] == ' ' || rest[i - 1] == '\t'))
            return rest.substr(0, i - 1);
    return rest;
}

bool HasDigit(std::string_view text) { return std::any_of(text.begin(), text.end(), IsDigit); }

// Whether the number a value reads as is written as plain decimal digits,
// with a sign at most: a hexadecimal one ("0x1") is never made another.
bool IsPlainDecimal(std::string_view number)
{
    const size_t first = number.find_first_not_of(" \t+-");
    return first != std::string_view::npos && number.find_first_not_of("0123456789", first) == std::string_view::npos;
}

// A number written in groups of three digits ("1,000", "1.000.000",
// "1 500", "1'000"), with one separator throughout: the plain digits it
// stands for. Sure, but for a single dotted group ("1.500"), which may be
// 1.5 as well as 1500: then the author chooses.
struct GroupedNumber {
    std::string Digits;
    bool Sure = true;
};

std::optional<GroupedNumber> Grouped(std::string_view number, std::string_view tail)
{
    constexpr size_t GroupSize = 4;  // a separator and three digits
    constexpr std::string_view Separators = ",. '";
    if (tail.empty() || tail.size() % GroupSize != 0 || Separators.find(tail[0]) == std::string_view::npos ||
        !IsPlainDecimal(number))
        return std::nullopt;
    GroupedNumber meant{std::string(number.substr(number.find_first_not_of(" \t"))), true};
    for (size_t i = 0; i < tail.size(); i += GroupSize) {
        if (tail[i] != tail[0] || !IsDigit(tail[i + 1]) || !IsDigit(tail[i + 2]) || !IsDigit(tail[i + 3]))
            return std::nullopt;
        meant.Digits += tail.substr(i + 1, 3);
    }
    meant.Sure = !(tail[0] == '.' && tail.size() == GroupSize);
    return meant;
}

// A value in full-width digits, as an input method types them ("１５０"
// in UTF-8): the plain digits meant; nothing for any other value.
std::optional<std::string> FullWidthDigits(std::string_view value)
{
    constexpr std::string_view Lead = "\xEF\xBC";  // U+FF10 to U+FF19 in UTF-8: EF BC 90 to EF BC 99
    constexpr size_t Width = 3;
    constexpr unsigned char FirstDigit = 0x90;
    if (value.empty() || value.size() % Width != 0)
        return std::nullopt;
    std::string digits;
    for (size_t i = 0; i < value.size(); i += Width) {
        const auto last = static_cast<unsigned char>(value[i + 2]);
        if (value.substr(i, 2) != Lead || last < FirstDigit || last > FirstDigit + 9)
            return std::nullopt;
        digits += static_cast<char>('0' + (last - FirstDigit));
    }
    return digits;
}

// A key's value as written on its line, and as the reader takes it: all that
// a value rule sees.
struct WrittenValue {
    const SettingsKey& Key;
    const profile::LineInfo& Line;         // the text (Value, IntegerText) and where it stands (ValueAt)
    profile::IntegerReading Reading;       // the number the reader takes, and where in IntegerText it stops
    std::string_view Number;               // IntegerText up to there
    std::string_view Tail;                 // what follows, up to what reads as a comment after a blank
    std::optional<GroupedNumber> Grouped;  // Number and Tail as one number written in groups of three
    // Where Grouped may be written plainly: it stands alone in the value, or
    // alone between quotes, and fits the plug-in once written so.
    std::optional<profile::Columns> PlainAt;
    // The number the rules on the number speak of: Grouped where its fix is
    // sure, so that what the fix would bring is said before it is made; else
    // the reading.
    int32_t Meant;
};

std::optional<profile::Columns> PlainlyAt(const profile::LineInfo& line, std::string_view number, std::string_view tail,
                                          const std::optional<GroupedNumber>& grouped)
{
    if (!grouped || !profile::ReadInteger(grouped->Digits).InRange)
        return std::nullopt;
    const std::string& text = line.IntegerText;
    const bool quoted = line.Value.size() == text.size() + 2;
    const size_t written = number.size() + tail.size();
    if (!quoted && line.Value.compare(0, written, text, 0, written) != 0)
        return std::nullopt;
    if (quoted && written != text.size())
        return std::nullopt;
    const size_t first = line.ValueAt.First;
    return quoted ? line.ValueAt : profile::Columns{first, first + written};
}

WrittenValue Written(const SettingsKey& key, const profile::LineInfo& line)
{
    const std::string_view text = line.IntegerText;
    const profile::IntegerReading reading = profile::ReadInteger(text);
    const std::string_view number = text.substr(0, reading.End);
    const std::string_view tail = Tail(text.substr(reading.End));
    std::optional<GroupedNumber> grouped = Grouped(number, tail);
    const std::optional<profile::Columns> plainAt = PlainlyAt(line, number, tail, grouped);
    const int32_t meant =
        grouped && grouped->Sure && plainAt ? profile::ReadInteger(grouped->Digits).Value : reading.Value;
    return {key, line, reading, number, tail, std::move(grouped), plainAt, meant};
}

// What a value rule says: its finding's kind and words, and, where the
// author's intent is sure, its fix, or where it is one of a few, the choices.
struct Said {
    FindingCode Code;
    std::string Text;
    std::optional<FindingFix> Fix{};
    std::vector<FindingFix> Choices{};
};

// The fix that writes text at the value's columns at.
FindingFix Writing(const WrittenValue& value, profile::Columns at, const std::string& text)
{
    return {words::Write(text), TextEditFix{{{value.Line.Number, at, text}}}};
}

// The value rules. Each sees the value as written and as read, and says
// nothing where it does not apply.
namespace rule {

// A value with no digits reads as 0; one in full-width digits, as an input
// method types them, is written plainly.
std::optional<Said> NoDigits(const WrittenValue& value)
{
    if (value.Reading.HasDigits)
        return std::nullopt;
    const std::optional<std::string> meant = FullWidthDigits(value.Line.Value);
    const bool panel = OutputPlacedBy(value.Key.Id).has_value();
    Said said{FindingCode::NoDigits,
              meant ? words::FullWidthDigits(value.Key.Name, *meant) : words::NoDigits(value.Line.Value, panel)};
    if (meant && profile::ReadInteger(*meant).InRange)
        said.Fix = Writing(value, value.Line.ValueAt, *meant);
    return said;
}

std::optional<Said> OutOfRange(const WrittenValue& value)
{
    if (value.Reading.InRange)
        return std::nullopt;
    return Said{FindingCode::OutOfRange, words::OutOfRange(value.Line.Value, value.Reading.Value)};
}

// The reader stops at the first character that is no digit; where more
// digits follow, the author meant another number. Grouped digits are
// written plainly where that is sure; "1.500", 1500 or 1 and a half written
// with a point, is the author's choice.
std::optional<Said> NumberCutShort(const WrittenValue& value)
{
    const std::string_view tail = value.Tail;
    if (!HasDigit(tail))
        return std::nullopt;
    const std::optional<GroupedNumber>& meant = value.Grouped;
    const bool fraction = tail.size() > 1 && (tail[0] == '.' || tail[0] == ',') && IsDigit(tail[1]);
    using words::CutShort;
    const CutShort meantAs = meant && meant->Sure ? CutShort::Grouped
                             : meant              ? CutShort::GroupedOrFraction
                             : fraction           ? CutShort::Fraction
                                                  : CutShort::Other;
    Said said{meant ? FindingCode::GroupedDigits : FindingCode::NumberCutShort,
              words::NumberCutShort(value.Key.Name, value.Reading.Value, profile::TrimmedName(value.Line.Value),
                                    meantAs, meant ? meant->Digits : std::string())};
    if (!value.PlainAt)
        return said;
    if (meant->Sure) {
        said.Fix = Writing(value, *value.PlainAt, meant->Digits);
        return said;
    }
    const std::string whole(value.Number.substr(value.Number.find_first_not_of(" \t")));
    said.Choices = {Writing(value, *value.PlainAt, meant->Digits), Writing(value, *value.PlainAt, whole)};
    return said;
}

std::optional<Said> ElementOff(const WrittenValue& value)
{
    if (IsPanelIndex(value.Meant) || value.Meant == IndicatorSettings::OutputOff)
        return std::nullopt;
    return Said{FindingCode::ElementOff, words::ElementOff(value.Key.Name, value.Meant, PanelRange())};
}

std::optional<Said> NegativeNotchLag(const WrittenValue& value)
{
    if (value.Meant >= 0)
        return std::nullopt;
    return Said{FindingCode::NegativeNotchLag, words::NegativeNotchLag(value.Meant)};
}

std::optional<Said> HugeNotchLag(const WrittenValue& value)
{
    if (value.Meant <= LargestSafeNotchLag)
        return std::nullopt;
    return Said{FindingCode::HugeNotchLag, words::HugeNotchLag(value.Meant)};
}

std::optional<Said> LongNotchLag(const WrittenValue& value)
{
    if (value.Meant < LongNotchLagFrom)
        return std::nullopt;
    return Said{FindingCode::LongNotchLag,
                words::LongNotchLag(value.Meant, DurationText(value.Meant, TimeUnit::Milliseconds) +
                                                     " where your simulator counts milliseconds")};
}

}  // namespace rule

// After a rule has spoken: whether the rules below it are still tried.
enum class Then { Stop, GoOn };

struct ValueRule {
    std::optional<Said> (*Check)(const WrittenValue& value);
    Then After;
};

// Each key's rules, in the order they are tried: each row that applies adds
// its finding, and one marked Stop then ends the table. The rules on how the
// value is written (its characters, a grouping, a unit) come first, each
// stopping where it leaves no number to speak of; then the rules on the
// number meant, each marked Stop, so that only the first that applies speaks
// and a new row after an old one never doubles its warning.
constexpr ValueRule PanelRules[] = {
    {rule::NoDigits, Then::Stop},        // "ten"
    {rule::OutOfRange, Then::GoOn},      // "4294967306"
    {rule::NumberCutShort, Then::GoOn},  // "1 2", "0x0B"
    {rule::ElementOff, Then::Stop},      // 300
};

constexpr ValueRule HoldingSpeedNotchCountRules[] = {
    {rule::NoDigits, Then::Stop},        // "one"
    {rule::OutOfRange, Then::GoOn},      // "0xFFFFFFFF"
    {rule::NumberCutShort, Then::GoOn},  // "0.5", "1 000"
};

constexpr ValueRule NotchLagRules[] = {
    {rule::NoDigits, Then::Stop},          // "fast"
    {rule::OutOfRange, Then::GoOn},        // "99999999999"
    {rule::NumberCutShort, Then::GoOn},    // "1,000", "0.5"
    {rule::NegativeNotchLag, Then::Stop},  // -100
    {rule::HugeNotchLag, Then::Stop},      // 2000000000
    {rule::LongNotchLag, Then::Stop},      // 10000
};

std::span<const ValueRule> RulesOf(const SettingsKey& key)
{
    if (OutputPlacedBy(key.Id))
        return PanelRules;
    if (key.Id == SettingKey::NotchLag)
        return NotchLagRules;
    return HoldingSpeedNotchCountRules;
}

// A key of the table, by its name in any letter case; null for none.
const SettingsKey* KnownKey(std::string_view name)
{
    for (const SettingsKey& key : SettingsKeys)
        if (profile::SameName(name, key.Name))
            return &key;
    return nullptr;
}

// The key a misspelt name is nearest to; null for none.
const SettingsKey* NearestKey(std::string_view name)
{
    std::vector<std::string_view> names;
    for (const SettingsKey& key : SettingsKeys)
        names.push_back(key.Name);
    const std::optional<size_t> nearest = profile::NearestName(name, names);
    return nearest ? &SettingsKeys[*nearest] : nullptr;
}

bool IsDataSection(std::string_view name) { return profile::SameName(name, SettingsSection); }

// What the whole file holds, for deciding whether a fix is sure: a fix must
// not make a second [DATA] section, nor give a key twice.
struct FileShape {
    bool HasDataSection = false;
    std::array<bool, SettingsKeyCount> Given{};  // anywhere in the file, in any section
};

FileShape ShapeOf(const std::string& bytes)
{
    FileShape shape;
    profile::ForEachLine(bytes, [&](const profile::LineInfo& line) {
        if (line.Kind == profile::LineKind::Section && IsDataSection(line.Name))
            shape.HasDataSection = true;
        if (line.Kind == profile::LineKind::Key)
            if (const SettingsKey* key = KnownKey(line.Name))
                shape.Given[static_cast<size_t>(key->Id)] = true;
    });
    return shape;
}

// Checks one file line by line, as the reader walks it.
class FileChecker {
public:
    FileChecker(const CheckedFile& file, std::vector<Finding>& findings, bool systemDiffers)
        : file_(file), findings_(findings), systemDiffers_(systemDiffers), shape_(ShapeOf(*file.Bytes)),
          ending_(profile::LineEndingOf(*file.Bytes)),
          utf8Mark_(profile::MarkOf(*file.Bytes) == profile::ByteOrderMark::Utf8)
    {
    }

    void Run()
    {
        const std::string& bytes = *file_.Bytes;
        if (profile::MarkOf(bytes) == profile::ByteOrderMark::Utf16BigEndian) {
            if (!systemDiffers_)
                Add(FindingCode::Utf16BigEndian, 0, std::nullopt, words::Utf16BigEndian());
            return;
        }
        profile::ForEachLine(bytes, [&](const profile::LineInfo& line) { Line(line); });
    }

private:
    enum class Place { BeforeAnySection, LostHeader, Data, RepeatedData, OtherSection };

    Finding& Add(FindingCode code, size_t line, std::optional<profile::Columns> at, std::string text)
    {
        findings_.push_back({code, file_.Path, line, at, std::move(text), std::nullopt});
        return findings_.back();
    }

    static void Mend(Finding& finding, std::string title, std::vector<profile::Edit> edits)
    {
        finding.Fix = FindingFix{std::move(title), TextEditFix{std::move(edits)}};
    }

    // Whether a fix may give a line this key's name: no line gives it yet,
    // nor will after another fix.
    bool TakeName(const SettingsKey& key)
    {
        bool& given = shape_.Given[static_cast<size_t>(key.Id)];
        const bool free = !given;
        given = true;
        return free;
    }

    // Whether a fix may make a [DATA] section: the file has none, and no
    // other fix makes one.
    bool TakeDataSection()
    {
        const bool free = !shape_.HasDataSection && !dataMade_;
        dataMade_ = true;
        return free;
    }

    // A line that opens a section header but never closes it is read as a
    // key line, so it starts no section.
    bool UnclosedHeader(const profile::LineInfo& line)
    {
        if (!line.Name.starts_with('['))
            return false;
        const std::string name(profile::TrimmedName(std::string_view(line.Name).substr(1)));
        const bool data = profile::IsNear(name, SettingsSection);
        const std::string meant = "[" + (data ? std::string(SettingsSection) : name) + "]";
        Finding& finding =
            Add(FindingCode::UnclosedHeader, line.Number, line.NameAt, words::UnclosedHeader(line.Name, meant));
        if (data && !line.HasEquals && TakeDataSection())
            Mend(finding, words::Write(meant), {{line.Number, line.NameAt, meant}});
        if (data)
            place_ = Place::LostHeader;
        return true;
    }

    void Line(const profile::LineInfo& line)
    {
        // Windows takes a UTF-8 byte-order mark for part of the first line.
        if (line.Number == 1 && line.Kind == profile::LineKind::Key && line.Name.starts_with(profile::Utf8Mark)) {
            const std::string rest = line.Name.substr(profile::Utf8Mark.size());
            if (rest.empty() || rest[0] == ';')
                return;  // a blank line or a comment: no harm done
            if (rest[0] == '[' && rest.find(']') != std::string::npos) {
                if (!systemDiffers_) {
                    const profile::Columns mark{0, profile::Utf8Mark.size()};
                    Finding& finding = Add(FindingCode::ByteOrderMark, 1, mark, words::ByteOrderMark(rest));
                    Mend(finding, words::RemoveByteOrderMark(), {{1, mark, ""}});
                }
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
            if (profile::IsNear(line.Name, SettingsSection)) {
                Finding& finding =
                    Add(FindingCode::MisnamedSection, line.Number, line.NameAt, words::MisnamedSection(line.Name));
                if (TakeDataSection())
                    Mend(finding, words::NameItData(), {{line.Number, line.NameAt, SettingsSection}});
            }
            return;
        }
        if (dataLine_ != 0) {
            place_ = Place::RepeatedData;
            Add(FindingCode::RepeatedSection, line.Number, line.NameAt, words::RepeatedSection(dataLine_));
            return;
        }
        place_ = Place::Data;
        dataLine_ = line.Number;
    }

    // The fix that renames a misspelt key, where it is sure.
    std::optional<profile::Edit> Respell(const profile::LineInfo& line, const SettingsKey* meant)
    {
        if (meant == nullptr || !TakeName(*meant))
            return std::nullopt;
        return profile::Edit{line.Number, line.NameAt, std::string(meant->Name)};
    }

    static std::optional<std::string> NameOf(const SettingsKey* key)
    {
        return key != nullptr ? std::optional(std::string(key->Name)) : std::nullopt;
    }

    // Keys before any section: one finding for them all, naming the [DATA]
    // line they miss, with the one fix that puts it above the first.
    void BeforeAnySection(const profile::LineInfo& line, const SettingsKey* known)
    {
        looseKeys_.push_back(known != nullptr ? std::string(known->Name) : line.Name);
        const std::string text = words::NoSection(looseKeys_, shape_.HasDataSection);
        if (loose_) {
            findings_[*loose_].Text = text;
            return;
        }
        loose_ = findings_.size();
        Finding& finding = Add(FindingCode::NoSection, line.Number, line.NameAt, text);
        // Where the file has a [DATA] section further down, a second one
        // would hide it.
        if (!utf8Mark_ && TakeDataSection())
            Mend(finding, words::PutDataAbove(),
                 {{line.Number, {0, 0}, std::string("[") + SettingsSection + "]" + ending_}});
    }

    // Whether a key line outside [DATA] is checked as if it stood there:
    // before any section, under a header meant for [DATA], or in a section
    // named like it; each then shows its own mistakes at once, not only once
    // its section is mended.
    bool CheckedAsIfInData(const profile::LineInfo& line, const SettingsKey* known, const SettingsKey* near)
    {
        switch (place_) {
        case Place::Data: return true;
        case Place::RepeatedData: return false;
        case Place::BeforeAnySection: BeforeAnySection(line, known); return true;
        case Place::LostHeader: return true;
        case Place::OtherSection: break;
        }
        if (profile::IsNear(section_, SettingsSection))
            return true;
        if (near != nullptr)
            Add(FindingCode::OtherSection, line.Number, line.NameAt,
                words::OtherSection(line.Name, section_, known != nullptr ? std::nullopt : NameOf(near)));
        return false;
    }

    void KeyLine(const profile::LineInfo& line)
    {
        if (UnclosedHeader(line))
            return;
        const SettingsKey* known = KnownKey(line.Name);
        const SettingsKey* near = known != nullptr ? known : NearestKey(line.Name);
        if (!line.HasEquals && known == nullptr) {
            // Outside [DATA], only a line that starts with a key's name is one.
            const SettingsKey* first = KnownKey(line.Name.substr(0, line.Name.find_first_of(KeyValueGap)));
            if (place_ == Place::Data || (first != nullptr && CheckedAsIfInData(line, first, first)))
                NoEquals(line);
            return;
        }
        if (!CheckedAsIfInData(line, known, near))
            return;
        if (known == nullptr) {
            Finding& finding = Add(FindingCode::UnknownKey, line.Number, line.NameAt,
                                   words::UnknownKey(line.Name, NameOf(near), KeyList()));
            if (const std::optional<profile::Edit> respelt = Respell(line, near))
                Mend(finding, words::Write(respelt->Text), {*respelt});
            return;
        }
        const SettingsKey& key = *known;
        // Keys outside [DATA] are counted apart: the one under [DATA] is read.
        size_t& seen = (place_ == Place::Data ? seen_ : seenOutside_)[static_cast<size_t>(key.Id)];
        if (seen != 0) {
            Add(FindingCode::RepeatedKey, line.Number, line.NameAt, words::RepeatedKey(key.Name, seen));
            return;
        }
        seen = line.Number;
        if (!line.HasEquals) {
            Add(FindingCode::NoEquals, line.Number, line.Line, words::KeyWithoutEquals(line.Name, key.Name));
            return;
        }
        if (line.IntegerText.empty()) {
            Add(FindingCode::NoValue, line.Number, line.NameAt, words::NoValue(key.Name));
            return;
        }
        Value(line, key);
    }

    // A line with no '=' names no key the reader knows: say what was meant.
    void NoEquals(const profile::LineInfo& line)
    {
        // "NotchLag 250", "NotchLag: 250": the key's name, then its value.
        const size_t blank = line.Name.find_first_of(KeyValueGap);
        const SettingsKey* key = KnownKey(line.Name.substr(0, blank));
        const size_t value = blank == std::string::npos ? blank : line.Name.find_first_not_of(KeyValueGap, blank);
        if (key == nullptr || value == std::string::npos) {
            Add(FindingCode::NoEquals, line.Number, line.Line, words::LineWithoutEquals(line.Name, std::nullopt));
            return;
        }
        const std::string meant = std::string(key->Name) + "=" + line.Name.substr(value);
        Finding& finding =
            Add(FindingCode::NoEquals, line.Number, line.NameAt, words::LineWithoutEquals(line.Name, meant));
        if (TakeName(*key))
            Mend(finding, words::Write(meant), {{line.Number, line.NameAt, meant}});
    }

    // Each rule of the key's table in order, each that applies adding its
    // finding, until one that stops the table.
    void Value(const profile::LineInfo& line, const SettingsKey& key)
    {
        const WrittenValue value = Written(key, line);
        for (const ValueRule& rule : RulesOf(key)) {
            std::optional<Said> said = rule.Check(value);
            if (!said)
                continue;
            Finding& finding = Add(said->Code, line.Number, line.ValueAt, std::move(said->Text));
            finding.Fix = std::move(said->Fix);
            finding.Choices = std::move(said->Choices);
            if (rule.After == Then::Stop)
                break;
        }
    }

    const CheckedFile& file_;
    std::vector<Finding>& findings_;
    bool systemDiffers_;
    FileShape shape_;
    std::string ending_;
    bool utf8Mark_;
    Place place_ = Place::BeforeAnySection;
    std::string section_;
    size_t dataLine_ = 0;
    std::optional<size_t> loose_;                         // the finding of the keys before any section
    std::vector<std::string> looseKeys_;                  // those keys, as written
    bool dataMade_ = false;                               // a fix makes a [DATA] section
    std::array<size_t, SettingsKeyCount> seen_{};         // the line of each key under [DATA]
    std::array<size_t, SettingsKeyCount> seenOutside_{};  // and outside it, checked as if there
};

}  // namespace

void CheckFileLines(const CheckedFile& file, std::vector<Finding>& findings, bool systemDiffers)
{
    FileChecker(file, findings, systemDiffers).Run();
}
