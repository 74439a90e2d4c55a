#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "host_records.h"

// The value the player keeps in every panel and sound element between
// frames, to see which elements the module wrote. An element the module
// writes with exactly this value cannot be told from one it left alone, so
// it is chosen far from any number a panel shows.
constexpr int32_t UntouchedElement = INT32_MIN + 0x5EED;

// The panel elements the module wrote this frame (index, value, in index
// order) into written, each set back to UntouchedElement.
void CollectWritten(int32_t (&panel)[PanelElementCount], std::vector<std::pair<int32_t, int32_t>>& written);
