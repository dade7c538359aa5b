#pragma once
// System.String: immutable UTF-16 text. Layout: int32 length (code units) at offset 16, the code
// units from offset 20, followed by a terminating zero unit.
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace System
{
// How texts compare. One culture serves every culture-sensitive form: the invariant one, whose case
// mapping is Unicode's simple mapping; comparisons of every form are by code unit (ordinal) after that
// mapping, not linguistic.
enum class StringComparison : int32_t
{
    CurrentCulture = 0,
    CurrentCultureIgnoreCase = 1,
    InvariantCulture = 2,
    InvariantCultureIgnoreCase = 3,
    Ordinal = 4,
    OrdinalIgnoreCase = 5,
};

enum class StringSplitOptions : int32_t
{
    None = 0,
    RemoveEmptyEntries = 1,
};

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

    // Comparison and search (StringOperations.cpp). A null argument where a text is needed raises
    // ArgumentNullException; a comparison outside the enumeration raises ArgumentException.
    static bool Equals(const String* a, const String* b, StringComparison comparison);
    static int32_t Compare(const String* a, const String* b, StringComparison comparison); // null sorts first
    static int32_t Compare(const String* a, const String* b, bool ignoreCase);
    bool StartsWith(const String* value, StringComparison comparison) const;
    bool EndsWith(std::u16string_view suffix) const { return View().ends_with(suffix); }
    bool EndsWith(const String* value) const { return EndsWith(value, StringComparison::CurrentCulture); }
    bool EndsWith(const String* value, StringComparison comparison) const;
    int32_t IndexOf(const String* value) const; // ordinal; 0 for the empty text
    int32_t LastIndexOf(char16_t unit) const;   // -1 when absent
    int32_t LastIndexOf(const String* value) const;

    // New texts. Trim without characters removes Unicode white space (IsWhiteSpace).
    ScriptRuntime::Ref<String> Trim() const { return Trim(nullptr); }
    ScriptRuntime::Ref<String> Trim(const Array<char16_t>* trimChars) const;
    ScriptRuntime::Ref<String> TrimStart(const Array<char16_t>* trimChars) const;
    ScriptRuntime::Ref<String> TrimEnd(const Array<char16_t>* trimChars) const;
    // Pieces between separators (null or none: white space); RemoveEmptyEntries drops empty pieces.
    ScriptRuntime::Ref<Array<String>> Split(const Array<char16_t>* separators,
                                            StringSplitOptions options = StringSplitOptions::None) const;
    // Every occurrence, left to right; a null newValue removes. An empty oldValue raises ArgumentException.
    ScriptRuntime::Ref<String> Replace(const String* oldValue, const String* newValue) const;
    ScriptRuntime::Ref<String> Replace(char16_t oldUnit, char16_t newUnit) const;
    // The values with separator between them (null values count as empty; a null separator as empty).
    static ScriptRuntime::Ref<String> Join(const String* separator, const Array<String>* values);
    ScriptRuntime::Ref<String> ToLowerInvariant() const;
    ScriptRuntime::Ref<String> ToUpperInvariant() const;
    ScriptRuntime::Ref<String> ToLower() const { return ToLowerInvariant(); } // the one culture
    ScriptRuntime::Ref<String> ToUpper() const { return ToUpperInvariant(); }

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
// Unicode's White_Space property for one UTF-16 unit (char.IsWhiteSpace).
bool IsWhiteSpace(char16_t unit);
// Unicode's simple case mapping of one UTF-16 unit (surrogates stay): the invariant culture's.
char16_t ToUpperInvariant(char16_t unit);
char16_t ToLowerInvariant(char16_t unit);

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

SCRIPT_ENUM(System::StringComparison)
SCRIPT_ENUM(System::StringSplitOptions)
