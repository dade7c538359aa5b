/*
 * Converts between the runtime's UTF-16 strings and the engine's UTF-8 strings. Creation is left
 * to the runtime; the way back encodes into scratch memory first and then copies exactly the bytes
 * written into the result. The conversions and the binding helpers accept a null string, whereas
 * ScriptingStringGetLength and ScriptingStringGetChars need a real one.
 */
#include "Runtime/Scripting/Backend/ScriptingString.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "StandIns/ScriptRuntime/String.h"
#include "StandIns/ScriptRuntime/Utf.h"

#include <cstring>

namespace ScriptingStringCpp
{
// Four bytes per unit covers every UTF-8 form a UTF-16 unit (or half of a pair) turns into.
constexpr size_t kBytesPerUnit = 4;

core::string ConvertUnits(const char16_t* units, int32_t length)
{
    if (length <= 0)
        return core::string(kMemString);
    // Widened before multiplying: 600,000,000 units need 2,400,000,000 bytes, more than an int32_t
    // can hold.
    const size_t scratchSize = static_cast<size_t>(length) * kBytesPerUnit;
    // Sized for the limit, 499 * 4 = 1996 bytes. A string of 499 units still fits; one of 500
    // takes a heap block of 2000 bytes.
    char stackScratch[kScriptingStringStackConversionLimit * kBytesPerUnit];
    char* scratch = stackScratch;
    if (length > kScriptingStringStackConversionLimit)
        scratch = static_cast<char*>(AllocateWithLabel(scratchSize, kMemTempAlloc, 16, __FILE__, __LINE__));
    const size_t written = ScriptRuntime::EncodeUtf16ToUtf8(units, static_cast<size_t>(length), scratch);
    // Built from pointer and length, so the scratch needs no terminating zero. It must happen
    // before the scratch is freed.
    core::string result(scratch, written, kMemString);
    if (scratch != stackScratch)
        FreeWithLabel(scratch, kMemTempAlloc);
    return result;
}
} // namespace ScriptingStringCpp

ScriptingStringPtr ScriptingStringNew(const char* utf8)
{
    // A null pointer is passed on with a count of 0, because strlen must not be called on it.
    return ScriptingStringNewUTF16(utf8, utf8 != nullptr ? std::strlen(utf8) : 0);
}

ScriptingStringPtr ScriptingStringNewUTF16(const char* utf8, size_t byteCount)
{
    return ScriptRuntime::NewStringFromUtf8(utf8, byteCount);
}

int32_t ScriptingStringGetLength(ScriptingStringPtr string)
{
    return string->GetLength();
}

const char16_t* ScriptingStringGetChars(ScriptingStringPtr string)
{
    return string->GetChars();
}

core::string ScriptingStringToCoreString(ScriptingStringPtr string)
{
    if (string == nullptr)
        return core::string(kMemString);
    return ScriptingStringCpp::ConvertUnits(string->GetChars(), string->GetLength());
}

core::string BindingStringToCoreString(const BindingStringArgument& argument)
{
    return ScriptingStringToCoreString(argument.string);
}

int32_t BindingStringGetLength(const BindingStringArgument& argument)
{
    return argument.string != nullptr ? argument.string->GetLength() : 0;
}

const char16_t* BindingStringGetChars(const BindingStringArgument& argument)
{
    return argument.string != nullptr ? argument.string->GetChars() : nullptr;
}
