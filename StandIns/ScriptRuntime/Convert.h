#pragma once
// System.Convert's Base64 (RFC 4648 standard alphabet, "=" padding, no line breaks), in the class
// library's strict form: decoding skips spaces, tabs, carriage returns and line feeds anywhere, and
// raises FormatException for any other character outside the alphabet, a length (without those) that
// is not a multiple of four, or padding that is not one or two "=" at the end. Checked text is decoded
// by the engine's Base64Decode. Any thread.
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>

namespace System
{
class String;

class Convert final : public Object
{
    SCRIPT_CLASS(Convert, Object)

public:
    // Null raises ArgumentNullException.
    static ScriptRuntime::Ref<String> ToBase64String(ScriptRuntime::Ref<Array<uint8_t>> inArray);
    // A negative offset or length raises ArgumentOutOfRangeException, a range past the end too.
    static ScriptRuntime::Ref<String> ToBase64String(ScriptRuntime::Ref<Array<uint8_t>> inArray, int32_t offset,
                                                     int32_t length);
    static ScriptRuntime::Ref<Array<uint8_t>> FromBase64String(ScriptRuntime::Ref<String> s);
};
} // namespace System
