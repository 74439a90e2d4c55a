#pragma once

#include <ostream>
#include <string>

#include "host_time.h"
#include "settings_check.h"

// A check as the author reads it: each value in key order with where it
// comes from and what it means, every finding as PATH:LINE: warning: TEXT,
// and the verdict as the last line.
void WriteCheckReport(const SettingsCheck& check, TimeUnit unit, std::ostream& out);

// One finding, as editors jump to it: "PATH:LINE: warning: TEXT" (no LINE
// for the file as a whole).
std::string FindingLine(const Finding& finding);
