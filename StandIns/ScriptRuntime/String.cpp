/*
 * Creates, compares, slices and converts immutable UTF-16 strings. New strings here are all
 * allocated by StringAccess::Allocate and filled before they are handed out. The Make helpers
 * report failure as null; script-facing methods pass their result through AdoptOrThrow, which
 * raises instead, while the engine's NewString functions return the null and otherwise leave the
 * string's count to DeferRelease.
 */
#include "StandIns/ScriptRuntime/String.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/RuntimeState.h"
#include "StandIns/ScriptRuntime/Utf.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/UTF8.h"

#include <cstring>

namespace System
{
// String befriends this struct, which gives the free helpers below its private constructor, length
// and writable characters. Writing through Chars is meant for a string that has not been handed
// out yet.
struct StringAccess
{
    // A string of length code units with its terminator; the caller owns the count. Null when memory runs out.
    static String* Allocate(int32_t length)
    {
        if (length < 0)
            return nullptr;
        ScriptRuntime::Class* cls = String::StaticClass();
        if (cls == nullptr)
            return nullptr;
        void* memory =
            ScriptRuntime::Detail::AllocateObjectMemory(ScriptRuntime::Detail::StringAllocationSize(length) + 16);
        if (memory == nullptr)
            return nullptr;
        ScriptRuntime::Detail::ExpectConstruction(memory);
        String* text = new (memory) String();
        text->m_Length = length;
        ScriptRuntime::Detail::FinishConstruction(text, cls, memory);
        return text;
    }
    static char16_t* Chars(String* text) { return text->m_Chars; }
};

namespace StringCpp
{
// Takes over the count that Allocate leaves with its caller, so the pointer must not be released
// separately afterwards.
ScriptRuntime::Ref<String> AdoptOrThrow(String* text)
{
    if (text == nullptr)
        ScriptRuntime::Detail::ThrowOutOfMemory();
    return ScriptRuntime::Ref<String>::Adopt(text);
}

// With length 0 the copy is skipped, so units may then be null, as the data of an empty view can
// be.
String* MakeUtf16(const char16_t* units, int32_t length)
{
    String* text = StringAccess::Allocate(length);
    if (text != nullptr && length > 0)
        std::memcpy(StringAccess::Chars(text), units, static_cast<size_t>(length) * sizeof(char16_t));
    return text;
}

// One U+FFFD for each byte that starts no well-formed sequence, so a bad byte costs one character
// rather than the text. Null when memory runs out (a text past 2^31 units counts as that).
String* MakeUtf8(const char* bytes, size_t byteCount)
{
    // The decoder needs one unit of room per byte; short texts decode on the stack.
    constexpr size_t kStackUnits = 256;
    uint16_t stackUnits[kStackUnits];
    uint16_t* units = stackUnits;
    if (byteCount > kStackUnits)
    {
        // May fail rather than abort, so a huge text ends as a null result that the caller can
        // handle.
        units = static_cast<uint16_t*>(AllocateWithLabelAndOptions(byteCount * sizeof(uint16_t), alignof(uint16_t),
                                                                   kMemTempAlloc, kAllocateMayFail, __FILE__, __LINE__));
        if (units == nullptr)
            return nullptr;
    }
    size_t unitCount = 0;
    ConvertUTF8toUTF16(bytes, byteCount, units, unitCount);
    // The size test comes before the cast, which would otherwise turn a larger count negative.
    // MakeUtf16 copies the units, so the temporary buffer can be freed right after.
    String* text = unitCount <= INT32_MAX
                       ? MakeUtf16(reinterpret_cast<const char16_t*>(units), static_cast<int32_t>(unitCount))
                       : nullptr;
    if (units != stackUnits)
        FreeWithLabel(units, kMemTempAlloc);
    return text;
}

// The access layer's rule for engine-made strings: any malformed sequence gives the empty string.
String* MakeUtf8Strict(const char* bytes, size_t byteCount)
{
    // A negative count signals malformed input. Text that passes this scan gets no replacement
    // characters from MakeUtf8.
    if (ScriptRuntime::CountUtf16FromUtf8(bytes, byteCount) < 0)
        return StringAccess::Allocate(0);
    return MakeUtf8(bytes, byteCount);
}
} // namespace StringCpp

char16_t String::operator[](int32_t index) const
{
    // The unsigned comparison covers both ends at once: index -1 becomes 4294967295 and fails like
    // any index past the end.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(m_Length))
        ScriptRuntime::ThrowIndexOutOfRange();
    return m_Chars[index];
}

ScriptRuntime::Ref<String> String::New(std::u16string_view text)
{
    if (text.size() > INT32_MAX)
        ScriptRuntime::ThrowArgumentOutOfRange("length");
    return StringCpp::AdoptOrThrow(StringCpp::MakeUtf16(text.data(), static_cast<int32_t>(text.size())));
}

ScriptRuntime::Ref<String> String::FromUtf8(std::string_view text)
{
    return StringCpp::AdoptOrThrow(StringCpp::MakeUtf8(text.data(), text.size()));
}

ScriptRuntime::Ref<String> String::Empty()
{
    // Made on the first call and shared from then on. If New raises, the static stays
    // uninitialized and the next call tries again.
    static const ScriptRuntime::Ref<String> s_Empty = New(u"");
    return s_Empty;
}

std::string String::ToUtf8() const
{
    // Three bytes a unit is the worst case: a single unit needs at most 3, and a surrogate pair
    // needs 4 for its two units. The resize then cuts the text to the bytes written.
    std::string out(static_cast<size_t>(m_Length) * 3, '\0');
    out.resize(ScriptRuntime::EncodeUtf16ToUtf8(m_Chars, static_cast<size_t>(m_Length), out.data()));
    return out;
}

ScriptRuntime::Ref<String> String::Concat(const String* a, const String* b)
{
    // Added in 64 bits, as two valid lengths can exceed the 32-bit range: 2,000,000,000 +
    // 200,000,000 would wrap.
    int64_t length = int64_t(a ? a->m_Length : 0) + int64_t(b ? b->m_Length : 0);
    if (length > INT32_MAX)
        ScriptRuntime::Detail::ThrowOutOfMemory();
    ScriptRuntime::Ref<String> result = StringCpp::AdoptOrThrow(StringAccess::Allocate(static_cast<int32_t>(length)));
    char16_t* out = StringAccess::Chars(result.Get());
    if (a && a->m_Length > 0)
        std::memcpy(out, a->m_Chars, size_t(a->m_Length) * 2);
    if (b && b->m_Length > 0)
        std::memcpy(out + (a ? a->m_Length : 0), b->m_Chars, size_t(b->m_Length) * 2);
    return result;
}

ScriptRuntime::Ref<String> String::Substring(int32_t start, int32_t length) const
{
    if (start < 0 || start > m_Length)
        ScriptRuntime::ThrowArgumentOutOfRange("startIndex");
    // Start is already known to lie within the text, so the subtraction cannot overflow as start +
    // length could. In a text of 5 units, start 2 allows a length of up to 3, and start 5 only 0,
    // which gives an empty string.
    if (length < 0 || length > m_Length - start)
        ScriptRuntime::ThrowArgumentOutOfRange("length");
    return StringCpp::AdoptOrThrow(StringCpp::MakeUtf16(m_Chars + start, length));
}

int32_t String::IndexOf(char16_t unit, int32_t start) const
{
    if (start < 0 || start > m_Length)
        ScriptRuntime::ThrowArgumentOutOfRange("startIndex");
    for (int32_t i = start; i < m_Length; ++i)
        if (m_Chars[i] == unit)
            return i;
    return -1;
}

int32_t String::CompareOrdinal(const String* a, const String* b)
{
    if (a == b)
        return 0;
    if (a == nullptr)
        return -1;
    if (b == nullptr)
        return 1;
    // Units compare as unsigned 16-bit values, and a prefix sorts before the longer text. A
    // character stored as a surrogate pair therefore sorts before one from U+E000 to U+FFFF,
    // unlike in code point order.
    int compared = a->View().compare(b->View());
    return compared < 0 ? -1 : (compared > 0 ? 1 : 0);
}

bool String::Equals(const String* a, const String* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    // Equal units are equal bytes: one block comparison, not a comparison a unit.
    return a->m_Length == b->m_Length &&
           std::memcmp(a->m_Chars, b->m_Chars, static_cast<size_t>(a->m_Length) * sizeof(char16_t)) == 0;
}

bool String::Equals(Object* other)
{
    // The class check must precede the downcast. String is final, so comparing for the exact class
    // misses no subclass.
    if (other == nullptr || other->GetClass() != GetClass())
        return false;
    return Equals(this, static_cast<String*>(other));
}

int32_t String::GetHashCode()
{
    // Each step mixes in a whole 16-bit unit, so results differ from the usual byte-wise hash.
    // Unsigned arithmetic makes the wraparound well defined, and texts that are equal by Equals
    // hash alike.
    uint32_t hash = 2166136261u; // FNV-1a over the code units
    for (int32_t i = 0; i < m_Length; ++i)
    {
        hash ^= m_Chars[i];
        hash *= 16777619u;
    }
    return static_cast<int32_t>(hash);
}

ScriptRuntime::Ref<String> String::ToString()
{
    return ScriptRuntime::Ref<String>(this);
}
} // namespace System

namespace ScriptRuntime
{
namespace Detail
{
size_t StringAllocationSize(int32_t length)
{
    // 20 is the offset of the first unit, and the added one is the terminator. The sum is rounded
    // up to a multiple of 16: length 3 takes 28 bytes and gives 32, length 6 takes 34 and gives
    // 48.
    size_t bytes = 20 + (static_cast<size_t>(length) + 1) * sizeof(char16_t);
    return (bytes + 15) & ~size_t(15);
}
} // namespace Detail

System::String* NewStringFromUtf8(const char* bytes, size_t byteCount)
{
    // A null pointer counts as empty text whatever byteCount says.
    System::String* text = System::StringCpp::MakeUtf8Strict(bytes ? bytes : "", bytes ? byteCount : 0);
    if (text != nullptr)
        DeferRelease(text);
    return text;
}

System::String* NewStringFromUtf16(const char16_t* units, int32_t unitCount)
{
    // Units are copied unchecked, so unpaired surrogates stay as they are. A negative unitCount
    // gives null, just as failed allocation does.
    System::String* text = System::StringCpp::MakeUtf16(units, unitCount);
    if (text != nullptr)
        DeferRelease(text);
    return text;
}
} // namespace ScriptRuntime
