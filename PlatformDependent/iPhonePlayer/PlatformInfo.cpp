/*
 * Multiplies the page count by the page size, in 64 bits, and answers 0 when sysconf gives neither
 * or only one.
 */
#include "PlatformDependent/iPhonePlayer/PlatformInfo.h"

#include <unistd.h>

unsigned GetPhysicalMemoryMB()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<unsigned>((static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize)) >> 20);
}
