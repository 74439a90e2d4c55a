#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host_time.h"
#include "settings_check.h"

// What a check means, in an author's words.

// A count in words: "1 problem", "2 notes".
std::string Counted(size_t count, std::string_view what);

// What a value means where it matters ("output off", the element an output
// writes to and what wins there, the settle delay in the given unit); empty
// where there is nothing to say.
std::string ValueMeaning(const SettingsCheck& check, size_t key, TimeUnit unit);

// The last line of a check, in words: no problems and what the panel will
// show where; or how many problems there are, with the way out of each that
// is no correction of a file's text (Finding::WayOut); or that the plug-in
// will show nothing, and why.
std::string Verdict(const SettingsCheck& check);
