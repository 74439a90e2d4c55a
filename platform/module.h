#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What the module's start-up needs to know of itself and to show. Texts are
// UTF-8 on every platform; only the platform's own code converts them.
namespace platform {

// The most characters of the module path the platform is asked for (UTF-16
// units on Windows, bytes elsewhere). A path that fills all of them may have
// been cut short.
constexpr size_t ModulePathLimit = 260;

// The full path of the module's own file. Empty when the platform cannot
// tell it, or when it fills ModulePathLimit characters.
std::string ModuleFileName(void* module);

// Shows text in a message box with the given owner, caption and style (0: a
// single OK button).
using MessageBoxFunction = void (*)(void* owner, const char* text, const char* caption, uint32_t style);

// The function that shows message boxes: the platform's own, or whatever a
// test puts here to watch the calls.
extern MessageBoxFunction ShowMessageBox;

}  // namespace platform
