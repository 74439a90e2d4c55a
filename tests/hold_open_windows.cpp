// Holds a file open as another program may, reading it and sharing it for
// reading alone, while it runs a command; then lets it go and answers the
// command's exit status. The command meets the file held from its start to
// its end, with no waiting on either side.
//
//   hold_open FILE PROGRAM [ARGUMENT...]

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

int main()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count < 3) {
        std::fputs("usage: hold_open FILE PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    HANDLE file = CreateFileW(arguments[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "hold_open: cannot open the file (error %lu)\n", GetLastError());
        return 2;
    }
    std::wstring command;
    for (int argument = 2; argument < count; ++argument)
        command += std::wstring(argument > 2 ? L" \"" : L"\"") + arguments[argument] + L"\"";
    // The command writes where this program writes; the held file, not
    // inheritable, stays this program's alone.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "hold_open: cannot run the command (error %lu)\n", GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(file);
    LocalFree(arguments);
    return static_cast<int>(status);
}
