#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The console window a command-line program runs in, on systems that have
// one per program started from the desktop, and the text that goes between
// the program and it.
namespace platform {

// True when this program is the only one in its console window: it was
// started from the desktop, by a double-click or by a file dropped on it,
// and the window closes the moment it ends. False from a command prompt,
// and wherever there is no such window.
bool OwnsItsConsoleWindow();

// The program's arguments, the program's own name first, as UTF-8 whatever
// the system's code page: on Windows taken from the command line as typed or
// dropped, in any language; elsewhere as given.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Makes what the program writes to the standard output and error (UTF-8)
// show as it is on a console: on Windows, text bound for a console goes out
// as the console's own wide characters; a pipe or a file still gets UTF-8.
// Elsewhere a terminal takes UTF-8 as it is.
void ShowUtf8OnConsole();

// The width fallen back on where the console's cannot be told: the classic
// console's.
constexpr size_t FallbackConsoleWidth = 80;

// How many characters a line of the console window that the standard output
// shows in holds: on Windows the visible width of its screen buffer; on a
// terminal its columns, or else COLUMNS where set to a number; and
// FallbackConsoleWidth where the output goes to no console or the width
// cannot be told.
size_t ConsoleWidth();

}  // namespace platform
