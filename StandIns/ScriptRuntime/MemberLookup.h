#pragma once
// Member lookup under binding flags over the registered class records: what Type.GetMethod(s),
// GetField(s) and GetMembers find.
#include "StandIns/ScriptRuntime/LabelAllocator.h"
#include "StandIns/ScriptRuntime/MemberInfo.h"

#include <string_view>

namespace ScriptRuntime
{
class Class;
class Field;
class Method;

// The methods of cls (constructors aside) the flags select, nearest class first: its own, then those
// of its bases that it inherits (never private ones; static ones only with FlattenHierarchy; none with
// DeclaredOnly). A base method with the name and parameter types of a nearer one found is hidden by it.
// name: null for every name (IgnoreCase compares ASCII letters without case).
void FindMethods(const Class* cls, const char* name, System::Reflection::BindingFlags flags,
                 RuntimeVector<const Method*>& found);
// The fields the flags select, by the same rules (a field is never hidden).
void FindFields(const Class* cls, const char* name, System::Reflection::BindingFlags flags,
                RuntimeVector<const Field*>& found);
// The script constructors of cls itself the flags select (instance members; never inherited).
void FindConstructors(const Class* cls, System::Reflection::BindingFlags flags, RuntimeVector<const Method*>& found);
// Whether the method's parameters are exactly these classes, in order, none by reference.
bool HasExactParameters(const Method* method, const RuntimeVector<const Class*>& types);

// Every method record's name is noted as it is made (any thread). False only when no class has ever
// had a method of this name in any letter case, so no look-up by it can find one: a message sent by
// name to many objects can stop before gathering them.
void NoteMethodName(const char* name);
bool IsAnyMethodNamed(std::u16string_view name);
} // namespace ScriptRuntime
