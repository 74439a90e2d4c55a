#include "profile.h"

#include <windows.h>

#include "wide_text_windows.h"

// The wide-character profile functions, so that a path with characters
// outside the ANSI code page names the right file. A file they create is
// still ANSI text.
namespace platform {

// Wine answers in place of Windows where its own ntdll says so.
const char* ProfileFunctionsSystem()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr ? "Wine" : "Windows";
}

int32_t ReadProfileInteger(const char* section, const char* key, int32_t defaultValue, const char* path)
{
    return static_cast<int32_t>(GetPrivateProfileIntW(Utf16From(section).c_str(), Utf16From(key).c_str(), defaultValue,
                                                      Utf16From(path).c_str()));
}

bool WriteProfileText(const char* section, const char* key, const char* text, const char* path)
{
    return WritePrivateProfileStringW(Utf16From(section).c_str(), Utf16From(key).c_str(), Utf16From(text).c_str(),
                                      Utf16From(path).c_str()) != FALSE;
}

// Attributes, not a search: a search pattern would take '?' and '*' as
// wildcards. A directory counts as an entry too.
bool EntryExists(const char* path) { return GetFileAttributesW(Utf16From(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace platform
