#pragma once
// The class-ID table: for each native engine type (by runtime type index) the script class whose
// instances wrap objects of that type, null when the type has no script class. Filled when the
// script classes are set up (the scripting manager's rebuild, or a test), emptied when they are
// torn down; engine code reads it through FindScriptClassForNativeType (ScriptingWrappers.h), which
// falls back to the nearest base type that has a class.
//
// Main thread.
#include "Runtime/ScriptingBackend/ScriptingTypes.h"

struct TypeRecord;

// Empties the table (every type reads as having no class).
void ClearScriptClassTable();
// Sets the entry of exactly this type (its own class, or the class of the base that wraps it); a
// null class clears it.
void SetScriptClassOfNativeType(const TypeRecord* type, ScriptingClassPtr klass);
// The entry of exactly this type (no base is consulted); null for a null type.
ScriptingClassPtr GetScriptClassOfNativeType(const TypeRecord* type);
