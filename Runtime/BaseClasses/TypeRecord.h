#pragma once
// The static description of one native engine class (every class derived from Object), and of the
// message parameter pseudo-types. One record per class, in static storage; it holds the values of
// an unregistered type until the class's registration copies its description in, and is read-only
// once TypeManager::InitializeTypes has numbered the classes.
//
// Threads: written on the main thread during start-up; read from any thread afterwards.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/ObjectCreationMode.h"

#include <cstdint>

class Object;
struct TypeRecord;

// A runtime type index no class has been given (before TypeManager::InitializeTypes, or stripped).
constexpr uint32_t kUndefinedTypeIndex = 0x80000000u;
// The object registry keeps one object set per type index, so classes plus pseudo-types stay below this.
constexpr uint32_t kMaxRuntimeTypeCount = 1024;
constexpr int32_t kUndefinedClassID = -1;
constexpr const char* kUnregisteredTypeName = "[UNREGISTERED]";

using TypeCreateFunction = Object* (*)(MemLabelId label, ObjectCreationMode mode);
using TypeCallback = void (*)();

// One class attribute: the kind is named by its kind's type record (TypeAttributeKind), the value
// points at a static of the class. 16 bytes, as the serialized class tables expect.
struct TypeAttributeEntry
{
    const TypeRecord* kind = nullptr;
    const void* value = nullptr;
};
static_assert(sizeof(TypeAttributeEntry) == 16);

struct TypeRecord
{
    const TypeRecord* baseType = nullptr;         // null for Object and the pseudo-types
    TypeCreateFunction createFunction = nullptr;  // null for abstract classes and pseudo-types
    const char* name = kUnregisteredTypeName;
    const char* nameSpace = "";
    const char* moduleName = "undefined";
    int32_t classID = kUndefinedClassID;          // persistent: stored in data files
    int32_t instanceSize = -1;                    // 0 for pseudo-types, -1 for unregistered and placeholders
    uint32_t typeIndex = kUndefinedTypeIndex;
    uint32_t typeSpan = 0;                        // classes in this class's subtree, itself included
    bool isAbstract = false;
    bool isSealed = false;
    bool extraFlag = false;
    bool isStripped = false;                      // no runtime index, no name entry
    const TypeAttributeEntry* attributeList = nullptr;
    uint64_t attributeCount = 0;

    // True when this class is `base` or derives from it: one unsigned subtraction and comparison,
    // valid once TypeManager::InitializeTypes has run. Unnumbered records derive from nothing.
    bool IsDerivedFrom(const TypeRecord* base) const { return IsTypeIndexDerivedFrom(typeIndex, base); }
    static bool IsTypeIndexDerivedFrom(uint32_t index, const TypeRecord* base)
    {
        return index - base->typeIndex < base->typeSpan;
    }
};

inline bool IsDerivedFrom(const TypeRecord* record, const TypeRecord* base)
{
    return record->IsDerivedFrom(base);
}

// What a class hands to RegisterNativeType: the TypeRecord fields in record order, then the record
// that registration fills and the optional start-up and shutdown callbacks.
struct TypeRegistration
{
    const TypeRecord* baseType = nullptr;
    TypeCreateFunction createFunction = nullptr;
    const char* name = kUnregisteredTypeName;
    const char* nameSpace = "";
    const char* moduleName = "undefined";
    int32_t classID = kUndefinedClassID;
    int32_t instanceSize = -1;
    uint32_t typeIndex = kUndefinedTypeIndex;
    uint32_t typeSpan = 0;
    bool isAbstract = false;
    bool isSealed = false;
    bool extraFlag = false;
    bool isStripped = false;
    const TypeAttributeEntry* attributeList = nullptr;
    uint64_t attributeCount = 0;

    TypeRecord* target = nullptr;
    TypeCallback initializeCallback = nullptr;
    TypeCallback postInitializeCallback = nullptr;
    TypeCallback cleanupCallback = nullptr;
};
