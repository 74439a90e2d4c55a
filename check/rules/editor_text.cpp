/*
 * Maps a settings file's bytes (UTF-8, or UTF-16LE after its mark) to the editor's text, where
 * each line break is one character and positions are counted in UTF-16 units, and maps an edited
 * text back to the file's bytes. The constructor splits the file into lines once, storing each
 * line's character range and its starting offset; Utf8, Offset and LineEnd all read that table.
 * Edited lines up the decoded original lines with the edited ones, so lines left alone keep their
 * exact bytes and breaks and only the others are encoded anew. bytes_ is a view, so the caller's
 * buffer must outlive the object.
 */
#include "editor_text.h"

#include <algorithm>
#include <cstdint>

#include "text_encoding.h"

namespace {

// Stands for any byte run that is not UTF-8, and for a lone surrogate in a UTF-16 file.
constexpr char32_t Replacement = 0xFFFD;
constexpr char32_t LastOneUnit = 0xFFFF;  // above it, a character takes two UTF-16 units
// The most pairs of lines Edited compares between the first and the last
// line an edit changed: beyond it, the lines between are written anew.
constexpr size_t MostLinesCompared = size_t{1} << 22;

// Writes one code point as 1 to 4 bytes; for example, U+00E9 becomes C3 A9.
void AppendUtf8(std::string& text, char32_t c)
{
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The character of UTF-8 at i, and how many bytes it takes; U+FFFD and one
// byte where the bytes there are no UTF-8.
char32_t DecodeAt(std::string_view bytes, size_t i, size_t& size)
{
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    const unsigned char first = byte(i);
    size = 1;
    if (first < 0x80)
        return first;
    // Lead bytes C2 to DF start two bytes, E0 and up three, F0 to F4 four; a lone continuation
    // byte, C0 or C1 gets 0 and so becomes U+FFFD.
    const size_t length = first >= 0xF0 && first < 0xF5 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 && first < 0xE0 ? 2 : 0;
    if (length == 0 || i + length > bytes.size())
        return Replacement;
    // Keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four; for
    // C3 A9, 0x03 then (0x03 << 6) | 0x29 = 0xE9.
    char32_t c = first & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return Replacement;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // Rejects overlong forms, values past U+10FFFF and encoded surrogates, so each character has
    // exactly one accepted spelling.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return Replacement;
    size = length;
    return c;
}

// Appends characters to bytes as a file holds them: as UTF-16LE units, or
// as UTF-8.
void AppendEncoded(std::string& bytes, std::u32string_view characters, bool utf16)
{
    const auto unit = [&](char32_t u) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    };
    for (const char32_t c : characters) {
        if (!utf16) {
            AppendUtf8(bytes, c);
        } else if (c > LastOneUnit) {
            // For example, U+1F600 gives 0xF600 after the subtraction, so its units are D83D and
            // DE00.
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
}

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

EditorText::EditorText(std::string_view bytes) : bytes_(bytes)
{
    utf16_ = profile::MarkOf(bytes) == profile::ByteOrderMark::Utf16LittleEndian;
    if (utf16_)
        units_ = profile::Utf16Units(bytes.substr(profile::Utf16LittleEndianMark.size()));
    const size_t count = Count();
    size_t begin = 0;
    for (size_t i = 0; i < count;) {
        const char32_t c = At(i);
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines_.push_back({begin, i, 0});
        // A CR directly followed by LF is one break, so "ab\r\ncd" yields the lines {0,2} and
        // {4,6}.
        i += c == '\r' && i + 1 < count && At(i + 1) == '\n' ? 2U : 1U;
        begin = i;
    }
    lines_.push_back({begin, count, 0});
    // Each line's offset: those before it and their line breaks.
    size_t offset = 0;
    for (Line& line : lines_) {
        line.Offset = offset;
        // Adds one for the break, which the editor holds as one character: for "ab\r\ncd" the
        // offsets are 0 and 3.
        offset += Units(line.Begin, line.End) + 1;
    }
    // The last line has no break after it, so the one added for it is taken back; the example
    // gives a length of 5.
    length_ = offset - 1;
}

char32_t EditorText::At(size_t i) const { return utf16_ ? units_[i] : static_cast<unsigned char>(bytes_[i]); }

size_t EditorText::Count() const { return utf16_ ? units_.size() : bytes_.size(); }

size_t EditorText::Units(size_t begin, size_t end) const
{
    if (utf16_)
        return end - begin;  // as they stand: a pair of surrogates is two units, a lone one is shown as one
    size_t units = 0;
    for (size_t i = begin; i < end;) {
        if (static_cast<unsigned char>(bytes_[i]) < 0x80) {
            ++units;
            ++i;
            continue;
        }
        size_t size = 1;
        // A four-byte character needs a surrogate pair in UTF-16, so it counts as two units; a
        // byte that is not UTF-8 counts as one, like its U+FFFD.
        units += DecodeAt(bytes_, i, size) > LastOneUnit ? 2U : 1U;
        i += size;
    }
    return units;
}

std::string EditorText::LineUtf8(size_t line) const
{
    std::string text;
    for (size_t i = lines_[line].Begin; i < lines_[line].End;) {
        size_t size = 1;
        char32_t c = At(i);
        // Joins a surrogate pair back into one code point so that the UTF-8 output is valid.
        if (utf16_ && IsHighSurrogate(c) && i + 1 < lines_[line].End && IsLowSurrogate(At(i + 1))) {
            c = 0x10000 + ((c - 0xD800) << 10) + (At(i + 1) - 0xDC00);
            size = 2;
        } else if (utf16_ && (IsHighSurrogate(c) || IsLowSurrogate(c))) {
            c = Replacement;
        } else if (!utf16_) {
            c = DecodeAt(bytes_, i, size);
        }
        AppendUtf8(text, c);
        i += size;
    }
    return text;
}

std::string EditorText::Utf8() const
{
    std::string text;
    text.reserve(bytes_.size());
    for (size_t line = 0; line < lines_.size(); ++line) {
        if (line > 0)
            text += '\n';
        text += LineUtf8(line);
    }
    return text;
}

size_t EditorText::ByteOf(size_t i) const { return utf16_ ? profile::Utf16LittleEndianMark.size() + 2 * i : i; }

std::u32string EditorText::LineBreak() const
{
    size_t crlf = 0;
    size_t lf = 0;
    size_t cr = 0;
    for (size_t line = 0; line + 1 < lines_.size(); ++line) {
        // Only CRLF is merged into one break, so a two-character gap always means CRLF.
        const size_t breakSize = lines_[line + 1].Begin - lines_[line].End;
        (breakSize == 2 ? crlf : At(lines_[line].End) == '\n' ? lf : cr) += 1;
    }
    // Ties go to CRLF, then LF; a file with no break at all gets CRLF.
    return crlf >= lf && crlf >= cr ? U"\r\n" : lf >= cr ? U"\n" : U"\r";
}

namespace {

constexpr size_t NoLine = SIZE_MAX;

// Each edited line's line of the original where the edits left it, or
// NoLine: those alike at the start and the end, and between them the
// longest run in common, where the two are short enough to compare line by
// line (MostLinesCompared).
std::vector<size_t> Aligned(const std::vector<std::string>& original, const std::vector<std::string_view>& edited)
{
    const size_t count = original.size();
    std::vector<size_t> from(edited.size(), NoLine);
    size_t same = 0;
    // Lines that match at the start keep their place without going through the table.
    while (same < count && same < edited.size() && original[same] == edited[same]) {
        from[same] = same;
        ++same;
    }
    size_t sameAtEnd = 0;
    // The bounds stop the match at the end from reaching into the lines already matched at the
    // start.
    while (sameAtEnd < count - same && sameAtEnd < edited.size() - same &&
           original[count - 1 - sameAtEnd] == edited[edited.size() - 1 - sameAtEnd]) {
        from[edited.size() - 1 - sameAtEnd] = count - 1 - sameAtEnd;
        ++sameAtEnd;
    }
    const size_t rows = count - same - sameAtEnd;
    const size_t columns = edited.size() - same - sameAtEnd;
    // Past the limit the table would need more than about four million entries, so the lines in
    // between stay NoLine and are written anew.
    if (rows == 0 || columns == 0 || rows * columns > MostLinesCompared)
        return from;
    // common[r][c]: the longest run in common of the original's lines from
    // same + r and the edited ones from same + c.
    std::vector<size_t> common((rows + 1) * (columns + 1), 0);
    const auto at = [&](size_t r, size_t c) -> size_t& { return common[r * (columns + 1) + c]; };
    // Filled from the bottom-right corner, so each entry reads the ones below and to the right,
    // which are already set.
    for (size_t r = rows; r-- > 0;)
        for (size_t c = columns; c-- > 0;)
            at(r, c) =
                original[same + r] == edited[same + c] ? at(r + 1, c + 1) + 1 : std::max(at(r + 1, c), at(r, c + 1));
    for (size_t r = 0, c = 0; r < rows && c < columns;) {
        if (original[same + r] == edited[same + c]) {
            from[same + c] = same + r;
            ++r;
            ++c;
        } else if (at(r + 1, c) >= at(r, c + 1)) {
            ++r;
        } else {
            ++c;
        }
    }
    return from;
}

// A text's lines, between its "\n".
std::vector<std::string_view> LinesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (size_t begin = 0;;) {
        // "a\n" gives "a" and an empty last line, which Edited uses to end the file with a break.
        const size_t end = text.find('\n', begin);
        lines.push_back(text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
        if (end == std::string_view::npos)
            return lines;
        begin = end + 1;
    }
}

std::u32string Decoded(std::string_view utf8)
{
    std::u32string characters;
    for (size_t i = 0; i < utf8.size();) {
        size_t size = 1;
        characters += DecodeAt(utf8, i, size);
        i += size;
    }
    return characters;
}

}  // namespace

std::string EditorText::Edited(std::string_view text) const
{
    const std::vector<std::string_view> edited = LinesOf(text);
    const size_t count = lines_.size();
    std::vector<std::string> original;
    original.reserve(count);
    // The comparison is made on the same decoded UTF-8 that Utf8 sends to the page, so a line the
    // page did not change compares equal.
    for (size_t line = 0; line < count; ++line)
        original.push_back(LineUtf8(line));
    const std::vector<size_t> from = Aligned(original, edited);
    const std::u32string lineBreak = LineBreak();
    // Copies the UTF-16 byte-order mark; for UTF-8 nothing is copied, because ByteOf(0) is 0.
    std::string bytes(bytes_.substr(0, ByteOf(0)));
    const auto keptBytes = [&](size_t begin, size_t end) {
        bytes += bytes_.substr(ByteOf(begin), ByteOf(end) - ByteOf(begin));
    };
    for (size_t line = 0; line < edited.size(); ++line) {
        const bool last = line + 1 == edited.size();
        const size_t kept = from[line];
        if (kept == NoLine)
            AppendEncoded(bytes, Decoded(edited[line]), utf16_);
        else
            keptBytes(lines_[kept].Begin, lines_[kept].End);
        // No break is written after the last edited line, so the file ends exactly as the text
        // does.
        if (last)
            continue;
        // A kept line that had a break of its own keeps its exact CR, LF or CRLF; a new line, or
        // the original last line, gets the file's most common break.
        if (kept != NoLine && kept + 1 < count)
            keptBytes(lines_[kept].End, lines_[kept + 1].Begin);  // the line's own line break
        else
            AppendEncoded(bytes, lineBreak, utf16_);
    }
    return bytes;
}

size_t EditorText::Offset(size_t line, size_t column) const
{
    if (line == 0 || line > lines_.size())
        return length_;
    const Line& at = lines_[line - 1];
    // The column counts the file's characters (bytes or units) from the line's start and is
    // clamped to the line's end.
    const size_t end = std::min(at.End, at.Begin + column);
    // A column inside a character stands where the character does.
    size_t begin = at.Begin;
    size_t units = 0;
    while (begin < end) {
        size_t size = 1;
        if (!utf16_ && static_cast<unsigned char>(bytes_[begin]) >= 0x80)
            units += DecodeAt(bytes_, begin, size) > LastOneUnit ? 2U : 1U;
        else
            ++units;
        // For a column inside a multi-byte character, the unit just added is taken back; for
        // example, column 1 inside the two bytes of U+00E9 gives the character's own offset.
        if (begin + size > end && size > 1) {
            units -= 1;
            break;
        }
        begin += size;
    }
    return at.Offset + units;
}

size_t EditorText::LineEnd(size_t line) const
{
    if (line == 0 || line > lines_.size())
        return length_;
    const Line& at = lines_[line - 1];
    return at.Offset + Units(at.Begin, at.End);
}
