/*
 * Reads and rewrites profile text through the Text template, which views the code units as char
 * for single-byte files and as char16_t for UTF-16LE files. Each public function checks the
 * byte-order mark, turns the body into units where needed and runs one shared template: Locate for
 * ReadIntAt and WriteString, VisitLines for ForEachLine, EditedUnits for Edited. Every pass walks
 * the lines with LineAt and Classify, so lookups, checks and edits agree on line kinds and name
 * bounds. Writers build the result from untouched slices of the original units plus widened new
 * text, then turn it back into bytes. ReadInteger and its helpers parse values without depending
 * on the text layer.
 */
#include "profile_text.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "text_encoding.h"

namespace profile {
namespace {

// Only space and tab are blanks; any other character, a vertical tab included, belongs to a name
// or value.
bool IsBlank(char32_t c) { return c == ' ' || c == '\t'; }
bool IsBreak(char32_t c) { return c == '\r' || c == '\n'; }

// Folds ASCII letters only, so names that differ in a non-ASCII letter's case never match.
char32_t FoldCase(char32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// One line of the file: its characters run from Begin to End, its line
// break (if any) from End to Next.
struct Line {
    size_t Begin;
    size_t End;
    size_t Next;
};

template <typename Char>
class Text {
public:
    // Holds a view only: the units must outlive the Text, as the local u16string does in each
    // UTF-16 caller.
    explicit Text(std::basic_string_view<Char> units) : units_(units) {}

    size_t Size() const { return units_.size(); }
    // Going through the unsigned type keeps a byte such as 0xE9 at 0xE9 instead of sign-extending
    // it, which Narrow's below-0x100 test relies on.
    char32_t At(size_t i) const { return static_cast<char32_t>(static_cast<std::make_unsigned_t<Char>>(units_[i])); }

    Line LineAt(size_t begin) const
    {
        size_t end = begin;
        while (end < Size() && !IsBreak(At(end)))
            ++end;
        size_t next = end;
        // CRLF counts as one break of two units, and a lone CR or LF as one. For example, "a\r\nb"
        // gives {0, 1, 3}. A last line without a break has Next equal to End.
        if (next < Size())
            next += (At(next) == '\r' && next + 1 < Size() && At(next + 1) == '\n') ? 2u : 1u;
        return {begin, end, next};
    }

    size_t SkipBlanks(size_t i, size_t end) const
    {
        while (i < end && IsBlank(At(i)))
            ++i;
        return i;
    }

    size_t TrimBlanks(size_t begin, size_t end) const
    {
        while (end > begin && IsBlank(At(end - 1)))
            --end;
        return end;
    }

    // Returns end when c is absent; callers compare the result with end.
    size_t Find(char32_t c, size_t begin, size_t end) const
    {
        while (begin < end && At(begin) != c)
            ++begin;
        return begin;
    }

    // Whether the file's characters from begin to end, blanks around them
    // ignored, are the name, blanks around it ignored, in any letter case.
    bool NameIs(size_t begin, size_t end, std::string_view name) const
    {
        // Blanks are skipped first and trimming stops at the new begin, so an all-blank range
        // becomes empty.
        begin = SkipBlanks(begin, end);
        end = TrimBlanks(begin, end);
        // The requested name is trimmed the same way, so " Key " in the file matches "key" asked
        // for.
        name = TrimmedName(name);
        // A length mismatch fails early, which also keeps the loop below within both ranges.
        if (end - begin != name.size())
            return false;
        for (size_t i = 0; i < name.size(); ++i)
            if (FoldCase(At(begin + i)) != FoldCase(static_cast<unsigned char>(name[i])))
                return false;
        return true;
    }

private:
    std::basic_string_view<Char> units_;
};

// What one line is, as the reader sees it.
struct LineParts {
    LineKind Kind;
    size_t First;      // the first character that is not a blank
    size_t NameBegin;  // Section: inside the brackets; Key: up to the '=' or the end of the line
    size_t NameEnd;
    size_t Equals;  // Key: where the '=' stands, or the end of the line
};

template <typename Char>
LineParts Classify(const Text<Char>& text, const Line& line)
{
    const size_t first = text.SkipBlanks(line.Begin, line.End);
    if (first == line.End)
        return {LineKind::Blank, first, first, first, first};
    // A ';' counts only as the first non-blank character; later on a line it is ordinary text.
    if (text.At(first) == ';')
        return {LineKind::Comment, first, first, first, first};
    if (text.At(first) == '[') {
        const size_t close = text.Find(']', first + 1, line.End);
        // A '[' without any ']' falls through and the line becomes a key, so "[DATA" is a key
        // named "[DATA". The name ends at the first ']', so "[a]b]" names "a".
        if (close != line.End)
            return {LineKind::Section, first, first + 1, close, line.End};
    }
    // A key's name runs from its first non-blank character to the first '='; Equals equal to
    // line.End means the line has no '='.
    const size_t equals = text.Find('=', first, line.End);
    return {LineKind::Key, first, first, equals, equals};
}

// Where a key stands in a file, found in one pass over its lines.
struct Location {
    bool SectionFound = false;
    size_t InsertAt = 0;            // after the last key of the section, or after its header
    bool InsertNeedsBreak = false;  // that line has no line break of its own
    bool KeyFound = false;
    size_t KeyLine = 0;       // the key's line number, from 1
    bool HasValue = false;    // the key's line has an '='
    size_t ReplaceBegin = 0;  // the characters a new value replaces
    size_t ReplaceEnd = 0;
};

template <typename Char>
Location Locate(const Text<Char>& text, std::string_view section, std::string_view key)
{
    Location where;
    bool inSection = false;
    size_t number = 0;
    // Lines are numbered and skipped in one forward pass, so the work grows with the file's
    // length.
    for (size_t begin = 0; begin < text.Size();) {
        const Line line = text.LineAt(begin);
        // The position advances before the line is examined, so each continue and break below
        // leaves the loop consistent.
        begin = line.Next;
        // Blank and comment lines are counted too, so KeyLine is the line number an editor shows.
        ++number;
        const LineParts parts = Classify(text, line);
        if (parts.Kind == LineKind::Blank || parts.Kind == LineKind::Comment)
            continue;
        if (parts.Kind == LineKind::Section) {
            // Any header after the matching section ends the search, so only the first matching
            // section is looked at and a later one of the same name is never read.
            if (inSection)
                break;
            if (!where.SectionFound && text.NameIs(parts.NameBegin, parts.NameEnd, section)) {
                where.SectionFound = inSection = true;
                where.InsertAt = line.Next;
                where.InsertNeedsBreak = line.Next == line.End;
            }
            continue;
        }
        // Keys above the first header and in other sections are ignored.
        if (!inSection)
            continue;
        where.InsertAt = line.Next;
        where.InsertNeedsBreak = line.Next == line.End;
        if (text.NameIs(parts.NameBegin, parts.NameEnd, key)) {
            where.KeyFound = true;
            where.KeyLine = number;
            where.HasValue = parts.Equals != line.End;
            if (where.HasValue) {
                where.ReplaceBegin = text.SkipBlanks(parts.Equals + 1, line.End);
                where.ReplaceEnd = text.TrimBlanks(where.ReplaceBegin, line.End);
            } else {
                where.ReplaceBegin = where.ReplaceEnd = text.TrimBlanks(parts.First, line.End);
            }
            // The first matching key wins; later duplicates are never reached.
            break;
        }
    }
    return where;
}

// Characters from begin to end as 8-bit text; those outside one byte
// become '?', which is no digit.
template <typename Char>
std::string Narrow(const Text<Char>& text, size_t begin, size_t end, size_t limit = SIZE_MAX)
{
    std::string narrow;
    // The limit counts output characters, so IntegerText's cut applies to characters and not to
    // bytes of the original text.
    for (size_t i = begin; i < end && narrow.size() < limit; ++i)
        narrow += text.At(i) < 0x100 ? static_cast<char>(text.At(i)) : '?';
    return narrow;
}

// A value as Windows hands it to its integer reader: one pair of matching
// outer quotes removed, cut to IntegerValueLimit characters.
template <typename Char>
std::string IntegerText(const Text<Char>& text, size_t begin, size_t end)
{
    // Quotes are removed only when there are at least two characters and both ends hold the same
    // quote: "'5'" reads from 5, while "\"5'" and a lone quote stay as they are. Removal comes
    // before the cut, so the limit counts characters inside the quotes.
    if (end - begin >= 2 && (text.At(begin) == '"' || text.At(begin) == '\'') && text.At(end - 1) == text.At(begin)) {
        ++begin;
        --end;
    }
    return Narrow(text, begin, end, IntegerValueLimit);
}

template <typename Char>
IntReading ReadIntFrom(const Text<Char>& text, std::string_view section, std::string_view key, int32_t defaultValue)
{
    const Location where = Locate(text, section, key);
    if (!where.KeyFound || !where.HasValue)
        return {defaultValue, 0};
    const std::string value = IntegerText(text, where.ReplaceBegin, where.ReplaceEnd);
    if (value.empty())
        return {defaultValue, 0};
    // A value without digits reads as 0 but still reports the key's line.
    return {ParseInteger(value), where.KeyLine};
}

template <typename Char>
void VisitLines(const Text<Char>& text, const std::function<void(const LineInfo&)>& visit)
{
    size_t number = 0;
    for (size_t begin = 0; begin < text.Size();) {
        const Line line = text.LineAt(begin);
        begin = line.Next;
        const LineParts parts = Classify(text, line);
        // The fields follow LineInfo's order; Line spans the line's characters without its break.
        LineInfo info{++number, parts.Kind, {}, false, {}, {}, {0, line.End - line.Begin}, {}, {}};
        // Converts absolute unit offsets into offsets from the start of the line, as Columns
        // counts them.
        const auto columns = [&](size_t begin, size_t end) { return Columns{begin - line.Begin, end - line.Begin}; };
        if (parts.Kind == LineKind::Section || parts.Kind == LineKind::Key) {
            const size_t nameBegin = text.SkipBlanks(parts.NameBegin, parts.NameEnd);
            const size_t nameEnd = text.TrimBlanks(nameBegin, parts.NameEnd);
            info.Name = Narrow(text, nameBegin, nameEnd);
            info.NameAt = columns(nameBegin, nameEnd);
        }
        // A comment's text goes in Name, but NameAt stays at {0, 0}.
        if (parts.Kind == LineKind::Comment) {
            const size_t textBegin = text.SkipBlanks(parts.First + 1, line.End);
            info.Name = Narrow(text, textBegin, text.TrimBlanks(textBegin, line.End));
        }
        if (parts.Kind == LineKind::Key && parts.Equals != line.End) {
            info.HasEquals = true;
            const size_t valueBegin = text.SkipBlanks(parts.Equals + 1, line.End);
            const size_t valueEnd = text.TrimBlanks(valueBegin, line.End);
            info.Value = Narrow(text, valueBegin, valueEnd);
            info.ValueAt = columns(valueBegin, valueEnd);
            // The same text ReadIntFrom parses, so a checker sees exactly what a lookup reads.
            info.IntegerText = IntegerText(text, valueBegin, valueEnd);
        }
        visit(info);
    }
}

template <typename Char>
std::basic_string<Char> Widen(std::string_view narrow)
{
    std::basic_string<Char> wide;
    // Each byte becomes the unit of the same value from 0 to 255, the reverse of Narrow for
    // characters below 0x100.
    for (char c : narrow)
        wide += static_cast<Char>(static_cast<unsigned char>(c));
    return wide;
}

// The file's own line ending: that of its first line, CRLF if it has none.
template <typename Char>
std::string_view LineEnding(const Text<Char>& text)
{
    const Line line = text.LineAt(0);
    // For example, "a\nb\r\n" gives "\n". An empty file or a single line without a break gives
    // CRLF.
    if (line.Next - line.End == 2)
        return "\r\n";
    if (line.Next - line.End == 1)
        return text.At(line.End) == '\n' ? "\n" : "\r";
    return "\r\n";
}

template <typename Char>
std::basic_string<Char> Updated(std::basic_string_view<Char> units, std::string_view section, std::string_view key,
                                std::string_view value)
{
    const Text<Char> text(units);
    const Location where = Locate(text, section, key);
    const std::basic_string<Char> eol = Widen<Char>(LineEnding(text));
    // The key is trimmed, but the value is written as given.
    const std::basic_string<Char> entry = Widen<Char>(TrimmedName(key)) + Widen<Char>("=") + Widen<Char>(value);
    std::basic_string<Char> result;
    if (where.KeyFound) {
        result.append(units.substr(0, where.ReplaceBegin));
        if (!where.HasValue)
            result += static_cast<Char>('=');
        result.append(Widen<Char>(value));
        // The rest of the line, trailing blanks and break included, is kept unchanged.
        result.append(units.substr(where.ReplaceEnd));
    } else if (where.SectionFound) {
        result.append(units.substr(0, where.InsertAt));
        // When the section's last key or its header is the file's last line and has no break, one
        // is added first so the new entry starts its own line.
        if (where.InsertNeedsBreak)
            result.append(eol);
        result.append(entry + eol);
        result.append(units.substr(where.InsertAt));
    } else {
        result.append(units);
        // An empty file gets no leading break: writing into "" gives "[DATA]\r\nKey=1\r\n" for
        // that section, key and value.
        if (!units.empty() && !IsBreak(text.At(units.size() - 1)))
            result.append(eol);
        result.append(Widen<Char>("[") + Widen<Char>(TrimmedName(section)) + Widen<Char>("]") + eol + entry + eol);
    }
    return result;
}

// Where each line starts, and where the text ends, as a line one past the
// last.
template <typename Char>
std::vector<Line> LinesOf(const Text<Char>& text)
{
    std::vector<Line> lines;
    for (size_t begin = 0; begin < text.Size();) {
        lines.push_back(text.LineAt(begin));
        begin = lines.back().Next;
    }
    // The extra line sits at the file's end with Begin, End and Next all equal to Size, so an edit
    // at {0, 0} on it appends to the file.
    lines.push_back({text.Size(), text.Size(), text.Size()});
    return lines;
}

template <typename Char>
std::basic_string<Char> EditedUnits(std::basic_string_view<Char> units, const std::vector<Edit>& edits)
{
    const Text<Char> text(units);
    const std::vector<Line> lines = LinesOf(text);
    struct Change {
        size_t Begin;
        size_t End;
        std::basic_string<Char> Text;
        bool operator<(const Change& other) const
        {
            // Sorting by Begin, then End, then Text lets the later pass go left to right, and
            // std::unique then removes only exact duplicates.
            return std::tie(Begin, End, Text) < std::tie(other.Begin, other.End, other.Text);
        }
        bool operator==(const Change&) const = default;
    };
    std::vector<Change> changes;
    for (const Edit& edit : edits) {
        // Lines count from 1, and the extra end line is the last one an edit may name.
        if (edit.Line == 0 || edit.Line > lines.size())
            continue;
        const Line& line = lines[edit.Line - 1];
        // Last may not pass the line's End, so an edit never reaches into a line break; on the end
        // line only {0, 0} passes.
        if (edit.At.First > edit.At.Last || line.Begin + edit.At.Last > line.End)
            continue;
        changes.push_back({line.Begin + edit.At.First, line.Begin + edit.At.Last, Widen<Char>(edit.Text)});
    }
    std::sort(changes.begin(), changes.end());
    changes.erase(std::unique(changes.begin(), changes.end()), changes.end());
    std::basic_string<Char> result;
    size_t done = 0;
    for (const Change& change : changes) {
        // Of two changes starting at one place, the shorter sorts first: an insertion at {5, 5} is
        // made, and then a replacement of {5, 8}, because 5 is not below done.
        if (change.Begin < done)
            continue;  // overlaps a change made already
        result.append(units.substr(done, change.Begin - done));
        result.append(change.Text);
        done = change.End;
    }
    result.append(units.substr(done));
    return result;
}

}  // namespace

std::string Edited(std::string_view file, const std::vector<Edit>& edits)
{
    if (MarkOf(file) == ByteOrderMark::Utf16LittleEndian) {
        const std::string_view body = file.substr(Utf16LittleEndianMark.size());
        const std::u16string units = Utf16Units(body);
        // A UTF-16 body of 7 bytes holds 3 units; the seventh byte is copied after the edited
        // units. Edit columns count units here.
        return std::string(Utf16LittleEndianMark) + Utf16Bytes(EditedUnits<char16_t>(units, edits)) +
               std::string(body.substr(2 * units.size()));
    }
    // In any other file, columns count bytes, and a UTF-8 byte-order mark counts as part of the
    // first line.
    return EditedUnits<char>(file, edits);
}

std::string LineEndingOf(std::string_view file)
{
    if (MarkOf(file) == ByteOrderMark::Utf16LittleEndian) {
        const std::u16string units = Utf16Units(file.substr(Utf16LittleEndianMark.size()));
        return std::string(LineEnding(Text<char16_t>(units)));
    }
    return std::string(LineEnding(Text<char>(file)));
}

std::string_view TrimmedName(std::string_view name)
{
    while (!name.empty() && IsBlank(static_cast<unsigned char>(name.front())))
        name.remove_prefix(1);
    while (!name.empty() && IsBlank(static_cast<unsigned char>(name.back())))
        name.remove_suffix(1);
    return name;
}

namespace {

// No base used here exceeds 16, so the digit >= base test in ReadInteger always stops at this
// value.
constexpr uint32_t NoDigit = 36;  // above the value of any letter or digit

uint32_t DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint32_t>(c - '0');
    // Letter digits ignore case, so "0xFF" and "0xff" read alike, but the prefix itself must be
    // lower case.
    if (c >= 'a' && c <= 'z')
        return static_cast<uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'Z')
        return static_cast<uint32_t>(c - 'A' + 10);
    return NoDigit;
}

// The base a lower-case prefix at i names ("0x", "0o", "0b"), stepping over
// it; 10 without one.
uint32_t TakeBase(std::string_view text, size_t& i)
{
    // A prefix needs a '0' with a character after it; "0" alone stays base 10.
    if (i + 1 >= text.size() || text[i] != '0')
        return 10;
    const char prefix = text[i + 1];
    // "0X1A" stays base 10, reads the 0 and stops at 'X', giving 0.
    const uint32_t base = prefix == 'x' ? 16 : prefix == 'o' ? 8 : prefix == 'b' ? 2 : 10;
    if (base != 10)
        i += 2;
    return base;
}

}  // namespace

IntegerReading ReadInteger(std::string_view text)
{
    size_t i = 0;
    // Every byte up to ' ' is skipped, control characters included; bytes from 0x80 up count as
    // text because of the unsigned cast.
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ')
        ++i;
    bool negative = false;
    // The sign comes before the prefix, so "-0x10" reads -16, while "+-5" stops at the second sign
    // and reads 0 without digits.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const uint32_t base = TakeBase(text, i);
    constexpr uint64_t Beyond = uint64_t{1} << 32;   // any magnitude from here on is out of range
    // A recognized prefix already holds the digit 0, so "0x" alone reads 0 with HasDigits true and
    // End after the prefix.
    IntegerReading reading{0, base != 10, true, i};  // a prefix starts with the digit 0
    uint32_t total = 0;
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const uint32_t digit = DigitValue(text[i]);
        if (digit >= base)
            break;
        reading.HasDigits = true;
        // Unsigned arithmetic makes the total wrap modulo 2^32.
        total = total * base + digit;
        // The magnitude saturates at 2^32, which is out of range for either sign and keeps the
        // product within 64 bits.
        magnitude = std::min(magnitude * base + digit, Beyond);
    }
    reading.End = i;
    // Negation happens in unsigned arithmetic: "-1" and "4294967295" both give -1, the second with
    // InRange false.
    reading.Value = static_cast<int32_t>(negative ? 0u - total : total);
    // A negative number may reach 2^31, so "-2147483648" is in range, while "2147483648" is not
    // and reads as INT32_MIN.
    reading.InRange = magnitude <= (negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1);
    return reading;
}

int32_t ParseInteger(std::string_view text) { return ReadInteger(text).Value; }

IntReading ReadIntAt(std::string_view file, std::string_view section, std::string_view key, int32_t defaultValue)
{
    if (MarkOf(file) == ByteOrderMark::Utf16LittleEndian) {
        // Utf16Units drops an odd last byte, so such a byte takes no part in the lookup.
        const std::u16string units = Utf16Units(file.substr(Utf16LittleEndianMark.size()));
        return ReadIntFrom(Text<char16_t>(units), section, key, defaultValue);
    }
    return ReadIntFrom(Text<char>(file), section, key, defaultValue);
}

int32_t ReadInt(std::string_view file, std::string_view section, std::string_view key, int32_t defaultValue)
{
    return ReadIntAt(file, section, key, defaultValue).Value;
}

void ForEachLine(std::string_view file, const std::function<void(const LineInfo&)>& visit)
{
    if (MarkOf(file) == ByteOrderMark::Utf16LittleEndian) {
        const std::u16string units = Utf16Units(file.substr(Utf16LittleEndianMark.size()));
        VisitLines(Text<char16_t>(units), visit);
    } else {
        VisitLines(Text<char>(file), visit);
    }
}

std::string WriteString(std::string_view file, std::string_view section, std::string_view key, std::string_view value)
{
    if (MarkOf(file) == ByteOrderMark::Utf16LittleEndian) {
        const std::string_view body = file.substr(Utf16LittleEndianMark.size());
        const std::u16string units = Utf16Units(body);
        // As in Edited, the bytes after the last whole unit are kept at the end.
        return std::string(Utf16LittleEndianMark) + Utf16Bytes(Updated<char16_t>(units, section, key, value)) +
               std::string(body.substr(2 * units.size()));
    }
    return Updated<char>(file, section, key, value);
}

}  // namespace profile
