/*
 * Builds printf-style text either as a temp-allocated string or in a caller's buffer. The variadic
 * functions only open and close the argument list around their va_list counterparts, which format
 * and cut.
 */
#include "Runtime/LogSink/Format.h"

#include "Runtime/Allocator/MemLabelId.h"

#include <cstdio>

core::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    core::string result = FormatV(format, args);
    va_end(args);
    return result;
}

core::string FormatV(const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    int length = vsnprintf(buffer, sizeof(buffer), format, args);
    if (length < 0)
        length = 0; // encoding error: nothing usable was written
    // vsnprintf returns the length the uncut text would have had, so without this limit the string
    // would be read from beyond the buffer.
    if (length > kFormatBufferSize - 1)
        length = kFormatBufferSize - 1;
    return core::string(buffer, static_cast<size_t>(length), kMemTempAlloc);
}

int FormatToBuffer(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = FormatToBufferV(buffer, size, format, args);
    va_end(args);
    return result;
}

int FormatToBufferV(char* buffer, size_t size, const char* format, va_list args)
{
    // There is no last byte to terminate in an empty buffer.
    if (buffer == nullptr || size == 0)
        return 0;
    int length = vsnprintf(buffer, size, format, args);
    buffer[size - 1] = '\0';
    if (length < 0)
    {
        buffer[0] = '\0';
        return 0;
    }
    // With size 8, a 7-character text returns 7 and anything longer returns 8.
    return static_cast<size_t>(length) < size ? length : static_cast<int>(size);
}
