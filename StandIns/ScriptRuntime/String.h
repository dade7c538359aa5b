#pragma once
// System.String: immutable UTF-16 text. Layout: int32 length (code units) at offset 16, the code
// units from offset 20, followed by a terminating zero unit.
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace System
{
class String final : public Object
{
    SCRIPT_CLASS(String, Object)

public:
    int32_t GetLength() const { return m_Length; }
    const char16_t* GetChars() const { return m_Chars; }
    std::u16string_view View() const { return std::u16string_view(m_Chars, static_cast<size_t>(m_Length)); }
    char16_t operator[](int32_t index) const; // raises IndexOutOfRangeException

    static ScriptRuntime::Ref<String> New(std::u16string_view text);
    // Each byte that starts no well-formed UTF-8 sequence becomes one U+FFFD; the rest decodes.
    static ScriptRuntime::Ref<String> FromUtf8(std::string_view text);
    static ScriptRuntime::Ref<String> Empty();
    std::string ToUtf8() const;

    static bool IsNullOrEmpty(const String* text) { return text == nullptr || text->m_Length == 0; }
    static ScriptRuntime::Ref<String> Concat(const String* a, const String* b); // null counts as empty
    ScriptRuntime::Ref<String> Substring(int32_t start, int32_t length) const;  // raises on bad ranges
    int32_t IndexOf(char16_t unit, int32_t start = 0) const;                    // -1 when absent
    bool StartsWith(std::u16string_view prefix) const { return View().starts_with(prefix); }
    static int32_t CompareOrdinal(const String* a, const String* b); // null sorts first
    static bool Equals(const String* a, const String* b);            // ordinal; null equals null only

    bool Equals(Object* other) override;
    int32_t GetHashCode() override;
    ScriptRuntime::Ref<String> ToString() override;

private:
    friend struct StringAccess;
    String() = default;

    int32_t m_Length;
    char16_t m_Chars[1]; // m_Length + 1 units are allocated
};
} // namespace System

namespace ScriptRuntime
{
// For the engine: a new string from UTF-8, owned by the calling thread's deferred list (valid until
// its next safe point). Invalid UTF-8 gives the empty string (the access layer's rule for engine-made
// strings; script code's FromUtf8 repairs instead). Null only when memory runs out.
System::String* NewStringFromUtf8(const char* bytes, size_t byteCount);
System::String* NewStringFromUtf16(const char16_t* units, int32_t unitCount);
} // namespace ScriptRuntime

// A string literal of script code: made once, kept for the process.
#define SCRIPT_STR(literal)                                                                                            \
    (                                                                                                                  \
        []() -> const ::ScriptRuntime::Ref<::System::String>&                                                          \
        {                                                                                                              \
            static const ::ScriptRuntime::Ref<::System::String> s_Literal = ::System::String::FromUtf8(literal);       \
            return s_Literal;                                                                                          \
        }())
