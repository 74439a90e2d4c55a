#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// Names as authors type them, in settings and scenario files: compared
// without regard to ASCII letter case, and, for one that matches none, the
// name the author probably meant.
namespace profile {

bool SameName(std::string_view a, std::string_view b);

// Whether a name ends in the tail, compared as SameName compares: a file's
// extension, as Windows matches it.
bool NameEndsWith(std::string_view name, std::string_view tail);

// Whether a typed name is a likely misspelling of the name: a few letters
// added, left out or changed.
bool IsNear(std::string_view typed, std::string_view name);

// The index of the nearest name the typed one is near; nothing when it is
// near none.
std::optional<size_t> NearestName(std::string_view typed, const std::vector<std::string_view>& names);

}  // namespace profile
