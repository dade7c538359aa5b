#include "Runtime/Logging/ConsolePrint.h"

#include <atomic>
#include <cstdio>

namespace ConsolePrintFile
{
std::atomic<ConsolePrintHook> s_Hook{nullptr};

// Captured on first use, so a print during static initialisation still finds a stream.
FILE* DefaultOutput()
{
    static FILE* const s_Output = stdout;
    return s_Output;
}

constexpr int kDefaultLineWidth = 1023;

bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}
} // namespace ConsolePrintFile

void SetConsolePrintHook(ConsolePrintHook hook)
{
    ConsolePrintFile::s_Hook.store(hook, std::memory_order_release);
}

ConsolePrintHook GetConsolePrintHook()
{
    return ConsolePrintFile::s_Hook.load(std::memory_order_acquire);
}

void PrintToConsole(LogType type, const char* format, va_list args)
{
    ConsolePrintHook hook = GetConsolePrintHook();
    if (hook != nullptr)
    {
        // The hook consumes its own copy: the arguments are needed again for standard output.
        va_list hookArgs;
        va_copy(hookArgs, args);
        bool printToOutput = hook(type, format, hookArgs);
        va_end(hookArgs);
        if (!printToOutput)
            return;
    }
    FILE* output = ConsolePrintFile::DefaultOutput();
    vfprintf(output, format, args);
    fflush(output);
}

void PrintConsoleTyped(LogType type, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintToConsole(type, format, args);
    va_end(args);
}

void PrintConsoleMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintToConsole(LogType::Debug, format, args);
    va_end(args);
}

void PrintConsoleLines(const char* text, int width)
{
    using namespace ConsolePrintFile;
    if (text == nullptr)
        return;
    // A width of 0 would cut empty pieces forever; every non-positive width means the default.
    if (width <= 0)
        width = kDefaultLineWidth;

    const char* p = text;
    while (IsLineBreak(*p))
        ++p;
    while (*p != '\0')
    {
        const char* end = p;
        while (*end != '\0' && !IsLineBreak(*end) && end - p < width)
            ++end;
        PrintConsoleMessage("%.*s\n", static_cast<int>(end - p), p);
        p = end;
        while (IsLineBreak(*p))
            ++p;
    }
}
