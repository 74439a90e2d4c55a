#pragma once

#include <vector>

#include "settings_check.h"

// Checks one settings file line by line, as the profile reader walks it, and
// adds a finding for every likely mistake: keys before any section or in the
// wrong one, misspelt names, numbers cut short or out of range, and the like.
// systemDiffers: the system reads the file otherwise than Windows, and one
// warning of its own says so.
void CheckFileLines(const CheckedFile& file, std::vector<Finding>& findings, bool systemDiffers);
