#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Profile-file contents read and updated the way the Windows profile
// functions treat them, for platforms that have none. A file is a sequence of
// lines ending in LF, CRLF or CR:
//   [Section]      a section header; it ends at its first ']'
//   Key=Value      a key of the section above it
//   ; text         a comment (only where ';' is the first non-blank character)
// Section and key names match without regard to ASCII letter case or to the
// blanks and tabs around them, in the file and in the names asked for; the
// first matching section and, in it, the first matching key win. A file that
// starts with the UTF-16LE byte-order mark is read and written as UTF-16LE;
// any other file as single bytes, so that a UTF-8 byte-order mark is part of
// the first line, as Windows has it: "[DATA]" behind the mark is no section
// header. Any bytes are safe input, and the work is linear in the size of the
// file.
namespace profile {

// A name or value without the blanks and tabs around it, as the reader takes
// it.
std::string_view TrimmedName(std::string_view name);

// How many characters of a value an integer is read from; later ones are
// ignored, as the Windows profile functions read into a buffer of this size.
constexpr size_t IntegerValueLimit = 29;

// What the Windows integer lookup answers for this file content: the key's
// value read as an integer (see ParseInteger), or defaultValue when the
// section or the key is absent, or the key has no '=' or an empty value.
int32_t ReadInt(std::string_view file, std::string_view section, std::string_view key, int32_t defaultValue);

// The same answer, with the line it comes from.
struct IntReading {
    int32_t Value;
    size_t Line;  // from 1; 0 when the value is defaultValue because no line gives one
};
IntReading ReadIntAt(std::string_view file, std::string_view section, std::string_view key, int32_t defaultValue);

// A value text read as an integer: leading blanks and control characters
// skipped, an optional '+' or '-', an optional lower-case "0x", "0o" or "0b"
// prefix, then the digits of that base up to the first other character,
// wrapping modulo 2^32. A text with no digits reads as 0.
int32_t ParseInteger(std::string_view text);

// The same reading, with what a person checking the file would want to know.
struct IntegerReading {
    int32_t Value;
    bool HasDigits;  // false: the text reads as 0 for want of digits
    bool InRange;    // false: the number the text denotes lies outside -2^31 to 2^31-1, and Value is it wrapped
    size_t End;      // where the reading stopped: the first character after the number
};
IntegerReading ReadInteger(std::string_view text);

// What the reader makes of each line of a file, for checking it line by
// line exactly as the lookups above see it.
enum class LineKind {
    Blank,
    Comment,  // ';' first
    Section,  // '[' first, with a ']' after it
    Key,      // any other line, with or without '='
};

// Where a part of a line stands: its characters from First up to Last, in
// characters from the start of the line (UTF-16 units in a UTF-16LE file,
// bytes in any other).
struct Columns {
    size_t First = 0;
    size_t Last = 0;
};

struct LineInfo {
    size_t Number;  // from 1
    LineKind Kind;
    std::string Name;         // Section: between the brackets; Key: before the '=' (or the whole line); Comment: after
                              // the ';'; blanks around removed
    bool HasEquals;           // Key: the line has an '='
    std::string Value;        // Key: after the '=', blanks around removed
    std::string IntegerText;  // Key: what the integer reader reads the value from
    Columns Line;             // the whole line, without its line break
    Columns NameAt;           // where Name stands
    Columns ValueAt;          // Key: where Value stands
};

// Calls visit for every line of the file, in order. Characters outside one
// byte (in a UTF-16LE file) appear as '?'.
void ForEachLine(std::string_view file, const std::function<void(const LineInfo&)>& visit);

// A change to a file's text: the characters of a line from First up to Last
// (as Columns counts them) replaced with Text. A line one past the file's last
// line is the file's end.
struct Edit {
    size_t Line;  // from 1
    Columns At;
    std::string Text;  // single-byte characters; widened in a UTF-16LE file
};

// The file content with the edits made, each at the place it names in the
// file as given. Edits that overlap one made already, or name a place the
// file does not have, are left out; an edit given twice is made once. Every
// byte no edit names is kept.
std::string Edited(std::string_view file, const std::vector<Edit>& edits);

// The file's own line ending: that of its first line, CRLF if it has none.
std::string LineEndingOf(std::string_view file);

// The file content with the key set to value. An existing key keeps its line
// and gets the new value in place of the old; a new key goes on a line after
// the last key of its section; a new section goes at the end. New lines use
// the file's own line ending (CRLF in a file that has none yet), and every
// other line is kept byte for byte. Names are written without the blanks
// around them.
std::string WriteString(std::string_view file, std::string_view section, std::string_view key, std::string_view value);

}  // namespace profile
