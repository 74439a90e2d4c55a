#pragma once

#include <ostream>
#include <string>

#include "host_time.h"
#include "settings_check.h"
#include "vehicle_folder.h"

// The one writer of a check's report, as the program prints it and the page
// shows it: for a folder, the plug-in found and what else is there; for each
// plug-in, the settings files it reads, each value in key order with where it
// comes from and what it means, every finding as PATH:LINE: warning: TEXT,
// and the verdict as the last line.
void WriteReport(const FolderCheck& check, TimeUnit unit, std::ostream& out);

// The values, the findings and the verdict of one settings check.
void WriteCheckReport(const SettingsCheck& check, TimeUnit unit, std::ostream& out);

// One finding, as editors jump to it: "PATH:LINE: warning: TEXT" (no LINE
// for the file as a whole).
std::string FindingLine(const Finding& finding);
