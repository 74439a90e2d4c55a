#include "console.h"

#include <iostream>
#include <streambuf>

#include <windows.h>

#include <shellapi.h>

#include "wide_text_windows.h"

namespace platform {
namespace {

// A stream buffer that writes UTF-8 text to a console as wide characters,
// whole characters at a time: a character cut by a flush waits for the rest.
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) { setp(buffer_, buffer_ + sizeof buffer_); }

protected:
    int_type overflow(int_type c) override
    {
        if (sync() != 0)
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override
    {
        const auto count = static_cast<size_t>(pptr() - pbase());
        // The bytes of a character the buffer ends inside stay for later.
        size_t whole = count;
        size_t back = 0;
        while (back < 3 && back < whole && (static_cast<unsigned char>(pbase()[whole - 1 - back]) & 0xC0) == 0x80)
            ++back;
        if (back < whole) {
            const auto lead = static_cast<unsigned char>(pbase()[whole - 1 - back]);
            const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (length > back + 1)
                whole -= back + 1;
        }
        const std::wstring text = Utf16From(std::string(pbase(), whole).c_str());
        DWORD written = 0;
        if (!text.empty() && !WriteConsoleW(console_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
            return -1;
        const std::string rest(pbase() + whole, count - whole);
        setp(buffer_, buffer_ + sizeof buffer_);
        for (const char c : rest)
            sputc(c);
        return 0;
    }

private:
    static constexpr size_t BufferSize = 4096;
    HANDLE console_;
    char buffer_[BufferSize];
};

// The console behind a standard handle, or nothing for a pipe or a file.
HANDLE ConsoleOf(DWORD which)
{
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

}  // namespace

// A command prompt is a second program in the window; a program started
// from Explorer is alone in the window made for it.
bool OwnsItsConsoleWindow()
{
    DWORD processes[2] = {};
    return GetConsoleProcessList(processes, 2) == 1;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return {argv, argv + argc};
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        arguments.push_back(Utf8From(wide[i], wcslen(wide[i])));
    LocalFree(wide);
    return arguments;
}

void ShowUtf8OnConsole()
{
    if (HANDLE console = ConsoleOf(STD_OUTPUT_HANDLE)) {
        static ConsoleBuffer output(console);
        std::cout.rdbuf(&output);
    }
    if (HANDLE console = ConsoleOf(STD_ERROR_HANDLE)) {
        static ConsoleBuffer errors(console);
        std::cerr.rdbuf(&errors);
    }
}

size_t ConsoleWidth()
{
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    HANDLE console = ConsoleOf(STD_OUTPUT_HANDLE);
    if (console == nullptr || !GetConsoleScreenBufferInfo(console, &screen))
        return FallbackConsoleWidth;
    const int visible = screen.srWindow.Right - screen.srWindow.Left + 1;
    return visible > 0 ? static_cast<size_t>(visible) : FallbackConsoleWidth;
}

}  // namespace platform
