#include "window_lines.h"

#include <iostream>

namespace {

// The fewest blanks between two columns of a table, as the report lays out
// its values; a single blank is between words.
constexpr size_t ColumnGap = 2;

// The characters of UTF-8 text: its bytes but for those that go on a
// character begun before them.
size_t CharactersOf(const std::string& text)
{
    size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0U) == 0x80U ? 0U : 1U;
    return count;
}

WindowLines* OutputLines = nullptr;

}  // namespace

WindowLines::WindowLines(std::streambuf* below, size_t width, std::shared_ptr<Cursor> cursor)
    : below_(below), width_(width > 1 ? width - 1 : 1), cursor_(std::move(cursor))
{
}

WindowLines::int_type WindowLines::overflow(int_type c)
{
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        Put(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

std::streamsize WindowLines::xsputn(const char* text, std::streamsize count)
{
    for (std::streamsize i = 0; i < count; ++i)
        Put(text[i]);
    return count;
}

int WindowLines::sync()
{
    // A word shown in part is not broken from its rest, which follows.
    const bool inWord = !word_.empty();
    PutWord();
    glued_ = inWord;
    Emit(blanks_);
    if (cursor_->Column == 0)
        indent_ = blanks_;
    cursor_->Column += CharactersOf(blanks_);
    blanks_.clear();
    return below_->pubsync();
}

void WindowLines::Put(char c)
{
    if (c == '\n') {
        PutWord();
        glued_ = false;
        blanks_.clear();
        indent_.clear();
        Emit("\n");
        cursor_->Column = 0;
    } else if (c == ' ' || c == '\t') {
        PutWord();
        glued_ = false;
        blanks_ += c;
    } else {
        word_ += c;
    }
}

void WindowLines::PutWord()
{
    if (word_.empty())
        return;
    const size_t length = CharactersOf(word_);
    if (cursor_->Column == 0) {
        // The line's own indent, which its continuations keep, unless it
        // leaves too little room for words.
        indent_ = blanks_;
        if (CharactersOf(indent_) * 2 > width_)
            indent_.clear();
    }
    const size_t blanks = CharactersOf(blanks_);
    if (!glued_ && cursor_->Column > 0 && cursor_->Column + blanks + length > width_) {
        Emit("\n" + indent_);
        cursor_->Column = CharactersOf(indent_);
    } else {
        Emit(blanks_);
        cursor_->Column += blanks;
        // A column the line's words stand in (a table's, after a run of
        // blanks): its continuations stand in it too, where it leaves room.
        if (cursor_->Column > blanks && blanks >= ColumnGap && cursor_->Column * 2 <= width_)
            indent_.assign(cursor_->Column, ' ');
    }
    blanks_.clear();
    Emit(word_);
    cursor_->Column += length;
    word_.clear();
}

void WindowLines::Emit(const std::string& text)
{
    if (!text.empty())
        below_->sputn(text.data(), static_cast<std::streamsize>(text.size()));
}

WindowLines& WrapWindowLines(size_t width)
{
    const auto cursor = std::make_shared<WindowLines::Cursor>();
    static WindowLines output(std::cout.rdbuf(), width, cursor);
    static WindowLines errors(std::cerr.rdbuf(), width, cursor);
    std::cout.rdbuf(&output);
    std::cerr.rdbuf(&errors);
    OutputLines = &output;
    return output;
}

bool ReadAnswerLine(std::string& answer)
{
    const bool read = static_cast<bool>(std::getline(std::cin, answer));
    if (OutputLines != nullptr)
        OutputLines->LineEndedByInput();
    return read;
}
