#pragma once

#include <string>

// Conversions between the UTF-8 texts the rest of the module uses and the
// UTF-16 texts of the Windows wide-character functions.
namespace platform {

std::wstring Utf16From(const char* utf8);
std::string Utf8From(const wchar_t* utf16, size_t length);

}  // namespace platform
