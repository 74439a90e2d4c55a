/*
 * Supplies the Windows message box as ShowMessageBox's starting value, converting UTF-8 text and
 * caption to UTF-16 first.
 */
#include "module.h"

#include <windows.h>

#include "wide_text_windows.h"

namespace platform {
namespace {

void SystemMessageBox(void* owner, const char* text, const char* caption, uint32_t style)
{
    MessageBoxW(static_cast<HWND>(owner), Utf16From(text).c_str(), Utf16From(caption).c_str(), style);
}

}  // namespace

MessageBoxFunction ShowMessageBox = SystemMessageBox;

}  // namespace platform
