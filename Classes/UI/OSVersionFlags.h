#pragma once
// The running system's version as the shell asks about it: twelve flags, each whether the version
// reaches one release, compared number by number (an equal version counts). The application controller
// computes them once at start from the device profile's system version.
//
// Threads: set at start on the main thread; read from any thread after.
#include <cstdint>

enum class OSVersion : uint8_t
{
    V8_1, V8_2, V8_3, V9_0, V9_1, V10_0, V10_1, V10_2, V10_3, V11_0, V11_1, V11_2,
    Count
};
struct OSVersionFlags
{
    bool atLeast[static_cast<int>(OSVersion::Count)] = {};
    bool operator[](OSVersion version) const { return atLeast[static_cast<int>(version)]; }
};
OSVersionFlags ComputeOSVersionFlags(const char* systemVersion);
const OSVersionFlags& GetOSVersionFlags();
bool IsOSVersionAtLeast_9_1();
bool IsOSVersionAtLeast_11_0();
void SetOSVersionFlags(const OSVersionFlags& flags);
