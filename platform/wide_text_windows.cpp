/*
 * Converts between UTF-8 and UTF-16 with the Windows code-page calls, each used twice: first to
 * measure, then to fill. Both answer an empty string when measuring fails.
 */
#include "wide_text_windows.h"

#include <windows.h>

namespace platform {

std::wstring Utf16From(const char* utf8)
{
    // With -1 the count includes the terminating zero, so the string is one unit too long until it
    // is trimmed.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text.data(), length);
    text.pop_back();  // the terminating zero, which the string keeps anyway
    return text;
}

std::string Utf8From(const wchar_t* utf16, size_t length)
{
    if (length == 0)
        return {};
    const int units = static_cast<int>(length);
    const int size = WideCharToMultiByte(CP_UTF8, 0, utf16, units, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string text(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16, units, text.data(), size, nullptr, nullptr);
    return text;
}

}  // namespace platform
