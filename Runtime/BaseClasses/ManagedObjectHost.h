#pragma once
// Components that host a script object (the script behaviour class): the class attribute that marks
// them, with the accessor that reaches the hosted object, and its type attribute set, one bit per
// runtime type index. Code that asks "does this component carry a script object, and of which
// class" tests the set (one word load) and only on a hit calls the accessor.
//
// The set is registered by RegisterManagedObjectHostTypes, which start-up calls before the classes
// are numbered; numbering fills it. Threads: registration on the main thread during start-up; the
// queries are read-only and may come from any thread.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

class Object;

// What a script-object host answers about its hosted object.
class IManagedObjectHost
{
public:
    virtual ScriptingObjectPtr GetManagedObject() const = 0; // null when none was made
    virtual ScriptingClassPtr GetManagedObjectClass() const = 0; // null when unbound

protected:
    ~IManagedObjectHost() = default;
};

// The attribute value: the accessor of one hosting class; null in, null out.
struct ManagedObjectHostAttribute
{
    static constexpr const char* kAttributeKindName = "ManagedObjectHost";
    IManagedObjectHost* (*getHost)(Object* object) = nullptr;
};

// Registers the set of hosting types (only the first call acts).
void RegisterManagedObjectHostTypes();
// Whether the class at this runtime type index hosts a script object; false for an unregistered index.
bool IsManagedObjectHostType(uint32_t runtimeTypeIndex);
// The object's host interface when its class carries the attribute; null otherwise (and for null).
IManagedObjectHost* GetManagedObjectHost(Object* object);
