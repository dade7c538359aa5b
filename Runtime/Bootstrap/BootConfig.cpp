#include "Runtime/Bootstrap/BootConfig.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/WordCompare.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

// One C-heap block per key and per value, the text right behind the node.
struct BootConfig::Value
{
    Value* next;
    char* Text() { return reinterpret_cast<char*>(this + 1); }
};

struct BootConfig::Key
{
    Key* next;
    Value* firstValue;
    Value* lastValue;
    size_t valueCount;
    size_t nameLength;
    char* Name() { return reinterpret_cast<char*>(this + 1); }
};

namespace BootConfigFile
{
// Files up to this size are read into a stack buffer: a boot.config is a handful of lines, and at
// start-up the temporary allocator may still be down.
constexpr size_t kStackBufferSize = 1999;
constexpr size_t kMaxPathLength = 4096;

bool IsSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

// White space skipped before a key: spaces, tabs and every line-end character.
bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsLineEnd(char c)
{
    return c == '\0' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

size_t TrimTrailingSpaces(const char* begin, size_t length)
{
    while (length > 0 && IsSpaceOrTab(begin[length - 1]))
        --length;
    return length;
}

bool StartsOption(const char* argument)
{
    // "-5" and a lone "-" are values, so negative numbers can follow an option. A byte of 0x80 or
    // above is not a digit, so "-" followed by UTF-8 text is an option.
    if (argument[0] != '-')
        return false;
    const char next = argument[1];
    return next != '\0' && !(next >= '0' && next <= '9');
}
} // namespace BootConfigFile

namespace BootConfigFile
{
// Constant-initialised, so static parameters of other files may read it during their own start-up.
constinit BootConfig g_Global;
} // namespace BootConfigFile

BootConfig& GetBootConfig()
{
    return BootConfigFile::g_Global;
}

void BootConfig::FreeValues(Key& key)
{
    for (Value* value = key.firstValue; value != nullptr;)
    {
        Value* next = value->next;
        free(value);
        value = next;
    }
    key.firstValue = nullptr;
    key.lastValue = nullptr;
    key.valueCount = 0;
}

void BootConfig::Clear()
{
    for (Key* key = m_First; key != nullptr;)
    {
        Key* next = key->next;
        FreeValues(*key);
        free(key);
        key = next;
    }
    m_First = nullptr;
    m_Last = nullptr;
    m_Count = 0;
}

BootConfig::Key* BootConfig::FindKey(const char* name, size_t length) const
{
    for (Key* key = m_First; key != nullptr; key = key->next)
    {
        // name may be a piece of a larger text, so it is compared over its length only.
        if (key->nameLength == length && StrNICmp(key->Name(), name, length) == 0)
            return key;
    }
    return nullptr;
}

BootConfig::Key* BootConfig::FindOrAddKey(const char* name, size_t length)
{
    if (Key* existing = FindKey(name, length))
        return existing;
    Key* key = static_cast<Key*>(malloc(sizeof(Key) + length + 1));
    if (key == nullptr)
        return nullptr; // out of memory this early: the setting is dropped, its default applies
    key->next = nullptr;
    key->firstValue = nullptr;
    key->lastValue = nullptr;
    key->valueCount = 0;
    key->nameLength = length;
    memcpy(key->Name(), name, length);
    key->Name()[length] = '\0';
    if (m_Last != nullptr)
        m_Last->next = key;
    else
        m_First = key;
    m_Last = key;
    ++m_Count;
    return key;
}

void BootConfig::AddValue(Key& key, const char* text, size_t length)
{
    Value* value = static_cast<Value*>(malloc(sizeof(Value) + length + 1));
    if (value == nullptr)
        return;
    value->next = nullptr;
    memcpy(value->Text(), text, length);
    value->Text()[length] = '\0';
    if (key.lastValue != nullptr)
        key.lastValue->next = value;
    else
        key.firstValue = value;
    key.lastValue = value;
    ++key.valueCount;
}

bool BootConfig::HasKey(const char* key) const
{
    return key != nullptr && FindKey(key, strlen(key)) != nullptr;
}

const char* BootConfig::GetValue(const char* key, size_t index) const
{
    if (key == nullptr)
        return nullptr;
    const Key* found = FindKey(key, strlen(key));
    if (found == nullptr)
        return nullptr;
    Value* value = found->firstValue;
    for (size_t i = 0; value != nullptr && i < index; ++i)
        value = value->next;
    return value != nullptr ? value->Text() : nullptr;
}

size_t BootConfig::GetValueCount(const char* key) const
{
    const Key* found = key != nullptr ? FindKey(key, strlen(key)) : nullptr;
    return found != nullptr ? found->valueCount : 0;
}

size_t BootConfig::GetKeyCount() const
{
    return m_Count;
}

const char* BootConfig::GetKeyName(size_t index) const
{
    Key* key = m_First;
    for (size_t i = 0; key != nullptr && i < index; ++i)
        key = key->next;
    return key != nullptr ? key->Name() : nullptr;
}

void BootConfig::Append(const char* key, const char* value)
{
    if (key == nullptr)
        return;
    Key* found = FindOrAddKey(key, strlen(key));
    if (found != nullptr && value != nullptr)
        AddValue(*found, value, strlen(value));
}

void BootConfig::Set(const char* key, const char* value)
{
    if (key == nullptr)
        return;
    Key* found = FindOrAddKey(key, strlen(key));
    if (found == nullptr)
        return;
    FreeValues(*found);
    if (value != nullptr)
        AddValue(*found, value, strlen(value));
}

void BootConfig::AddArguments(const char* const* arguments, size_t count)
{
    if (arguments == nullptr)
        return;
    const char* currentKey = "";
    for (size_t i = 0; i < count; ++i)
    {
        const char* argument = arguments[i];
        if (argument == nullptr)
            continue;
        if (BootConfigFile::StartsOption(argument))
        {
            currentKey = argument + 1;
            Set(currentKey, nullptr); // the command line replaces what the file said for this key
        }
        else
        {
            Append(currentKey, argument);
        }
    }
}

void BootConfig::InitFromText(const char* const* arguments, size_t count, const char* text)
{
    using namespace BootConfigFile;
    Clear();
    const char* p = text != nullptr ? text : "";
    for (;;)
    {
        while (IsWhiteSpace(*p))
            ++p;
        if (*p == '\0')
            break;

        const char* keyBegin = p;
        while (*p != '=' && !IsLineEnd(*p))
            ++p;
        const size_t keyLength = TrimTrailingSpaces(keyBegin, static_cast<size_t>(p - keyBegin));
        Key* key = FindOrAddKey(keyBegin, keyLength);

        if (*p == '=')
        {
            ++p;
            while (IsSpaceOrTab(*p))
                ++p;
            const char* valueBegin = p;
            while (!IsLineEnd(*p))
                ++p;
            const size_t valueLength = TrimTrailingSpaces(valueBegin, static_cast<size_t>(p - valueBegin));
            if (key != nullptr)
                AddValue(*key, valueBegin, valueLength);
        }
    }
    AddArguments(arguments, count);
}

void BootConfig::InitFromCommandLine(const char* const* arguments, size_t count)
{
    BootConfig& config = GetBootConfig();
    config.Clear();
    config.AddArguments(arguments, count);
}

bool BootConfig::InitFromFile(const char* const* arguments, size_t count, const char* pathFormat, ...)
{
    using namespace BootConfigFile;
    if (pathFormat == nullptr)
        return false;
    char path[kMaxPathLength];
    va_list formatArguments;
    va_start(formatArguments, pathFormat);
    const int pathLength = vsnprintf(path, sizeof(path), pathFormat, formatArguments);
    va_end(formatArguments);
    if (pathLength < 0 || static_cast<size_t>(pathLength) >= sizeof(path))
        return false; // a cut path would name some other file

    FILE* file = fopen(path, "rb");
    if (file == nullptr)
        return false;
    // Only a regular file has a size to read; a directory opens fine on Linux but reports a
    // meaningless size when seeked to its end.
    struct stat status;
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0)
    {
        fclose(file);
        return false;
    }
    const size_t size = static_cast<size_t>(status.st_size);

    char stackBuffer[kStackBufferSize];
    char* buffer = stackBuffer;
    if (size + 1 > kStackBufferSize)
    {
        buffer = static_cast<char*>(
            AllocateWithLabelAndOptions(size + 1, 16, kMemTempAlloc, kAllocateMayFail, __FILE__, __LINE__));
        if (buffer == nullptr)
        {
            fclose(file);
            return false;
        }
    }
    // A file that shrank since fstat is read as far as it goes.
    const size_t bytesRead = fread(buffer, 1, size, file);
    const bool failed = ferror(file) != 0;
    fclose(file);
    if (!failed)
    {
        buffer[bytesRead] = '\0';
        GetBootConfig().InitFromText(arguments, count, buffer);
    }
    if (buffer != stackBuffer)
        FreeWithLabel(buffer, kMemTempAlloc);
    return !failed;
}

bool BootConfig::HasGlobalKey(const char* key)
{
    return GetBootConfig().HasKey(key);
}
