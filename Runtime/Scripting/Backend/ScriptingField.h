#pragma once
// Field queries of the runtime access layer. Any thread attached to the runtime.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

// Field attribute flags as the runtime stores them (the bits engine code tests).
enum ScriptingFieldFlags : int32_t
{
    kScriptingFieldStatic = 0x10,
    kScriptingFieldInitOnly = 0x20,
    kScriptingFieldNotSerialized = 0x80,
};

const char* ScriptingFieldGetName(ScriptingFieldPtr field);
int32_t ScriptingFieldGetFlags(ScriptingFieldPtr field);
ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field); // the declaring class
// Byte offset inside an instance, object header included (value types too: as in a boxed copy).
int32_t ScriptingFieldGetOffset(ScriptingFieldPtr field);
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field);
bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
