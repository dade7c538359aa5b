#pragma once
// Managed strings (UTF-16) for engine code: creation from UTF-8 and conversion back to engine strings.
// Any thread attached to the runtime. New strings stay valid until the calling thread's next safe
// point unless something keeps them.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

// Longest string (in UTF-16 units) that converts to an engine string through stack scratch only;
// longer ones take a temporary heap block for the conversion.
constexpr int32_t kScriptingStringStackConversionLimit = 499;

// From a UTF-8 C string (the bytes before the terminating zero).
ScriptingStringPtr ScriptingStringNew(const char* utf8);
// From UTF-8 bytes: code points above U+FFFF become surrogate pairs; any invalid byte sequence in the
// range gives the empty string.
ScriptingStringPtr ScriptingStringNewUTF16(const char* utf8, size_t byteCount);
int32_t ScriptingStringGetLength(ScriptingStringPtr string);        // UTF-16 code units
const char16_t* ScriptingStringGetChars(ScriptingStringPtr string); // owned by the string
// UTF-8 engine string (string memory label); null gives the empty string. Unpaired surrogates
// become U+FFFD.
core::string ScriptingStringToCoreString(ScriptingStringPtr string);

// A native binding's string argument: the record the generated bindings pass strings in.
struct BindingStringArgument
{
    ScriptingStringPtr string = nullptr;
};
core::string BindingStringToCoreString(const BindingStringArgument& argument);
int32_t BindingStringGetLength(const BindingStringArgument& argument);        // 0 for a null string
const char16_t* BindingStringGetChars(const BindingStringArgument& argument); // null for a null string
