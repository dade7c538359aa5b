#include "Classes/UI/OSVersionFlags.h"

#include <cstdlib>

namespace OSVersionFlagsCpp
{
OSVersionFlags s_Flags;

// Compares dotted version texts number by number, as the platform's numeric comparison does ("11.0"
// after "9.1"); a missing part counts as 0. Negative when a is lower.
int CompareVersions(const char* a, const char* b)
{
    while (*a != '\0' || *b != '\0')
    {
        char* endA = nullptr;
        char* endB = nullptr;
        const long partA = strtol(a, &endA, 10);
        const long partB = strtol(b, &endB, 10);
        if (partA != partB)
            return partA < partB ? -1 : 1;
        a = *endA == '.' ? endA + 1 : endA;
        b = *endB == '.' ? endB + 1 : endB;
        if (a == endA && *a != '\0')
            break; // not a number: the rest does not compare
        if (b == endB && *b != '\0')
            break;
    }
    return 0;
}

} // namespace OSVersionFlagsCpp

OSVersionFlags ComputeOSVersionFlags(const char* systemVersion)
{
    static constexpr const char* kVersions[static_cast<int>(OSVersion::Count)] = {
        "8.1", "8.2", "8.3", "9.0", "9.1", "10.0", "10.1", "10.2", "10.3", "11.0", "11.1", "11.2"};
    OSVersionFlags flags;
    for (int i = 0; i < static_cast<int>(OSVersion::Count); ++i)
        flags.atLeast[i] = OSVersionFlagsCpp::CompareVersions(systemVersion != nullptr ? systemVersion : "", kVersions[i]) >= 0;
    return flags;
}

const OSVersionFlags& GetOSVersionFlags()
{
    return OSVersionFlagsCpp::s_Flags;
}

bool IsOSVersionAtLeast_9_1()
{
    return GetOSVersionFlags()[OSVersion::V9_1];
}

bool IsOSVersionAtLeast_11_0()
{
    return GetOSVersionFlags()[OSVersion::V11_0];
}

void SetOSVersionFlags(const OSVersionFlags& flags)
{
    OSVersionFlagsCpp::s_Flags = flags;
}
