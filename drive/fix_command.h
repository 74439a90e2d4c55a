#pragma once

#include <functional>
#include <optional>
#include <string>

#include "host_time.h"

// veltrand-drive --check PATH --fix, for vehicle authors: makes every change
// the check of PATH is sure of, in the author's own files. A settings file is
// written whole beside the old one and then moved over it, after its old
// bytes are kept beside it under a name the plug-in never reads; just before
// the move the file is read again, and if it changed since the check read
// it, nothing is written. Renames are made only to names that are free.
// Prints each change as PATH:LINE: fixed: WHAT, then the check of PATH as it
// now stands. Answers that check's exit status, or ExitCannotRun where a
// change could not be made, which leaves that file as it was and says why.
// beforeReplace, where given, runs just before a file is read again to be
// replaced (for the tests, which change the file there).
int RunFix(const std::string& path, TimeUnit unit, const std::optional<std::string>& simulator,
           const std::function<void(const std::string& path)>& beforeReplace = {});
