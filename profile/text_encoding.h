#pragma once

#include <string>
#include <string_view>

// The encodings a settings or scenario file may come in, told apart by the
// byte-order mark it starts with. Windows' profile functions know only the
// UTF-16 little-endian mark: a file that starts with it is read as UTF-16LE,
// any other as single bytes, so that a UTF-8 mark is part of the first line.
// Scenario files are read as UTF-8, with or without the mark, or UTF-16LE.
namespace profile {

enum class ByteOrderMark { None, Utf8, Utf16LittleEndian, Utf16BigEndian };

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view Utf16BigEndianMark = "\xFE\xFF";

// The mark the bytes start with.
ByteOrderMark MarkOf(std::string_view bytes);

// UTF-16LE bytes (without the mark) as 16-bit units; a last odd byte is not
// among them.
std::u16string Utf16Units(std::string_view bytes);

// 16-bit units as UTF-16LE bytes.
std::string Utf16Bytes(std::u16string_view units);

// A file's text as UTF-8: a UTF-8 mark dropped, UTF-16LE converted (a lone
// surrogate as it stands), any other bytes as they are.
std::string Utf8Text(std::string_view bytes);

}  // namespace profile
