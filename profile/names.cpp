#include "names.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace profile {
namespace {

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Edit distance, letter case ignored.
size_t Distance(std::string_view a, std::string_view b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (Folded(a[i - 1]) == Folded(b[j - 1]) ? 0u : 1u)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Edits that still make a typed name one the author probably meant.
size_t NearnessLimit(std::string_view name) { return std::max<size_t>(2, name.size() / 4); }

}  // namespace

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Folded(x) == Folded(y); });
}

bool NameEndsWith(std::string_view name, std::string_view tail)
{
    return name.size() >= tail.size() && SameName(name.substr(name.size() - tail.size()), tail);
}

// A name far longer or shorter than the other is never near it: the edit
// distance, which takes time with both lengths, is not worked out at all.
bool IsNear(std::string_view typed, std::string_view name)
{
    const size_t longer = std::max(typed.size(), name.size());
    const size_t shorter = std::min(typed.size(), name.size());
    return longer - shorter <= NearnessLimit(name) && Distance(typed, name) <= NearnessLimit(name);
}

std::optional<size_t> NearestName(std::string_view typed, const std::vector<std::string_view>& names)
{
    std::optional<size_t> nearest;
    size_t nearestDistance = SIZE_MAX;
    for (size_t i = 0; i < names.size(); ++i)
        if (IsNear(typed, names[i])) {
            if (const size_t distance = Distance(typed, names[i]); distance < nearestDistance) {
                nearest = i;
                nearestDistance = distance;
            }
        }
    return nearest;
}

}  // namespace profile
