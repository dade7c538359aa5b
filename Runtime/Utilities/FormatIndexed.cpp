#include "Runtime/Utilities/FormatIndexed.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <cstdarg>
#include <cstring>

namespace FormatIndexedLocal
{
// Results up to this size (text plus NUL) are written on the stack.
constexpr size_t kStackBufferSize = 1999;
// Memory reports group the heap block of long results under this fixed site.
constexpr const char* kHeapSiteFile = "Runtime/Utilities/Word";
constexpr int kHeapSiteLine = 1026;

// Counts when m_Buffer is null, writes otherwise, so measuring and writing share one scan.
struct Sink
{
    char* m_Buffer = nullptr;
    size_t m_Size = 0;

    void Put(char c)
    {
        if (m_Buffer != nullptr)
            m_Buffer[m_Size] = c;
        ++m_Size;
    }

    void Put(const char* chars, size_t count)
    {
        if (m_Buffer != nullptr && count != 0)
            memcpy(m_Buffer + m_Size, chars, count);
        m_Size += count;
    }
};

// Position of the next "}" at or after from, or of the terminating NUL when there is none.
inline const char* FindClose(const char* from)
{
    while (*from != 0 && *from != '}')
        ++from;
    return from;
}

// Position just after that "}" (or the NUL itself when the format ends first).
inline const char* SkipPastClose(const char* close)
{
    return *close == '}' ? close + 1 : close;
}

void Expand(const char* format, const char* const* arguments, const size_t* lengths, int count, Sink& sink)
{
    const char* p = format;
    while (*p != 0)
    {
        const char c = *p;
        if (c == '}')
        {
            sink.Put('}');
            p += p[1] == '}' ? 2 : 1;
            continue;
        }
        if (c != '{')
        {
            sink.Put(c);
            ++p;
            continue;
        }

        const char next = p[1];
        if (next == '{')
        {
            sink.Put('{');
            p += 2;
            continue;
        }
        if (next == 0)
        {
            ++p; // a lone "{" at the very end is dropped
            continue;
        }

        const char* close = FindClose(p + 1);
        if (next >= '0' && next <= '9')
        {
            const int index = next - '0';
            if (index < count)
            {
                sink.Put(arguments[index], lengths[index]);
            }
            else
            {
                // Kept visible so a missing argument shows in the text instead of vanishing.
                sink.Put('{');
                sink.Put(p + 1, static_cast<size_t>(close - (p + 1)));
                sink.Put('}');
            }
        }
        p = SkipPastClose(close);
    }
}
} // namespace FormatIndexedLocal

core::string FormatIndexed(const char* format, ...)
{
    using namespace FormatIndexedLocal;

    const char* arguments[kFormatIndexedMaxArguments];
    size_t lengths[kFormatIndexedMaxArguments];
    int count = 0;
    va_list list;
    va_start(list, format);
    while (count < kFormatIndexedMaxArguments)
    {
        const char* argument = va_arg(list, const char*);
        if (argument == nullptr)
            break;
        arguments[count] = argument;
        lengths[count] = strlen(argument);
        ++count;
    }
    va_end(list);

    if (count == 0)
        return core::string(format, strlen(format), kMemString);

    Sink measure;
    Expand(format, arguments, lengths, count, measure);
    const size_t bufferSize = measure.m_Size + 1;

    char stackBuffer[kStackBufferSize];
    char* buffer = stackBuffer;
    if (bufferSize > kStackBufferSize)
        buffer = static_cast<char*>(AllocateWithLabel(bufferSize, kMemTempAlloc, 16, kHeapSiteFile, kHeapSiteLine));

    Sink write;
    write.m_Buffer = buffer;
    Expand(format, arguments, lengths, count, write);
    buffer[write.m_Size] = 0;

    core::string result(buffer, write.m_Size, kMemString);
    if (buffer != stackBuffer)
        FreeWithLabel(buffer, kMemTempAlloc);
    return result;
}
