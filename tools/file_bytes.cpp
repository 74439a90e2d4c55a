/*
 * Reads a file's bytes whole, and gives a path as UTF-8 bytes in a std::string.
 */
#include "file_bytes.h"

#include <fstream>
#include <sstream>

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string Utf8Path(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    // u8string holds char8_t, so its bytes are copied across as char.
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}
