#include "PlatformDependent/iPhonePlayer/DebuggerDetection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int ParseTracerPid(const char* statusText)
{
    if (statusText == nullptr)
        return 0;
    static const char kKey[] = "TracerPid:";
    for (const char* line = statusText; line != nullptr && *line != '\0';)
    {
        if (strncmp(line, kKey, sizeof(kKey) - 1) == 0)
            return atoi(line + sizeof(kKey) - 1); // atoi skips the tab after the key
        line = strchr(line, '\n');
        if (line != nullptr)
            ++line;
    }
    return 0;
}

bool IsDebuggerAttached()
{
    FILE* file = fopen("/proc/self/status", "r");
    if (file == nullptr)
        return false;
    // The status file is a few KB; TracerPid sits in its first lines.
    char text[4096];
    size_t length = fread(text, 1, sizeof(text) - 1, file);
    fclose(file);
    text[length] = '\0';
    return ParseTracerPid(text) != 0;
}
