#pragma once
// Type-record queries of the runtime access layer: the declared type of a field, parameter or
// return value. Any thread attached to the runtime.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

// The element-kind byte of the runtime's type encoding (2..13 the primitives from boolean to double,
// 8 int32, 14 string, 17 value type, 18 class, 21 generic instance, 29 one-dimensional array).
uint8_t ScriptingTypeGetKind(ScriptingTypePtr type);
bool ScriptingTypeIsByRef(ScriptingTypePtr type);
// By reference and carrying the "out" parameter attribute.
bool ScriptingTypeIsOutParameter(ScriptingTypePtr type);
// The class of the type; for arrays the element class.
ScriptingClassPtr ScriptingTypeGetClass(ScriptingTypePtr type);
// The class the type names as declared; for arrays the array class ("System.Single[]"), which is
// what a parameter check must compare against.
ScriptingClassPtr ScriptingTypeGetDeclaredClass(ScriptingTypePtr type);
// The runtime's plain name ("System.Int32", "Game.Foo[]"); free it with ScriptingFree.
char* ScriptingTypeGetName(ScriptingTypePtr type);
// The assembly-qualified name ("Game.Foo, Game") as an engine string.
core::string ScriptingTypeGetAssemblyQualifiedName(ScriptingTypePtr type);
// Frees text that the runtime returned; null is ignored.
void ScriptingFree(void* text);
