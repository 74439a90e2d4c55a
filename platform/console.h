#pragma once

// The console window a command-line program runs in, on systems that have
// one per program started from the desktop.
namespace platform {

// True when this program is the only one in its console window: it was
// started from the desktop, by a double-click or by a file dropped on it,
// and the window closes the moment it ends. False from a command prompt,
// and wherever there is no such window.
bool OwnsItsConsoleWindow();

}  // namespace platform
