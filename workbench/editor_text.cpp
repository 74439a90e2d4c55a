/*
 * Decodes a settings file's bytes into the UTF-8 text the page's editor takes, and records where
 * each source column lands in that text, counted in UTF-16 units. The constructor walks the bytes,
 * or the UTF-16 units after the mark, once. It appends each decoded character to utf8_, advances
 * length_ by one or two units, and pushes an offset for every source unit onto the current line's
 * table. Offset and LineEnd afterwards only look offsets up in those tables.
 */
#include "editor_text.h"

#include <cstdint>

#include "text_encoding.h"

namespace {

constexpr char32_t Replacement = 0xFFFD;
constexpr char32_t LastOneUnit = 0xFFFF;  // above it, a character takes two UTF-16 units

void AppendUtf8(std::string& text, char32_t c)
{
    // For example, U+00E9 becomes 0xC3 0xA9.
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
    // The lead byte gives the length. 0xC0, 0xC1, 0xF5 and above, and stray continuation bytes all
    // get 0, so they decode as U+FFFD.
    const size_t length = first >= 0xF0 && first < 0xF5 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 && first < 0xE0 ? 2 : 0;
    if (length == 0 || i + length > bytes.size())
        return Replacement;
    // Keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    char32_t c = first & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return Replacement;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values above U+10FFFF, and
    // surrogates.
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return Replacement;
    // size is set only on success, so a bad sequence consumes one byte and decoding resumes at the
    // next.
    size = length;
    return c;
}

}  // namespace

EditorText::EditorText(std::string_view bytes)
{
    // Only the UTF-16LE mark switches decoding; a UTF-8 mark decodes as U+FEFF.
    const bool utf16 = profile::MarkOf(bytes) == profile::ByteOrderMark::Utf16LittleEndian;
    std::u16string units;
    if (utf16)
        units = profile::Utf16Units(bytes.substr(profile::Utf16LittleEndianMark.size()));
    const size_t count = utf16 ? units.size() : bytes.size();
    const auto at = [&](size_t i) -> char32_t { return utf16 ? units[i] : static_cast<unsigned char>(bytes[i]); };
    columns_.emplace_back();
    for (size_t i = 0; i < count;) {
        const char32_t c = at(i);
        if (c == '\r' || c == '\n') {
            columns_.back().push_back(length_);
            // CR LF is consumed as a pair yet counts as the single '\n' appended below.
            i += c == '\r' && i + 1 < count && at(i + 1) == '\n' ? 2 : 1;
            utf8_ += '\n';
            ++length_;
            columns_.emplace_back();
            continue;
        }
        size_t size = 1;
        char32_t shown = c;
        // A high surrogate followed by a low one forms one character: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (utf16 && c >= 0xD800 && c <= 0xDBFF && i + 1 < count && at(i + 1) >= 0xDC00 && at(i + 1) <= 0xDFFF) {
            shown = 0x10000 + ((c - 0xD800) << 10) + (at(i + 1) - 0xDC00);
            size = 2;
        } else if (utf16 && c >= 0xD800 && c <= 0xDFFF) {
            shown = Replacement;
        } else if (!utf16) {
            shown = DecodeAt(bytes, i, size);
        }
        // Each UTF-8 byte of a character maps to the character's start; each UTF-16 unit keeps its
        // own offset.
        for (size_t k = 0; k < size; ++k)
            columns_.back().push_back(length_ + (utf16 ? k : 0));
        AppendUtf8(utf8_, shown);
        length_ += shown > LastOneUnit ? 2 : 1;
        i += size;
    }
    // This closing entry means every line has at least one entry, so back() in Offset and LineEnd
    // is always valid.
    columns_.back().push_back(length_);
}

size_t EditorText::Offset(size_t line, size_t column) const
{
    if (line == 0 || line > columns_.size())
        return length_;
    const std::vector<size_t>& columns = columns_[line - 1];
    // A column past the line's end clamps to the line's end.
    return column < columns.size() ? columns[column] : columns.back();
}

size_t EditorText::LineEnd(size_t line) const
{
    if (line == 0 || line > columns_.size())
        return length_;
    return columns_[line - 1].back();
}
