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
// the page counts (in UTF-16 units), which the SARIF log counts too.
class EditorText {
public:
    // bytes: the file, which must outlive this.
    explicit EditorText(std::string_view bytes);

    // The text as UTF-8, for the page to take.
    std::string Utf8() const;

    // Where a column of a line stands (line from 1; the column as the check
    // counts it); the end of the text for a place the file does not have.
    size_t Offset(size_t line, size_t column) const;
    // Where a line ends, before its line break.
    size_t LineEnd(size_t line) const;

    // The file as the editor's text (UTF-8, lines broken by "\n") would be
    // saved: each line the edits left as it was keeps its bytes and its line
    // break whole; the lines the edits made are written in the file's
    // encoding, each with the line break most of the file's lines have (CRLF
    // where none has one yet), and the last line ends as the text does.
    std::string Edited(std::string_view text) const;

private:
    // A line of the file: its characters (bytes, or UTF-16 units) from Begin
    // to End, and where it starts in the editor's text.
    struct Line {
        size_t Begin;
        size_t End;
        size_t Offset;
    };

    char32_t At(size_t i) const;
    // A line's text as UTF-8, as Utf8 gives it.
    std::string LineUtf8(size_t line) const;
    // Where a character of the file stands in its bytes.
    size_t ByteOf(size_t i) const;
    size_t Count() const;
    // The line break most of the file's lines have: CRLF, LF or CR; CRLF
    // where none has one.
    std::u32string LineBreak() const;
    // How many UTF-16 units the file's characters from begin to end take.
    size_t Units(size_t begin, size_t end) const;

    std::string_view bytes_;  // the file, which the caller keeps
    bool utf16_ = false;
    std::u16string units_;  // a UTF-16LE file's units after its byte-order mark
    std::vector<Line> lines_;
    size_t length_ = 0;  // in UTF-16 units
};
