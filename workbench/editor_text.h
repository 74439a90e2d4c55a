#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A settings file's bytes as the page's editor shows them: decoded (UTF-16LE
// after its byte-order mark, any other file as UTF-8, with each byte that is
// no UTF-8 as U+FFFD and a UTF-8 byte-order mark kept as the character it
// is), and with each line break as one character, as an editor holds it;
// and where a column of a line of the file stands in that text, counted as
// the page counts (in UTF-16 units).
class EditorText {
public:
    explicit EditorText(std::string_view bytes);

    // The text as UTF-8, for the page to take.
    const std::string& Utf8() const { return utf8_; }

    // Where a column of a line stands (line from 1; the column as the check
    // counts it); the end of the text for a place the file does not have.
    size_t Offset(size_t line, size_t column) const;
    // Where a line ends, before its line break.
    size_t LineEnd(size_t line) const;

private:
    std::string utf8_;
    // Of each line, the offset of each of its columns, and one past its last.
    std::vector<std::vector<size_t>> columns_;
    size_t length_ = 0;  // in UTF-16 units
};
