#pragma once
// What a script component class declares through its attributes, as the engine asks it when it adds
// components and sets behaviour classes up: the class in its chain that forbids a second instance
// ([DisallowMultipleComponent]), the component classes it requires ([RequireComponent], up to three
// each) and its default place in the execution order ([DefaultExecutionOrder]). Each answer is
// cached per class (empty answers too) until the serialization caches are cleared, which happens
// before script classes can change. Threads: main thread; the caches are not locked.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// The attribute query honours each attribute class's own usage rules (targets, inheritance) as its
// AttributeUsageAttribute gives them.
//
// How an attribute class may be used. Targets is a bit set of attribute targets: class 4, struct 8,
// enum 16, constructor 32, method 64, interface 1024; -1 for all.
struct ScriptingAttributeUsage
{
    bool allowMultiple = false;
    bool inherited = true;
    int32_t targets = -1;
};

// The usage of `attributeClass`: from the AttributeUsageAttribute of the class or its nearest base
// that carries one; the defaults (single, inherited, every target) when none does.
ScriptingAttributeUsage GetScriptingAttributeUsage(ScriptingClassPtr attributeClass);

// The class attributes of `attributeClass` that `klass` carries, as a scan of one element finds them:
// at `klass` itself, or, for an inherited attribute, at the nearest base class that carries it. The
// matches are the attribute objects of that class that are of `attributeClass` (or derived), in
// declaration order. They are owned by the calling thread's deferred list (valid until its next safe
// point).
struct ScriptingAttributeHit
{
    ScriptingClassPtr foundOn = nullptr; // null: no hit
    dynamic_array<ScriptingObjectPtr> matches{kMemTempAlloc};
};
bool ScanClassAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass, ScriptingAttributeHit& hit);

// The names a field was stored under before, as its [FormerlySerializedAs] attributes give them, in
// declaration order (empty ones left out). `names` is cleared first; it stays empty without the
// attribute class in the core class table.
void GetFormerlySerializedNames(ScriptingFieldPtr field, dynamic_array<core::string>& names);

class ManagedAttributeManager
{
public:
    ManagedAttributeManager();
    ~ManagedAttributeManager();

    // The highest class of the chain of `klass` whose scan finds [DisallowMultipleComponent]; null when none.
    ScriptingClassPtr GetDisallowMultipleComponentClass(ScriptingClassPtr klass);
    // The classes named by the [RequireComponent] attributes found on `klass` and each of its bases, most
    // derived first, slot order within an attribute (null slots and types without a class left out).
    // `required` is cleared first.
    void GetRequiredComponents(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& required);
    // The order of the class's [DefaultExecutionOrder]; 0 without one.
    int32_t GetDefaultExecutionOrder(ScriptingClassPtr klass);

    void ClearCaches();

private:
    core::hash_map<ScriptingClassPtr, ScriptingClassPtr> m_DisallowMultiple;
    core::hash_map<ScriptingClassPtr, dynamic_array<ScriptingClassPtr>> m_RequiredComponents;
    core::hash_map<ScriptingClassPtr, int32_t> m_ExecutionOrders;
};

// Made by the engine's start-up (the script behaviour class's initialisation), gone at its clean-up.
void CreateManagedAttributeManager();
void DestroyManagedAttributeManager();
// Null while none exists.
ManagedAttributeManager* GetManagedAttributeManager();
