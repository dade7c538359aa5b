#pragma once
// Class queries of the runtime access layer, and the method search. Each is one forwarding call into
// the script runtime, so generated tables and per-frame callers pay nothing for the layer; the one
// read natives make on every script call (a type's native record) is inline. Handles
// are passed on as they are unless a line says null is tolerated. Any thread attached to the runtime;
// results stay valid while the runtime lives.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Options of ScriptingClassGetMethodWithFlags.
enum ScriptingMethodSearchFlags : int32_t
{
    kScriptingMethodInstanceOnly = 1,
    kScriptingMethodStaticOnly = 2,
    kScriptingMethodNoParameters = 4,  // methods with one or more parameters are never returned
    kScriptingMethodThisClassOnly = 8, // the base classes are not searched
};

// Null when absent (also for a null image).
ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name);
const char* ScriptingClassGetName(ScriptingClassPtr klass);
const char* ScriptingClassGetNamespace(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass);        // null for the root class
ScriptingClassPtr ScriptingClassGetDeclaringType(ScriptingClassPtr klass); // enclosing class of a nested class
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass);
const char* ScriptingClassGetAssemblyName(ScriptingClassPtr klass); // without extension
int32_t ScriptingClassGetFlags(ScriptingClassPtr klass);

bool ScriptingClassIsValueType(ScriptingClassPtr klass);
bool ScriptingClassIsEnum(ScriptingClassPtr klass);
bool ScriptingClassIsBlittable(ScriptingClassPtr klass);
bool ScriptingClassIsAbstract(ScriptingClassPtr klass);
bool ScriptingClassIsInterface(ScriptingClassPtr klass);
bool ScriptingClassIsGeneric(ScriptingClassPtr klass);  // a generic definition
bool ScriptingClassIsInflated(ScriptingClassPtr klass); // a generic instance
// Derives from base or implements it.
bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base);
// base is the class itself or in its own base chain (interfaces not considered).
bool ScriptingClassHasParent(ScriptingClassPtr klass, ScriptingClassPtr base);

int32_t ScriptingClassGetInstanceSize(ScriptingClassPtr klass); // header included
// Instance size of the type's class without the object header; no null check.
int32_t ScriptingSystemTypeGetInstanceDataSize(ScriptingSystemTypePtr systemType);
int32_t ScriptingClassGetElementSize(ScriptingClassPtr klass);
int32_t ScriptingClassGetArrayElementSize(ScriptingClassPtr klass);
ScriptingTypePtr ScriptingClassGetEnumBaseType(ScriptingClassPtr klass);
ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type);
ScriptingClassPtr ScriptingClassFromSystemType(ScriptingSystemTypePtr systemType); // null for null
ScriptingSystemTypePtr ScriptingClassGetSystemType(ScriptingClassPtr klass);       // null for null
ScriptingClassPtr ScriptingClassGetArrayClass(ScriptingClassPtr elementClass, int32_t rank);
// The element class of an array class; null for a class that is no array.
ScriptingClassPtr ScriptingClassGetArrayElementClass(ScriptingClassPtr arrayClass);

// The class's user-data slot, where the engine keeps the native type record of the class.
void ScriptingClassSetUserData(ScriptingClassPtr klass, void* data);
void* ScriptingClassGetUserData(ScriptingClassPtr klass);
// Reads the slot's offset, and that of a type object's class pointer, from the runtime (scripting
// start-up; later reads use the kept values).
void ScriptingInitializeClassUserDataOffset();
size_t ScriptingClassGetUserDataOffset();

namespace ScriptingClassDetail
{
// Set by ScriptingInitializeClassUserDataOffset (at start-up, or on first use before it).
extern std::atomic<bool> g_OffsetsKnown;
extern std::atomic<size_t> g_UserDataOffset;
extern std::atomic<size_t> g_SystemTypeClassOffset;
} // namespace ScriptingClassDetail

// ScriptingClassGetUserData(ScriptingClassFromSystemType(systemType)) without a call: two reads at
// the offsets the runtime reported, for natives script code calls in loops (a call per step would
// cost more than the reads). Null for a null type, and null while the offsets are unread (so a
// caller's fast path needs no call; ScriptingSystemTypeGetClassUserData reads them).
inline void* ScriptingSystemTypeGetClassUserDataIfKnown(ScriptingSystemTypePtr systemType)
{
    using namespace ScriptingClassDetail;
    if (systemType == nullptr || !g_OffsetsKnown.load(std::memory_order_acquire))
        return nullptr;
    ScriptingClassPtr klass;
    std::memcpy(&klass,
                reinterpret_cast<const char*>(systemType) + g_SystemTypeClassOffset.load(std::memory_order_relaxed),
                sizeof(klass));
    if (klass == nullptr)
        return nullptr;
    void* data;
    std::memcpy(&data, reinterpret_cast<const char*>(klass) + g_UserDataOffset.load(std::memory_order_relaxed),
                sizeof(data));
    return data;
}
namespace ScriptingClassDetail
{
// A thread's last answer of ScriptingSystemTypeGetClassUserDataRemembered, good while the generation
// it was read in is the current one.
struct RememberedUserData
{
    ScriptingSystemTypePtr type = nullptr;
    void* data = nullptr;
    uint32_t generation = 0;
};
extern thread_local constinit RememberedUserData t_RememberedUserData;
extern std::atomic<uint32_t> g_UserDataGeneration;
} // namespace ScriptingClassDetail

// Every thread's remembered answer is read anew: a class's user data changed, or classes are unloaded
// (a type object's address may then name another class). ScriptingClassSetUserData and the scripting
// classes' clean-up call it.
void ScriptingForgetRememberedClassUserData();

// ScriptingSystemTypeGetClassUserDataIfKnown for a caller that asks about one type again and again (a
// query script code makes in a loop): the thread's last type and answer, compared by address, answer
// without reading through the type and its class. A null answer is not remembered.
inline void* ScriptingSystemTypeGetClassUserDataRemembered(ScriptingSystemTypePtr systemType)
{
    using namespace ScriptingClassDetail;
    RememberedUserData& last = t_RememberedUserData;
    const uint32_t generation = g_UserDataGeneration.load(std::memory_order_acquire);
    if (last.type == systemType && last.generation == generation) [[likely]]
        return last.data;
    void* data = ScriptingSystemTypeGetClassUserDataIfKnown(systemType);
    if (data != nullptr)
        last = RememberedUserData{systemType, data, generation};
    return data;
}

// The same, reading the offsets first when they are unknown.
inline void* ScriptingSystemTypeGetClassUserData(ScriptingSystemTypePtr systemType)
{
    if (systemType != nullptr && !ScriptingClassDetail::g_OffsetsKnown.load(std::memory_order_acquire))
        ScriptingInitializeClassUserDataOffset();
    return ScriptingSystemTypeGetClassUserDataIfKnown(systemType);
}

bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);

// This class only; null when absent.
ScriptingFieldPtr ScriptingClassGetFieldByName(ScriptingClassPtr klass, const char* name);
// Append every field (static ones included) / nested class / method of the class itself, in runtime order.
void ScriptingClassGetFields(ScriptingClassPtr klass, dynamic_array<ScriptingFieldPtr>& fields);
void ScriptingClassGetNestedTypes(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& nested);
void ScriptingClassGetMethods(ScriptingClassPtr klass, dynamic_array<ScriptingMethodPtr>& methods);
// One step of the method iteration: start with *iterator = null; null at the end.
ScriptingMethodPtr ScriptingClassIterateMethods(ScriptingClassPtr klass, void** iterator);

// The method search: see ScriptingClass.cpp. parameterCount -1 = any; parameterTypes (may be null)
// are compared in order when the count is given and above 0, on the class itself only.
ScriptingMethodPtr ScriptingClassGetMethodWithFlags(ScriptingClassPtr klass, const char* name, int32_t parameterCount,
                                                    int32_t flags, const ScriptingTypePtr* parameterTypes = nullptr);
// The search without flags or parameter types: base classes are searched too.
ScriptingMethodPtr ScriptingClassGetMethodByName(ScriptingClassPtr klass, const char* name, int32_t parameterCount);

// The class is System.Collections.Generic.List`1 of the core library.
bool ScriptingClassIsGenericList(ScriptingClassPtr klass);
// For a generic list class: its first field right after the header (the item array); else null.
ScriptingFieldPtr ScriptingListGetItemsField(ScriptingClassPtr klass);
