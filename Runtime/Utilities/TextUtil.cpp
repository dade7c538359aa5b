/*
 * Fills and releases a UTF-16 buffer that is either allocated here or borrowed. Pointer, length
 * and ownership flag change together: FreeOwned resets all three, and the convert and copy helpers
 * set them again. Those helpers overwrite the pointer without releasing it, so they may run only
 * on a new or just freed object.
 */
#include "Runtime/Utilities/TextUtil.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/UTF8.h"

#include <cstring>

namespace TextUtilDetail
{
// The allocation sites memory reports name for each way a buffer is made.
constexpr const char* kSourceFile = "Runtime/Utilities/TextUtil.cpp";
constexpr int kFromUTF8Line = 16;
constexpr int kCopyLine = 81;
constexpr int kAssignCopyLine = 102;
constexpr int kAssignUTF8Line = 128;
constexpr size_t kAlignment = 16;
} // namespace TextUtilDetail

UTF16String::UTF16String(const char* utf8, MemLabelId label) : m_Label(label)
{
    if (utf8 != nullptr && utf8[0] != '\0')
        ConvertFrom(utf8, strlen(utf8), TextUtilDetail::kFromUTF8Line);
}

UTF16String::UTF16String(const UTF16String& other, MemLabelId label) : m_Label(label)
{
    CopyFrom(other, TextUtilDetail::kCopyLine);
}

UTF16String::~UTF16String()
{
    FreeOwned();
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    // Without this check, self-assignment would free the text before copying it.
    if (this != &other)
    {
        FreeOwned();
        CopyFrom(other, TextUtilDetail::kAssignCopyLine);
    }
    return *this;
}

void UTF16String::Assign(const char* utf8, size_t count)
{
    // The old buffer goes first, so the input must not lie inside it.
    FreeOwned();
    if (utf8 != nullptr && count != 0)
        ConvertFrom(utf8, count, TextUtilDetail::kAssignUTF8Line);
}

void UTF16String::BorrowUTF16(const char16_t* text, int32_t length)
{
    FreeOwned();
    if (text == nullptr || length <= 0)
        return;
    // The cast only lets one member hold both kinds of buffer. Ownership stays false after
    // FreeOwned, so the borrowed units are neither written nor freed here.
    m_Text = const_cast<uint16_t*>(reinterpret_cast<const uint16_t*>(text));
    m_Length = length;
}

void UTF16String::FreeOwned()
{
    if (m_Owns)
        FreeWithLabel(m_Text, m_Label);
    m_Text = nullptr;
    m_Length = 0;
    m_Owns = false;
}

void UTF16String::ConvertFrom(const char* utf8, size_t count, int line)
{
    // One unit per byte always holds the result: no code point takes more units than bytes.
    m_Text = static_cast<uint16_t*>(AllocateWithLabel(count * sizeof(uint16_t), m_Label, TextUtilDetail::kAlignment,
                                                      TextUtilDetail::kSourceFile, line));
    size_t units = 0;
    ConvertUTF8toUTF16(utf8, count, m_Text, units);
    // The length counts units, not allocated room: a two-byte "é" reserves two units and uses one.
    m_Length = static_cast<int32_t>(units);
    m_Owns = true;
}

void UTF16String::CopyFrom(const UTF16String& other, int line)
{
    // Returning early leaves the object empty, because the caller has already reset it or just
    // constructed it.
    if (other.m_Length <= 0)
        return;
    const size_t bytes = static_cast<size_t>(other.m_Length) * sizeof(uint16_t);
    m_Text = static_cast<uint16_t*>(
        AllocateWithLabel(bytes, m_Label, TextUtilDetail::kAlignment, TextUtilDetail::kSourceFile, line));
    // A borrowed source is copied too, so the result never depends on the script string.
    memcpy(m_Text, other.m_Text, bytes);
    m_Length = other.m_Length;
    m_Owns = true;
}
