#pragma once
// Plain values to and from JSON text, with no document tree: an object reads as a Dictionary<String,
// Object> (member order kept), an array as a List<Object>, a string as a String, a number as a boxed
// Int64 (no full stop) or Double, true/false as a boxed Boolean, null as null. What the reader refuses
// and what the writer takes: at Deserialize and Serialize. Static and reentrant; any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

class CompactJson : public System::Object
{
    SCRIPT_CLASS(CompactJson, System::Object)

public:
    // Structurally broken input reads as null for the enclosing object or array, and a document nested
    // past kMaxDepth levels reads as null (the reader recurses, so the thread's stack bounds it). A colon
    // inside an array reads as broken structure. Where JSON is strict the reader is not, and none of this
    // reads as broken: commas are neither needed nor counted ([1 true] and [1,,2] read as two values), a
    // number it cannot read is 0 (1e5, 0x1, 0.1.2, -), a string without its closing quotation mark reads
    // to the end of the text (a lone one as the empty string), control characters in strings are kept as
    // they are, and what follows the first value is not read. The writer takes null, strings, booleans, characters,
    // every integer and floating type, decimals, lists (anything the runtime lists IList on),
    // Dictionary<String, Object> and IDictionary; anything else is written as its text form. It walks
    // with a stack of its own (any depth) and raises InvalidOperationException for a list or dictionary
    // that contains itself. Numbers are invariant; floating ones are written as the shortest text that
    // reads back (NaN and the infinities, which JSON cannot hold, as null).
    //
    // Null for a null text. A \u escape without four hexadecimal digits raises FormatException.
    static Ref<System::Object> Deserialize(Ref<System::String> json);
    static Ref<System::String> Serialize(Ref<System::Object> value);

    // The deepest nesting the reader follows; one level more reads as null.
    SCRIPT_HIDDEN static constexpr int32_t kMaxDepth = 1000;
};
} // namespace Ostrevan
