/*
 * Reads a whole file into a byte string, or answers a short reason it could not, and converts
 * paths to and from UTF-8 strings byte for byte.
 */
#include "input_file.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

InputFile ReadInputFile(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // A missing path also sets error, so it is tested first to answer its own words rather than
    // the system's message.
    if (status.type() == fs::file_type::not_found)
        return {std::nullopt, "no such file"};
    if (error)
        return {std::nullopt, error.message()};
    if (fs::is_directory(status))
        return {std::nullopt, "it is a folder, not a file"};
    if (!fs::is_regular_file(status))
        return {std::nullopt, "it is not a regular file"};
    // Binary mode keeps line ends as they are on the disk.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {std::nullopt, "it cannot be opened for reading"};
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (file.bad())
        return {std::nullopt, "it cannot be read"};
    return {bytes.str(), {}};
}

std::string Utf8Path(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

fs::path PathFromUtf8(const std::string& text)
{
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}
