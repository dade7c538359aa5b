#include "Runtime/Utilities/FormatBytes.h"

#include "Runtime/Utilities/FormatString.h"

core::string FormatBytes(int64_t bytes)
{
    // Each unit starts at half of itself, so a size never shows as more than 512 of a smaller unit.
    constexpr int64_t kKilobyteFrom = 512;
    constexpr int64_t kMegabyteFrom = 512 * 1024;
    constexpr int64_t kGigabyteFrom = 512 * 1024 * 1024;

    if (bytes < 0)
        return core::string("Unknown", 7, kMemString);
    if (bytes < kKilobyteFrom)
        return FormatString("%lld B", static_cast<long long>(bytes));
    if (bytes < kMegabyteFrom)
        return FormatString("%01.1f KB", static_cast<double>(bytes) / 1024.0);
    // Megabytes are shown from whole kilobytes and gigabytes from whole megabytes.
    if (bytes < kGigabyteFrom)
        return FormatString("%01.1f MB", static_cast<double>(bytes / 1024) / 1024.0);
    return FormatString("%01.2f GB", static_cast<double>(bytes / (1024 * 1024)) / 1024.0);
}
