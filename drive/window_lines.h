#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <streambuf>
#include <string>

// The lines of a console window that a person reads: the program's own
// window, opened for a file or folder dropped on it. Text written through a
// WindowLines goes on to the stream buffer beneath it with each line broken
// between words before it would reach the window's edge, so that no word is
// cut in two by the window. A line's continuations keep the line's own
// indent, or stand in the column of a table that the line's words follow
// (after two blanks or more, within the window's first half). A word longer
// than a whole line stands alone on its line, and a word written in pieces
// with a flush between them is never broken there. Only the window wraps:
// output that a program reads (a pipe, a file, a command prompt's window,
// where a tool may read PATH:LINE: lines) never goes through one.
class WindowLines : public std::streambuf {
public:
    // Where the window's cursor is, shared by every WindowLines of one
    // window (the standard output and error show in the same window).
    struct Cursor {
        size_t Column = 0;
    };

    // Writes to below, a window of width characters (a line is broken one
    // short of it, as a console moves to the next line by itself on
    // filling the last column).
    WindowLines(std::streambuf* below, size_t width, std::shared_ptr<Cursor> cursor);

    // The author's Enter, echoed by the console, has ended the line a prompt
    // stood on.
    void LineEndedByInput() const { cursor_->Column = 0; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    // Shows what waits, the blanks after a prompt too, as the author is
    // about to answer it.
    int sync() override;

private:
    void Put(char c);
    void PutWord();
    void Emit(const std::string& text);

    std::streambuf* below_;
    size_t width_;
    std::shared_ptr<Cursor> cursor_;
    std::string word_;    // the word being written, not shown yet
    std::string blanks_;  // the blanks before it
    std::string indent_;  // the blanks the current line began with
    bool glued_ = false;  // the word goes on one shown in part by a flush
};

// Puts the standard output and error of the program's own window through
// WindowLines of width. Answers the one for the standard output; reading an
// answer (ReadAnswerLine) tells it that the line has ended.
WindowLines& WrapWindowLines(size_t width);

// Reads a line the author typed, after a prompt; false at the end of the
// input. Where the window's lines are wrapped, they start again at its left
// edge.
bool ReadAnswerLine(std::string& answer);
