/*
 * Reads a file whole through the platform layer and turns paths into UTF-8 text and back by
 * copying their bytes unchanged.
 */
#include "input_file.h"

#include <cstdint>

#include "files.h"

namespace fs = std::filesystem;

InputFile ReadInputFile(const fs::path& path)
{
    platform::WholeFile file = platform::ReadWholeFile(path, UINT64_MAX);
    return {std::move(file.Bytes), std::move(file.Problem)};
}

std::string Utf8Path(const fs::path& path)
{
    // The char8_t bytes are reinterpreted as char, so no conversion between encodings happens.
    const std::u8string text = path.u8string();
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

fs::path PathFromUtf8(const std::string& text)
{
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}
