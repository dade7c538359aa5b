#include "Runtime/Utilities/FormatString.h"

#include <cstdio>

core::string VFormatString(const char* format, va_list arguments)
{
    // A fixed stack buffer keeps formatting free of heap traffic; texts past the limit are cut.
    char buffer[kFormatStringMaxLength + 1];
    const int length = vsnprintf(buffer, sizeof(buffer), format, arguments);
    buffer[kFormatStringMaxLength] = 0;
    if (length <= 0)
        return core::string(kMemString);
    const size_t kept =
        static_cast<size_t>(length) < kFormatStringMaxLength ? static_cast<size_t>(length) : kFormatStringMaxLength;
    return core::string(buffer, kept, kMemTempAlloc);
}

core::string FormatString(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    core::string result = VFormatString(format, arguments);
    va_end(arguments);
    return result;
}
