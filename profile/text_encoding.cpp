/*
 * Sorts files by the byte-order mark they start with and converts between UTF-16LE bytes and
 * char16_t units. Utf8Text turns a file of any mark into text: UTF-16LE is transcoded to UTF-8, a
 * UTF-8 mark is dropped, and other files pass through unchanged.
 */
#include "text_encoding.h"

namespace profile {
namespace {

constexpr char32_t FirstHighSurrogate = 0xD800;
constexpr char32_t FirstLowSurrogate = 0xDC00;
constexpr char32_t PastLowSurrogates = 0xE000;
constexpr char32_t FirstSupplementary = 0x10000;

void AppendUtf8(std::string& text, char32_t c)
{
    // Each range gets the standard UTF-8 length: U+00E9 becomes C3 A9, and anything from 0x10000
    // becomes four bytes.
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | c >> 6);
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | c >> 12);
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | c >> 18);
        text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

ByteOrderMark MarkOf(std::string_view bytes)
{
    // The UTF-8 mark is tested first, then UTF-16LE before UTF-16BE.
    if (bytes.starts_with(Utf8Mark))
        return ByteOrderMark::Utf8;
    if (bytes.starts_with(Utf16LittleEndianMark))
        return ByteOrderMark::Utf16LittleEndian;
    if (bytes.starts_with(Utf16BigEndianMark))
        return ByteOrderMark::Utf16BigEndian;
    return ByteOrderMark::None;
}

std::u16string Utf16Units(std::string_view bytes)
{
    // Two bytes make one unit and an odd last byte is dropped, so 5 bytes give 2 units.
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return units;
}

std::string Utf16Bytes(std::u16string_view units)
{
    std::string bytes;
    bytes.reserve(2 * units.size());
    for (const char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::string Utf8Text(std::string_view bytes)
{
    switch (MarkOf(bytes)) {
    // Only the UTF-8 mark is stripped; files with no mark or with the big-endian mark come back as
    // their bytes.
    case ByteOrderMark::Utf8: return std::string(bytes.substr(Utf8Mark.size()));
    case ByteOrderMark::Utf16LittleEndian: break;
    case ByteOrderMark::None:
    case ByteOrderMark::Utf16BigEndian: return std::string(bytes);
    }
    const std::u16string units = Utf16Units(bytes.substr(Utf16LittleEndianMark.size()));
    std::string text;
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        // A high unit followed by a low unit forms one code point, taking both units; for example
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Any other unit is encoded as
        // it stands.
        if (c >= FirstHighSurrogate && c < FirstLowSurrogate && i + 1 < units.size() &&
            units[i + 1] >= FirstLowSurrogate && units[i + 1] < PastLowSurrogates) {
            c = FirstSupplementary + ((c - FirstHighSurrogate) << 10) + (units[++i] - FirstLowSurrogate);
        }
        AppendUtf8(text, c);
    }
    return text;
}

}  // namespace profile
