#pragma once
// UTF16String: UTF-16 text that either owns its code units (allocated under its memory label) or
// borrows them from a script string without copying. The immediate-mode GUI, GUI windows and the
// text mesh hand text to UTF-16 layout code through it. One thread at a time.
//
// A borrowed buffer belongs to the script string: keep the string alive while this borrows it
// (BorrowScriptString in Runtime/Scripting/Backend/ScriptingStringText.h does the borrowing).
#include "Runtime/Allocator/MemLabelId.h"

#include <cstddef>
#include <cstdint>

class UTF16String
{
public:
    UTF16String() = default;
    // Empty for an empty string; otherwise 2 bytes per UTF-8 byte are allocated (always enough)
    // and the text is converted.
    UTF16String(const char* utf8, MemLabelId label);
    UTF16String(const UTF16String& other, MemLabelId label);
    UTF16String(const UTF16String& other) : UTF16String(other, other.m_Label) {}
    ~UTF16String();

    // Frees an owned buffer, then copies under this string's own label.
    UTF16String& operator=(const UTF16String& other);
    // Frees an owned buffer; empty for count 0, else converts the bytes.
    void Assign(const char* utf8, size_t count);
    // Frees an owned buffer and points at outside code units without copying (owns nothing).
    // A null or empty range gives an empty string.
    void BorrowUTF16(const char16_t* text, int32_t length);

    const uint16_t* GetText() const { return m_Text; }
    int32_t GetLength() const { return m_Length; }
    bool OwnsText() const { return m_Owns; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

private:
    void FreeOwned();
    void ConvertFrom(const char* utf8, size_t count, int line);
    void CopyFrom(const UTF16String& other, int line);

    uint16_t* m_Text = nullptr; // not terminated; null when empty
    int32_t m_Length = 0;       // code units
    bool m_Owns = false;
    MemLabelId m_Label{kMemUTF16StringId};
};
